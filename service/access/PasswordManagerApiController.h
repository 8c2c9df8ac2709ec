// PasswordManagerApiController: what the forgot-password screen calls: the password-reset e-mail.
//
// A scene component with no fields and no steps of its own, so whether a scene holds one changes nothing; the
// operation is static. Made directly on a new PasswordManagerApi, not through ApiWrapper.
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "service/core/ApiResponse.h"

namespace Tavrisk {

class PasswordManagerApiController : public Engine::Component {
public:
    // GET "/api/Password/Forgot" with `email`, an empty "redirectUrl" and `resetPasswordUrl` (the reset
    // page's key). Gives nothing (null) once the service answered 204; any other answer fails.
    static Engine::Task<std::shared_ptr<ApiResponse<>>> SendForgotPasswordEmail(
        std::optional<std::string> email, std::optional<std::string> resetPasswordUrl);
};

}  // namespace Tavrisk
