/*
 * Builds the three password requests and hands each to Send with its cancellation token. The two
 * changes post a JSON record, while the forgotten-password request puts its values in the query. A
 * status with a row gets that row's outcome; any other falls to the template's unexpected-status
 * failure.
 */
#include "service/access/PasswordManagerApi.h"

#include <utility>

namespace Tavrisk {
namespace {
// Shared by the 400 rows of Change and Forgot; Change/Delegate has its own text.
constexpr const char* kInvalid = "Invalid information.";
constexpr const char* kPatchJson = "application/json-patch+json";
}  // namespace

Engine::Task<ApiResponse<>> PasswordManagerApi::PostApiPasswordChangeAsync(
    Text swagger_Origin, std::shared_ptr<OldNewPassword> body, Token cancellationToken) {
    // Of the three operations, only this one has texts for 401 and 403.
    return Send(Operation<ApiResponse<>>("POST", "/api/Password/Change")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Json("body", std::move(body), kPatchJson, Presence::Optional)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kInvalid))
                    .On({401}, Fails("OAuth - Unauthorized"))
                    .On({403}, Fails("OAuth - Forbidden")),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<std::shared_ptr<NoContentResult>>>
PasswordManagerApi::PostApiPasswordChangeDelegateAsync(Text swagger_Origin,
                                                       std::shared_ptr<IdNewPasswordToken> body,
                                                       Token cancellationToken) {
    // Accept is sent because the 204 row decodes a record; Change, with NoResult, sends none.
    return Send(
        Operation<ApiResponse<std::shared_ptr<NoContentResult>>>("POST", "/api/Password/Change/Delegate")
            .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
            .Json("body", std::move(body), kPatchJson, Presence::Optional)
            .Accept("application/json")
            .On({204}, Decoded<std::shared_ptr<NoContentResult>>())
            .On({400}, FailsDecoded<Text>("Error in password change.")),
        std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> PasswordManagerApi::GetApiPasswordForgotAsync(Text email, Text redirectUrl,
                                                                          Text resetPasswordUrl,
                                                                          Token cancellationToken) {
    // An empty `redirectUrl`, as the controller passes it, is a present value and not the same as
    // an absent optional.
    return Send(Operation<ApiResponse<>>("GET", "/api/Password/Forgot")
                    .Query("email", email)
                    .Query("redirectUrl", redirectUrl)
                    .Query("resetPasswordUrl", resetPasswordUrl)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kInvalid)),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
