// MfaMessages: message texts of the second-factor screen: the prompt before the masked phone number and the
// loading text while an SMS code is requested.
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

class MfaMessages {
public:
    enum class Headers : std::int32_t {
        SMS_PROMPT = 0,
        VERIFY_CODE = 1,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::SMS_PROMPT, "Please enter the code sent to"},
        {Headers::VERIFY_CODE, "Sending Verification Code..."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::SMS_PROMPT, "SMS_PROMPT", "SMS Code"},
        {Headers::VERIFY_CODE, "VERIFY_CODE", "Code Verification"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
