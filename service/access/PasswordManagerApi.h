// PasswordManagerApi: the REST client of the service's password area: change a password, set a new one for a
// user with a token, and ask for a password-reset e-mail (the one the app calls, from the forgot-password
// screen through PasswordManagerApiController). No operation carries the bearer header.
//
// Each operation is one description on the client template (ClientBase.h), as a pair: the form without a
// cancellation token calls the form with it, passing the token that is never cancelled.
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
#include "service/records/IdNewPasswordToken.h"
#include "service/records/NoContentResult.h"
#include "service/records/OldNewPassword.h"

namespace Tavrisk {

class PasswordManagerApi : public ClientBase {
public:
    using Text = std::optional<std::string>;
    using Token = Engine::CancellationToken;

    PasswordManagerApi() = default;

    // A null body is sent as the JSON text null.
    virtual Engine::Task<ApiResponse<>> PostApiPasswordChangeAsync(Text swagger_Origin,
                                                                   std::shared_ptr<OldNewPassword> body) {
        return PostApiPasswordChangeAsync(std::move(swagger_Origin), std::move(body), Token());
    }
    virtual Engine::Task<ApiResponse<>> PostApiPasswordChangeAsync(Text swagger_Origin,
                                                                   std::shared_ptr<OldNewPassword> body,
                                                                   Token cancellationToken);

    // The 204 answer is decoded: only one that carries a NoContentResult succeeds.
    virtual Engine::Task<ApiResponse<std::shared_ptr<NoContentResult>>> PostApiPasswordChangeDelegateAsync(
        Text swagger_Origin, std::shared_ptr<IdNewPasswordToken> body) {
        return PostApiPasswordChangeDelegateAsync(std::move(swagger_Origin), std::move(body), Token());
    }
    virtual Engine::Task<ApiResponse<std::shared_ptr<NoContentResult>>> PostApiPasswordChangeDelegateAsync(
        Text swagger_Origin, std::shared_ptr<IdNewPasswordToken> body, Token cancellationToken);

    virtual Engine::Task<ApiResponse<>> GetApiPasswordForgotAsync(Text email, Text redirectUrl,
                                                                  Text resetPasswordUrl) {
        return GetApiPasswordForgotAsync(std::move(email), std::move(redirectUrl),
                                         std::move(resetPasswordUrl), Token());
    }
    virtual Engine::Task<ApiResponse<>> GetApiPasswordForgotAsync(Text email, Text redirectUrl,
                                                                  Text resetPasswordUrl,
                                                                  Token cancellationToken);
};

}  // namespace Tavrisk
