// MfaApi: the REST client of the service's second-factor area under "/api/MFA": remove the second factor, set
// up an authenticator app or SMS codes, have a code sent by SMS (the one the app calls, from the
// second-factor screen through MFAApiController), and check an authenticator or SMS code.
//
// Each operation is one description on the client template (ClientBase.h), as a pair: the form without a
// cancellation token calls the form with it, passing the token that is never cancelled. Only
// GetApiMfaSmsAsync carries the bearer header, after "Swagger-Origin"; it has no error rows of its own, so
// every status but 204 is the unexpected-status failure.
//
// Threads: the request is built on the calling thread; the answer is handled on pool workers (ClientBase.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ApiResponse.h"
#include "service/core/ClientBase.h"
#include "service/records/AuthenticatorQr.h"

namespace Tavrisk {

class MfaApi : public ClientBase {
public:
    using Text = std::optional<std::string>;
    using Token = Engine::CancellationToken;

    MfaApi() = default;

    virtual Engine::Task<ApiResponse<>> DeleteApiMfaAsync(Text swagger_Origin) {
        return DeleteApiMfaAsync(std::move(swagger_Origin), Token());
    }
    virtual Engine::Task<ApiResponse<>> DeleteApiMfaAsync(Text swagger_Origin, Token cancellationToken);

    virtual Engine::Task<ApiResponse<std::shared_ptr<AuthenticatorQr>>> GetApiMfaSetupAuthenticatorAsync(
        Text swagger_Origin) {
        return GetApiMfaSetupAuthenticatorAsync(std::move(swagger_Origin), Token());
    }
    virtual Engine::Task<ApiResponse<std::shared_ptr<AuthenticatorQr>>> GetApiMfaSetupAuthenticatorAsync(
        Text swagger_Origin, Token cancellationToken);

    virtual Engine::Task<ApiResponse<>> GetApiMfaSetupSmsAsync(Text phoneNumber, Text swagger_Origin) {
        return GetApiMfaSetupSmsAsync(std::move(phoneNumber), std::move(swagger_Origin), Token());
    }
    virtual Engine::Task<ApiResponse<>> GetApiMfaSetupSmsAsync(Text phoneNumber, Text swagger_Origin,
                                                               Token cancellationToken);

    virtual Engine::Task<ApiResponse<>> GetApiMfaSmsAsync(Text email, Text swagger_Origin) {
        return GetApiMfaSmsAsync(std::move(email), std::move(swagger_Origin), Token());
    }
    virtual Engine::Task<ApiResponse<>> GetApiMfaSmsAsync(Text email, Text swagger_Origin,
                                                          Token cancellationToken);

    virtual Engine::Task<ApiResponse<>> GetApiMfaVerifyAuthenticatorAsync(Text token, Text swagger_Origin) {
        return GetApiMfaVerifyAuthenticatorAsync(std::move(token), std::move(swagger_Origin), Token());
    }
    virtual Engine::Task<ApiResponse<>> GetApiMfaVerifyAuthenticatorAsync(Text token, Text swagger_Origin,
                                                                          Token cancellationToken);

    virtual Engine::Task<ApiResponse<>> GetApiMfaVerifySmsAsync(Text phoneNumber, Text token,
                                                                Text swagger_Origin) {
        return GetApiMfaVerifySmsAsync(std::move(phoneNumber), std::move(token), std::move(swagger_Origin),
                                       Token());
    }
    virtual Engine::Task<ApiResponse<>> GetApiMfaVerifySmsAsync(Text phoneNumber, Text token,
                                                                Text swagger_Origin, Token cancellationToken);

private:
    template <class R>
    static Operation<R> WithErrorRows(Operation<R> operation);
};

}  // namespace Tavrisk
