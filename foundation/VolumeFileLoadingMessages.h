// VolumeFileLoadingMessages: message texts of load failures of the scan loader.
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

class VolumeFileLoadingMessages {
public:
    enum class Headers : std::int32_t {
        FILE_NOT_SUPPORTED = 0,
        SCAN_NOT_FOUND = 1,
        OUT_OF_MEMORY = 2,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::FILE_NOT_SUPPORTED, "Unable to load scan. File not supported."},
        {Headers::SCAN_NOT_FOUND, "Unable to load scan. File could not be located."},
        {Headers::OUT_OF_MEMORY, "Unable to load scan. File is too large."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::FILE_NOT_SUPPORTED, "FILE_NOT_SUPPORTED", "File Not Supported"},
        {Headers::SCAN_NOT_FOUND, "SCAN_NOT_FOUND", "File Not Found"},
        {Headers::OUT_OF_MEMORY, "OUT_OF_MEMORY", "File Too Large"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
