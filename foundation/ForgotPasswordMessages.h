// ForgotPasswordMessages: message texts of the forgot-password screen: the reset request was accepted.
//
// Each header carries its title as its member text (`EnumHelper::ToEnumString(header)`); `Bodies` holds
// the body of each header that has one, and looking up any other header throws std::out_of_range. All
// constants: read them from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/ConstantMap.h"
#include "foundation/EnumHelper.h"

namespace Tavrisk::Messages {

class ForgotPasswordMessages {
public:
    enum class Headers : std::int32_t {
        SUCCESSFUL_EMAIL_SENT = 0,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::SUCCESSFUL_EMAIL_SENT,
         "A reset link has been sent to your email, if you don\u2019t receive an email within a few minutes "
         "please check your junk mail and try again."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::SUCCESSFUL_EMAIL_SENT, "SUCCESSFUL_EMAIL_SENT", "Reset Password Sent"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
