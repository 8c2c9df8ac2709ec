// ForgotPassword: the forgot-password sub-page: asks the service to e-mail a password-reset link.
//
// ResetPassword reads the flags that CheckValidEmail last wrote (empty, then not valid), sends the request
// directly (no connectivity probe) with the reset page's key of the build ("TEST_MY_TAVRISK_SECURE" in a
// development build, "MY_TAVRISK_PROD" in a release build), and tells the user how it went in a message
// window. No loading window; the inputs stay as they are and the page does not change.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "foundation/CustomInputField.h"
#include "foundation/EnumHelper.h"

namespace Tavrisk {

class ForgotPassword : public Engine::Component {
public:
    // The reset page's key that the service puts into its e-mail (member texts).
    enum class ResetPasswordUrls : std::int32_t { PRODUCTION = 0, DEVELOPMENT = 1 };

    // ---- Set in the scene ----
    Engine::Handle<CustomInputField> emailInput;

    Engine::Task<> ResetPassword();
    void CheckValidEmail();

private:
    bool _invalidEmail = true;
    bool _emptyEmail = true;

    static constexpr EnumHelper::Member<ResetPasswordUrls> kUrls[] = {
        {ResetPasswordUrls::PRODUCTION, "PRODUCTION", "MY_TAVRISK_PROD"},
        {ResetPasswordUrls::DEVELOPMENT, "DEVELOPMENT", "TEST_MY_TAVRISK_SECURE"},
    };
    friend constexpr std::span<const EnumHelper::Member<ResetPasswordUrls>> EnumMembers(ResetPasswordUrls) {
        return kUrls;
    }
};

}  // namespace Tavrisk
