// UserCadroController: what the scan library and its rows call of the scan store: the scan list, one scan's
// information, a package's download address with its key material, and the thumbnail addresses.
//
// Each operation makes one CadroV2Api for its call. The first three run through
// ApiWrapper::MakeAuthorisedApiCall (the repeat after a 401 runs on that same client); the thumbnails are
// asked for directly (no probe, no refresh). Failures reach the caller unchanged.
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "service/core/ApiResponse.h"
#include "service/records/CadroDownloadResponse.h"
#include "service/records/CadroGetScanResponse.h"
#include "service/records/CadroGetSimpleResponse.h"

namespace Tavrisk {

class UserCadroController {
public:
    UserCadroController() = delete;

    // The scan list; "activeOnly" is always sent ("false" from the library).
    static Engine::Task<ApiResponse<std::shared_ptr<CadroGetSimpleResponse>>> UserAllScansInfoAsync(
        bool activeOnly = true);
    static Engine::Task<ApiResponse<std::shared_ptr<CadroGetScanResponse>>> UserScanInfoAsync(
        std::optional<std::string> scanCode);
    // A scan code that is absent, empty or white space fails with ArgumentNullException (naming no parameter)
    // before anything else: no probe, no window, no request.
    static Engine::Task<ApiResponse<std::shared_ptr<CadroDownloadResponse>>> DownloadScanLinkAsync(
        std::optional<std::string> scanCode);
    // The thumbnail addresses in the order of `scanCodes`.
    static Engine::Task<ApiResponse<std::optional<std::vector<std::string>>>> DownloadScanThumbnailLinksAsync(
        std::optional<std::vector<std::string>> scanCodes);
};

}  // namespace Tavrisk
