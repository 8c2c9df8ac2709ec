// MFAApiController: what the second-factor screen calls: a code sent by SMS.
//
// Made directly on a new MfaApi, not through ApiWrapper: no connectivity probe, no offline window, no token
// refresh. The request carries whatever access token UserAccount holds when it is built.
//
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/async/Task.h"
#include "service/core/ApiResponse.h"

namespace Tavrisk {

class MFAApiController {
public:
    MFAApiController() = delete;

    // GET "/api/MFA/SMS" for `userEmail` with an empty "Swagger-Origin"; the 204 answer, or the failure.
    static Engine::Task<ApiResponse<>> SendMultiFactorAuthenicationSMSAsync(
        std::optional<std::string> userEmail);
};

}  // namespace Tavrisk
