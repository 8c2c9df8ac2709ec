/*
 * Describes each second-factor call as one Operation: verb and path, then query values and
 * headers, then a handler per expected status. Send takes the finished description with the
 * cancellation token and gives back the task the caller awaits. WithErrorRows adds the shared
 * failure rows to a description that already holds its success row, so an operation left outside
 * it has no texts for 400, 401 or 403.
 */
#include "service/access/MfaApi.h"

#include <utility>

#include "service/records/ProblemDetails.h"

namespace Tavrisk {

// Every operation but the SMS request: a ProblemDetails for 400, the service's texts for 401 and 403.
template <class R>
Operation<R> MfaApi::WithErrorRows(Operation<R> operation) {
    // The result of the chain is dropped, so the rows must land in `operation` itself, which is
    // then returned. The template can be defined here because it is private and instantiated only
    // below.
    operation.On({400}, FailsDecoded<std::shared_ptr<ProblemDetails>>("Error in processing request."))
        .On({401}, Fails("OAuth - Unauthorized"))
        .On({403}, Fails("OAuth - Forbidden"));
    return operation;
}

Engine::Task<ApiResponse<>> MfaApi::DeleteApiMfaAsync(Text swagger_Origin, Token cancellationToken) {
    return Send(WithErrorRows(Operation<ApiResponse<>>("DELETE", "/api/MFA")
                                  .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                                  .On({200}, NoResult())),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<std::shared_ptr<AuthenticatorQr>>> MfaApi::GetApiMfaSetupAuthenticatorAsync(
    Text swagger_Origin, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<AuthenticatorQr>>;
    // The 200 body holds the AuthenticatorQr, hence Accept and Decoded; the operations with
    // NoResult send no Accept.
    return Send(WithErrorRows(Operation<Result>("GET", "/api/MFA/Setup/Authenticator")
                                  .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                                  .Accept("text/plain")
                                  .On({200}, Decoded<std::shared_ptr<AuthenticatorQr>>())),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> MfaApi::GetApiMfaSetupSmsAsync(Text phoneNumber, Text swagger_Origin,
                                                           Token cancellationToken) {
    // Setup succeeds with 200, while the SMS request and both checks expect 204; a 204 here would
    // match no row and fail.
    return Send(WithErrorRows(Operation<ApiResponse<>>("GET", "/api/MFA/Setup/SMS")
                                  .Query("phoneNumber", phoneNumber)
                                  .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                                  .On({200}, NoResult())),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> MfaApi::GetApiMfaSmsAsync(Text email, Text swagger_Origin,
                                                      Token cancellationToken) {
    // Kept out of WithErrorRows: a 401 here ends in the unexpected-status failure, while a 401
    // from GetApiMfaSetupSmsAsync gives "OAuth - Unauthorized".
    return Send(Operation<ApiResponse<>>("GET", "/api/MFA/SMS")
                    .Query("email", email)
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Bearer()
                    .On({204}, NoResult()),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> MfaApi::GetApiMfaVerifyAuthenticatorAsync(Text token, Text swagger_Origin,
                                                                      Token cancellationToken) {
    // No verdict is decoded, so a caller learns the outcome of the check only from success or
    // failure.
    return Send(WithErrorRows(Operation<ApiResponse<>>("GET", "/api/MFA/Verify/Authenticator")
                                  .Query("token", token)
                                  .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                                  .On({204}, NoResult())),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> MfaApi::GetApiMfaVerifySmsAsync(Text phoneNumber, Text token, Text swagger_Origin,
                                                            Token cancellationToken) {
    // Sends the phone number along with the code; the authenticator check sends the code alone.
    return Send(WithErrorRows(Operation<ApiResponse<>>("GET", "/api/MFA/Verify/SMS")
                                  .Query("phoneNumber", phoneNumber)
                                  .Query("token", token)
                                  .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                                  .On({204}, NoResult())),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
