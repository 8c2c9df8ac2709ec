// ScanLibraryMessages: message texts of the scan library: a second download, cancelling a download, deleting
// a scan and a downloaded scan that cannot be opened.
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

class ScanLibraryMessages {
public:
    enum class Headers : std::int32_t {
        ALREADY_DOWNLOADING = 0,
        CANCEL_DOWNLOAD = 1,
        CANCELLING_DOWNLOAD = 2,
        DELETE_SCAN = 3,
        INVALID_SCAN = 4,
    };

    static constexpr auto Bodies = MakeConstantMap<Headers, std::string_view, std::string>({
        {Headers::ALREADY_DOWNLOADING, "Please wait until original download is complete"},
        {Headers::CANCEL_DOWNLOAD, "Are you sure you want to cancel the download?"},
        {Headers::DELETE_SCAN, "Are you sure you want to delete this scan?"},
        {Headers::INVALID_SCAN, "Invalid scan, please try downloading it again."},
    });

private:
    static constexpr EnumHelper::Member<Headers> kTitles[] = {
        {Headers::ALREADY_DOWNLOADING, "ALREADY_DOWNLOADING", "Already Downloading"},
        {Headers::CANCEL_DOWNLOAD, "CANCEL_DOWNLOAD", "Cancel Download"},
        {Headers::CANCELLING_DOWNLOAD, "CANCELLING_DOWNLOAD", "Cancelling Download"},
        {Headers::DELETE_SCAN, "DELETE_SCAN", "Delete Scan"},
        {Headers::INVALID_SCAN, "INVALID_SCAN", "Invalid Scan"},
    };
    friend constexpr std::span<const EnumHelper::Member<Headers>> EnumMembers(Headers) { return kTitles; }
};

}  // namespace Tavrisk::Messages
