// SingleSignInMessages: message texts of federated sign-in: cancelled, failed, its loading text, and an
// e-mail without an account (shown as title, line break, body).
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

class SingleSignInMessages {
public:
    enum class Headers : std::int32_t {
        SIGN_IN_CANCELLED = 0,
        SIGN_IN_FAULTED = 1,
        SIGNING_IN = 2,
        NO_USER = 3,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::SIGN_IN_CANCELLED, "Sign in was cancelled."},
        {Headers::SIGN_IN_FAULTED, "Something went wrong signing you in. Please try again later."},
        {Headers::NO_USER,
         "No user registered to that email. Please register a Lumora account before continuing."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::SIGN_IN_CANCELLED, "SIGN_IN_CANCELLED", "Sign In Cancelled"},
        {Headers::SIGN_IN_FAULTED, "SIGN_IN_FAULTED", "Sign In Error"},
        {Headers::SIGNING_IN, "SIGNING_IN", "Signing in..."},
        {Headers::NO_USER, "NO_USER", "No User Found"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
