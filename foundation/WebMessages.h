// WebMessages: message texts of connection failures: the offline window of the call wrapper and the message
// of its offline error, and a scan download that timed out.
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

class WebMessages {
public:
    enum class Headers : std::int32_t {
        NO_INTERNET_CONNECTION = 0,
        CONNECTION_TIMEOUT = 1,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::NO_INTERNET_CONNECTION,
         "You appear to be offline, please check your device's internet connection."},
        {Headers::CONNECTION_TIMEOUT,
         "Connection with the host has timed out, please check your device's internet connection and try "
         "again."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::NO_INTERNET_CONNECTION, "NO_INTERNET_CONNECTION", "No Internet Connection"},
        {Headers::CONNECTION_TIMEOUT, "CONNECTION_TIMEOUT", "Connection Timed Out"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
