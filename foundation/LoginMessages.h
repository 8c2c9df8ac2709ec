// LoginMessages: message texts of the sign-in and logout screens: local checks of the fields, refused
// credentials with the attempts left, the logout question and the loading texts.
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

class LoginMessages {
public:
    enum class Headers : std::int32_t {
        INVALID_CREDENTIALS = 0,
        INVALID_EMAIL = 1,
        EMPTY_EMAIL = 2,
        EMPTY_PASSWORD = 3,
        LOGIN = 4,
        LOGOUT_CONFIRMATION = 5,
        LOGOUT = 6,
        ONE_ATTEMPT_LEFT = 7,
        NO_ATTEMPT_LEFT = 8,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::INVALID_CREDENTIALS, "Invalid Credentials"},
        {Headers::INVALID_EMAIL, "The email you entered is not an email, please try again."},
        {Headers::EMPTY_EMAIL, "You have not enter an email. Please fill in this field"},
        {Headers::EMPTY_PASSWORD, "You have not enter a password. Please fill in this field"},
        {Headers::LOGOUT_CONFIRMATION, "Are you sure you want to logout?"},
        {Headers::ONE_ATTEMPT_LEFT, "Invalid Credentials\n1 login attempt remaining."},
        {Headers::NO_ATTEMPT_LEFT,
         "Invalid Credentials\nYou have made too many login attempts. Please try again later."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::INVALID_CREDENTIALS, "INVALID_CREDENTIALS", "Invalid Credentials"},
        {Headers::INVALID_EMAIL, "INVALID_EMAIL", "Invalid Email"},
        {Headers::EMPTY_EMAIL, "EMPTY_EMAIL", "Empty Email"},
        {Headers::EMPTY_PASSWORD, "EMPTY_PASSWORD", "Empty Password"},
        {Headers::LOGIN, "LOGIN", "Logging in..."},
        {Headers::LOGOUT_CONFIRMATION, "LOGOUT_CONFIRMATION", "Logout?"},
        {Headers::LOGOUT, "LOGOUT", "Logging out..."},
        {Headers::ONE_ATTEMPT_LEFT, "ONE_ATTEMPT_LEFT", "One Login Attempt Remaining"},
        {Headers::NO_ATTEMPT_LEFT, "NO_ATTEMPT_LEFT", "No Login Attempts Remaining"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
