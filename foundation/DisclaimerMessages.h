// DisclaimerMessages: message texts of the disclaimer window (title and body both shown).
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

class DisclaimerMessages {
public:
    enum class Headers : std::int32_t {
        NOT_MEDICAL_DEVICE = 0,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::NOT_MEDICAL_DEVICE, "Lumora Mobile Is NOT a medical device."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::NOT_MEDICAL_DEVICE, "NOT_MEDICAL_DEVICE", "Lumora Mobile"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
