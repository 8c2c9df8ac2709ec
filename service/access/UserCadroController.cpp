/*
 * Runs the scan store's requests, each on a CadroV2Api held in the coroutine frame until the
 * answer arrives. Scan list, scan information and download link go to ApiWrapper as lambdas it can
 * run again, whereas the thumbnail request is awaited directly.
 */
#include "service/access/UserCadroController.h"

#include <algorithm>
#include <utility>

#include "service/access/ApiWrapper.h"
#include "service/access/CadroV2Api.h"
#include "service/core/ArgumentNullException.h"

namespace Tavrisk {
namespace {
// Absent text is blank, and so is empty text, because all_of is true for an empty range. One other
// character is enough to fail: " \t" is blank, " a" is not. Only the six ASCII white-space
// characters count.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}
}  // namespace

Engine::Task<ApiResponse<std::shared_ptr<CadroGetSimpleResponse>>> UserCadroController::UserAllScansInfoAsync(
    bool activeOnly) {
    CadroV2Api api;
    co_return co_await ApiWrapper::MakeAuthorisedApiCall(
        [&api, activeOnly] { return api.GetApiCadroV2SimpleAsync(activeOnly); });
}

Engine::Task<ApiResponse<std::shared_ptr<CadroGetScanResponse>>> UserCadroController::UserScanInfoAsync(
    std::optional<std::string> scanCode) {
    CadroV2Api api;
    co_return co_await ApiWrapper::MakeAuthorisedApiCall(
        [&api, &scanCode] { return api.GetApiCadroV2ScanInfoAsync(scanCode); });
}

Engine::Task<ApiResponse<std::shared_ptr<CadroDownloadResponse>>> UserCadroController::DownloadScanLinkAsync(
    std::optional<std::string> scanCode) {
    if (IsBlank(scanCode)) {
        throw ArgumentNullException();
    }
    CadroV2Api api;
    co_return co_await ApiWrapper::MakeAuthorisedApiCall(
        [&api, &scanCode] { return api.GetApiCadroV2Async(scanCode); });
}

Engine::Task<ApiResponse<std::optional<std::vector<std::string>>>>
UserCadroController::DownloadScanThumbnailLinksAsync(std::optional<std::vector<std::string>> scanCodes) {
    CadroV2Api api;
    // This request is made once from here, so the list can be moved into it; a repeatable lambda
    // would have to keep it.
    co_return co_await api.PostApiCadroV2ThumbnailsAsync(std::move(scanCodes));
}

}  // namespace Tavrisk
