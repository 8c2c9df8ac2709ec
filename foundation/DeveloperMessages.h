// DeveloperMessages: message texts of the message of the error raised when a slider names a member that does
// not exist; never shown in a window.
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

class DeveloperMessages {
public:
    enum class Headers : std::int32_t {
        INVALID_MEMBER_NAME = 0,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::INVALID_MEMBER_NAME, "Reference does not match any Component field or property"},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::INVALID_MEMBER_NAME, "INVALID_MEMBER_NAME", "No Match"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
