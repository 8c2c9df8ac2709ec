// ApiMessages: message texts of server answers the screens cannot use: a sign-in answer without an access
// token and a failed password-reset request.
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

class ApiMessages {
public:
    enum class Headers : std::int32_t {
        NO_MESSAGE = 0,
        GENERIC_API_ERROR = 1,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::NO_MESSAGE, "No Server Response. Try again later."},
        {Headers::GENERIC_API_ERROR, "Something went wrong. Please try again later."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::NO_MESSAGE, "NO_MESSAGE", "No Server Response"},
        {Headers::GENERIC_API_ERROR, "GENERIC_API_ERROR", "Server Error"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
