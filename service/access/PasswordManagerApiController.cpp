/*
 * Asks for the password-reset mail and turns the answer into null or a failure.
 */
#include "service/access/PasswordManagerApiController.h"

#include <utility>

#include "service/access/PasswordManagerApi.h"

namespace Tavrisk {

Engine::Task<std::shared_ptr<ApiResponse<>>> PasswordManagerApiController::SendForgotPasswordEmail(
    std::optional<std::string> email, std::optional<std::string> resetPasswordUrl) {
    PasswordManagerApi api;
    co_await api.GetApiPasswordForgotAsync(std::move(email), "", std::move(resetPasswordUrl));
    // Not reached when the await fails; the 204 response is dropped.
    co_return nullptr;
}

}  // namespace Tavrisk
