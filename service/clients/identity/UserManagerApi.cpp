/*
 * Describes the requests on user accounts, from creation and update to MFA and verification, and
 * passes each to Send with the caller's token. Operations on the account itself and the MFA
 * removal answer with a text; forcing MFA and the verifications have no result, so their callers
 * learn only whether the request succeeded. Where a 400 is listed its details are a list of texts,
 * except for forcing MFA, which gets a ProblemDetails record.
 */
#include "service/clients/identity/UserManagerApi.h"

#include <vector>

#include "service/records/ProblemDetails.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
using Texts = std::optional<std::vector<std::string>>;
using TextResponse = ApiResponse<Text>;
}  // namespace

// An absent userId is left out of the query. The 200 is decoded into one text and not into a user
// record, so any structure inside that text is left to the caller.
Engine::Task<TextResponse> UserManagerApi::GetApiUserAsync(Text userId,
                                                           Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("GET", "/api/User?")
                    .Query("userId", userId, Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Texts>("Error occurred in the user creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

// The query says which user and the body says what changes. The two differ when absent: the body
// may be missing and is then sent as null, while userId is not marked optional.
Engine::Task<TextResponse> UserManagerApi::PutApiUserAsync(Text userId, std::shared_ptr<UpdateUser> body,
                                                           Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("PUT", "/api/User?")
                    .Query("userId", userId)
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Texts>("Error occurred in the user update."))
                    .OAuth(),
                std::move(cancellationToken));
}

// userId is not optional here, unlike in the read on the same path, because a deletion has to name
// its target.
Engine::Task<TextResponse> UserManagerApi::DeleteApiUserAsync(Text userId,
                                                              Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("DELETE", "/api/User?")
                    .Query("userId", userId)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Texts>("Error occurred in the user deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

// The two statuses are read differently: a 200 is kept as plain text, so a JSON string would keep
// its quotes, while a 400 is decoded as a JSON list of texts. Changing one reader must leave the
// other alone.
Engine::Task<TextResponse> UserManagerApi::PostApiUserAsync(std::shared_ptr<CreateUser> body,
                                                            Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("POST", "/api/User")
                    .Json("body", std::move(body), "application/json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, AsText<Text>())
                    .On({400}, FailsDecoded<Texts>("Error occurred in the user creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Takes the same userId and the same method as the deletion of the account; the "/MFA" in the path
// is all that separates the two requests.
Engine::Task<TextResponse> UserManagerApi::DeleteApiUserMfaAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("DELETE", "/api/User/MFA?")
                    .Query("userId", userId)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Texts>("Error occurred in the user MFA removal."))
                    .OAuth(),
                std::move(cancellationToken));
}

// There is no Accept because a 200 has no result to read. Code that handles the text lists of the
// other 400 failures does not fit this one, whose details are a shared pointer to ProblemDetails.
Engine::Task<ApiResponse<>> UserManagerApi::PutApiUserMfaForceAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("PUT", "/api/User/MFA/Force?")
                    .Query("userId", userId)
                    .Empty()
                    .On({200}, NoResult())
                    .On({400}, FailsDecoded<std::shared_ptr<ProblemDetails>>("Error in processing request."))
                    .OAuth(),
                std::move(cancellationToken));
}

// The three verifications take 200 and 204 alike and fail a 301 that the HTTP client hands back unfollowed;
// they list no sign-in failures.
Engine::Task<ApiResponse<>> UserManagerApi::GetApiUserVerifyAsync(
    Text userId, Text email, Text token, Text redirectUrl, Engine::CancellationToken cancellationToken) {
    // All four values are Text and matched by position, so a swapped pair compiles and goes out
    // under the wrong names. redirectUrl is only passed on to the service; nothing here opens it.
    return Send(Operation<ApiResponse<>>("GET", "/api/User/Verify?")
                    .Query("userId", userId)
                    .Query("email", email)
                    .Query("token", token)
                    .Query("redirectUrl", redirectUrl)
                    .On({200, 204}, NoResult())
                    .On({301}, Fails("Redirect user to the page in request.")),
                std::move(cancellationToken));
}

// A 204 has no body by definition, so NoResult has to serve both statuses; a decoder would have
// nothing to read. The code travels in the query beside the user's id.
Engine::Task<ApiResponse<>> UserManagerApi::GetApiUserVerifyOtpAsync(
    Text userId, Text otp, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("GET", "/api/User/Verify/OTP?")
                    .Query("userId", userId)
                    .Query("otp", otp)
                    .On({200, 204}, NoResult())
                    .On({301}, Fails("Redirect user to the page in request.")),
                std::move(cancellationToken));
}

// Sends only the user's id: the caller cannot name an e-mail address or a redirect page for the
// resend.
Engine::Task<ApiResponse<>> UserManagerApi::GetApiUserVerifyResendAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("GET", "/api/User/Verify/Resend?")
                    .Query("userId", userId)
                    .On({200, 204}, NoResult())
                    .On({301}, Fails("Redirect user to the page in request.")),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
