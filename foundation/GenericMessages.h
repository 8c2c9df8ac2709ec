// GenericMessages: message texts of shared labels: the support button of the disclaimer window. It has titles
// only, so `Bodies` is empty.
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

class GenericMessages {
public:
    enum class Headers : std::int32_t {
        SUPPORT = 0,
    };

    static constexpr ConstantMap<Headers, std::string_view, 0, std::string> Bodies{};

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::SUPPORT, "SUPPORT", "Support"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
