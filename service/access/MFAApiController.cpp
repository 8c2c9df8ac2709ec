/*
 * Forwards the SMS code request to a client kept in this coroutine's frame until the answer has
 * arrived.
 */
#include "service/access/MFAApiController.h"

#include <utility>

#include "service/access/MfaApi.h"

namespace Tavrisk {

Engine::Task<ApiResponse<>> MFAApiController::SendMultiFactorAuthenicationSMSAsync(
    std::optional<std::string> userEmail) {
    MfaApi api;
    co_return co_await api.GetApiMfaSmsAsync(std::move(userEmail), "");
}

}  // namespace Tavrisk
