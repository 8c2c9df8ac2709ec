/*
 * Drives the library page from signals: OnStart ties sign-in, logout, page, volume-load and
 * volume-active signals to the Track methods, and OnDestroy unties them. Sign-in, arriving on the
 * page and resuming the app lead to InitialiseRefreshCycle, which awaits one RefreshScanData and
 * then starts RefreshLoop. Each refresh matches the service's list against `_scans`, updating
 * known rows and creating new ones. A row's load request goes through LoadScan to the file loader,
 * and the volume becoming active then moves that scan to the front of `_recentScans`. Recent
 * entries are built from live rows, so LoadRecentScans has to run after a refresh has filled
 * `_scans`.
 */
#include "app/ScanLibraryGalleryController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "app/MainPageController.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "foundation/BrenmoorMath.h"
#include "foundation/ExecuteHelper.h"
#include "foundation/LoginEvents.h"
#include "foundation/LoginMessages.h"
#include "foundation/PopupMessage.h"
#include "service/access/UserCadroController.h"
#include "service/core/ApiException.h"
#include "service/records/CadroScanStatus.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

// These are compared with GetPageIndex and passed to FocusPage, so they must stay in step with the
// page controller's numbering.
constexpr std::int32_t kLibraryPage = 1;
constexpr std::int32_t kViewerPage = 2;

// Gives an empty handle when no popup host exists; CloseLoading accepts that, so callers can pair
// the two without checking.
Engine::Handle<LoadingPopupScreen> OpenLoading(const std::string& text) {
    if (Engine::Handle<PopupMessage> popups = PopupMessage::Message())
        return popups->CreateLoadingMessage(text);
    return {};
}

void CloseLoading(const Engine::Handle<LoadingPopupScreen>& window) {
    if (window)
        window->Finish();
}

}  // namespace

// Changing this key makes LoadRecentScans miss the lists already saved on a device.
ScanLibraryGalleryController::ScanLibraryGalleryController() : _recentScanSeralizationKey("RecentScans") {
}

// Asked afresh at each decision instead of being cached, because page and pause state can both
// change while a task waits. Without a page controller the answer is false, so no loop keeps
// running.
bool ScanLibraryGalleryController::CanRefresh() const {
    Engine::Handle<MainPageController> pages = MainPageController::Instance();
    return pages && pages->GetPageIndex() == kLibraryPage && !_paused;
}

// Reads the order from the container's children, since `_scans` is sorted by identifier and can't
// give it. Children without a ScanItem are skipped, and a missing container gives an empty list.
std::vector<Engine::Handle<ScanItem>> ScanLibraryGalleryController::RowsInOrder() const {
    std::vector<Engine::Handle<ScanItem>> rows;
    if (!contentManager || !contentManager->scanLibraryContent)
        return rows;
    const Engine::Transform& container = *contentManager->scanLibraryContent;
    for (int i = 0; i < container.childCount(); ++i) {
        if (Engine::Handle<ScanItem> row = container.GetChild(i)->sceneObject().GetComponent<ScanItem>())
            rows.push_back(row);
    }
    return rows;
}

// ---- Steps ----

void ScanLibraryGalleryController::OnStart() {
    // The listeners capture a handle, not `this`, so a signal that arrives after the component is
    // gone resolves to null and does nothing.
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    loggedInListener_ = LoginEvents::OnLoggedIn().AddListener([self] {
        if (auto* library = self.Get())
            library->TrackLogin();
    });
    if (Engine::Handle<MainPageController> pages = MainPageController::Instance()) {
        pageListener_ = pages->onPageChanged.AddListener([self](std::int32_t index) {
            if (auto* library = self.Get())
                library->TrackMainPageChanged(index);
        });
    }
    loadedListener_ = VolumeFileLoader::LoadingComplete().AddListener([self](bool success) {
        if (auto* library = self.Get())
            library->TrackScanLoaded(success);
    });
    progressListener_ = VolumeFileLoader::LoadingProgressChanged().AddListener([self](float progress) {
        if (auto* library = self.Get())
            library->TrackScanLoadingProgress(progress);
    });
    logoutListener_ = LoginEvents::OnLogout().AddListener([self] {
        if (auto* library = self.Get())
            library->TrackLogout();
    });
    activeListener_ = VolumeComponent::activeChanged().AddListener([self](bool loaded) {
        if (auto* library = self.Get())
            library->TrackActiveChanged(loaded);
    });
}

// The login, volume and loader signals are reached through static functions and don't belong to
// this component, so their tokens are handed back here. The page signal belongs to the page
// controller, which may already be gone, hence the test.
void ScanLibraryGalleryController::OnDestroy() {
    LoginEvents::OnLoggedIn().RemoveListener(loggedInListener_);
    if (Engine::Handle<MainPageController> pages = MainPageController::Instance())
        pages->onPageChanged.RemoveListener(pageListener_);
    VolumeFileLoader::LoadingComplete().RemoveListener(loadedListener_);
    VolumeFileLoader::LoadingProgressChanged().RemoveListener(progressListener_);
    LoginEvents::OnLogout().RemoveListener(logoutListener_);
    VolumeComponent::activeChanged().RemoveListener(activeListener_);
}

void ScanLibraryGalleryController::OnApplicationPause(bool pause) {
    // Must be stored before CanRefresh is asked, as that reads it. On a pause the loop is stopped
    // and CanRefresh is then false; on a resume the list is refreshed at once, without waiting out
    // a period.
    _paused = pause;
    if (pause && refreshLoop_)
        StopRoutine(refreshLoop_);
    if (CanRefresh())
        InitialiseRefreshCycle();
}

void ScanLibraryGalleryController::OnRectSizeChanged() {
    if (contentManager)
        contentManager->ResizeAll(true);
}

// ---- Signals ----

Engine::Task<void> ScanLibraryGalleryController::TrackLogin() {
    // The handle is taken before the first wait, because the component may be destroyed while the
    // refresh runs. Any failure is kept in `failure` so that the loading window closes on both
    // paths before the error goes on to the task.
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    Engine::Handle<LoadingPopupScreen> loading = OpenLoading("Importing user details...");
    std::exception_ptr failure;
    try {
        ClearScans();
        if (Engine::Handle<MainPageController> pages = MainPageController::Instance())
            pages->FocusPage(kLibraryPage, false);
        if (noScanDisplay)
            noScanDisplay->SetActive(false);
        // Awaited so that `_scans` holds the account's rows before LoadRecentScans looks its
        // stored identifiers up there.
        co_await InitialiseRefreshCycle();
        if (self)
            LoadRecentScans();
    } catch (...) {
        failure = std::current_exception();
    }
    CloseLoading(loading);
    if (failure)
        std::rethrow_exception(failure);
}

Engine::Task<void> ScanLibraryGalleryController::TrackMainPageChanged(std::int32_t) {
    // The index passed in is ignored: CanRefresh also takes the pause into account. Leaving the
    // page stops the loop, while arriving refreshes at once and starts a new one.
    if (!CanRefresh() && refreshLoop_)
        StopRoutine(refreshLoop_);
    if (CanRefresh())
        co_await InitialiseRefreshCycle();
}

Engine::Task<void> ScanLibraryGalleryController::TrackLogout() {
    // Counted before the first wait, so a refresh already in flight sees the change as soon as it
    // resumes, even while the download is still being cancelled.
    ++logouts_;
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    Engine::Handle<LoadingPopupScreen> loading =
        OpenLoading(EnumHelper::ToEnumString(Messages::LoginMessages::Headers::LOGOUT));
    std::exception_ptr failure;
    try {
        // The cancel is awaited before the rows are cleared, because it works on the downloading
        // row, which has to live until its transfer has ended and its local data is deleted.
        if (Engine::Handle<ScanItem> downloading = ScanItem::DownloadingItem())
            co_await downloading->ExecuteDownloadCancel();
        if (auto* library = self.Get())
            library->ClearScans();
    } catch (...) {
        failure = std::current_exception();
    }
    CloseLoading(loading);
    if (failure)
        std::rethrow_exception(failure);
}

void ScanLibraryGalleryController::TrackScanLoaded(bool success) {
    // The window closes whether or not the load succeeded; only a success changes the page.
    DestroyProgessPopup();
    if (!success)
        return;
    if (Engine::Handle<MainPageController> pages = MainPageController::Instance())
        pages->FocusPage(kViewerPage, true);
}

void ScanLibraryGalleryController::TrackScanLoadingProgress(float progress) {
    // `progress` is a fraction, so 0.5 is shown as 50 percent. Signals that arrive with no window
    // open are ignored.
    if (_progressBar)
        _progressBar->UpdateProgess(
            progress, "Loading... " + std::to_string(BrenmoorMath::Round(progress * 100.0f)) + "%");
}

// ---- Library ----

void ScanLibraryGalleryController::ClearScans() {
    // The recent list is cleared directly, not through DeleteRecentScan, which would store the
    // shortened list. LoadRecentScans reads the stored one after the next sign-in.
    if (contentManager)
        contentManager->ClearContent();
    _scans.clear();
    _recentScans.clear();
}

Engine::Task<void> ScanLibraryGalleryController::InitialiseRefreshCycle() {
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    co_await RefreshScanData();
    // Looked up again because the component may have been destroyed during the refresh. The loop
    // started below waits a full period first, so it doesn't repeat the refresh just made.
    auto* library = self.Get();
    if (!library)
        co_return;
    // One loop at a time: a cycle that starts while another loop runs takes its place.
    if (library->refreshLoop_)
        library->StopRoutine(library->refreshLoop_);
    library->refreshLoop_ = library->StartRoutine(library->RefreshLoop());
}

Engine::Routine ScanLibraryGalleryController::RefreshLoop() {
    // A timed wait, not a count of frames, so that an idle window keeps the period without drawing; leaving
    // the page or pausing stops the loop where it waits.
    while (CanRefresh()) {
        co_await Engine::WaitForSeconds(kRefreshPeriod);
        if (!CanRefresh())
            break;
        // A failed refresh is logged by its task; the loop goes on.
        Engine::Task<void> refresh = RefreshScanData();
        // The next period starts only when this refresh has ended, so one loop never overlaps its
        // own refreshes: a refresh of 5 seconds puts the next start 65 seconds after this one.
        auto ended = [refresh] { return refresh.IsCompleted(); };
        co_await Engine::WaitUntil(ended);
    }
}

Engine::Task<void> ScanLibraryGalleryController::RefreshScanData() {
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    const std::uint64_t asked = logouts_;
    // True when the answer must not be used: the component is gone, or a logout came after the
    // request. If `asked` was 2 and a logout has made the count 3, the answer is dropped, even if
    // someone has signed in again since.
    const auto signedOutSince = [self, asked] {
        if (!self)
            return true;
        if (self->logouts_ == asked)
            return false;
        Engine::Log::Write("Scan list answer dropped: signed out since it was asked for");
        return true;
    };
    // Stays empty when the call fails with error code 0, which tells "no answer" apart from an
    // answer that lists nothing.
    std::optional<ApiResponse<std::shared_ptr<CadroGetSimpleResponse>>> answer;
    try {
        answer = co_await UserCadroController::UserAllScansInfoAsync(false);
    } catch (const ApiException<>& e) {
        // Offline: the call wrapper has shown its window; this refresh ends quietly.
        if (e.ErrorCode() != 0)
            throw;
    }
    // Leaves before any row is touched, so an offline refresh keeps the library as it was.
    if (!answer || !self || signedOutSince())
        co_return;

    // A missing result or item list counts as an empty list, and null entries are dropped here so
    // that the sort and the loop can dereference each element.
    std::vector<std::shared_ptr<CadroScan>> scans;
    if (answer->Result() && answer->Result()->Items) {
        for (const auto& scan : *answer->Result()->Items) {
            if (scan)
                scans.push_back(scan);
        }
    }
    if (!scans.empty()) {
        // Newest first, with equal times keeping the service's order. The sort has to come before
        // `ids` is built, because scans, identifiers and thumbnail addresses are matched by index
        // from here on.
        std::stable_sort(scans.begin(), scans.end(), [](const auto& a, const auto& b) {
            return a->CreatedAt.UtcTicks() > b->CreatedAt.UtcTicks();
        });
        std::vector<std::string> ids;
        // A scan without an identifier still takes its place as an empty string, and scans of
        // other kinds are included too; leaving one out would shift the later addresses onto the
        // wrong rows. The loop below skips them by itself.
        for (const auto& scan : scans)
            ids.push_back(scan->Id.value_or(""));
        auto thumbnails = co_await UserCadroController::DownloadScanThumbnailLinksAsync(ids);
        const std::vector<std::string> addresses = thumbnails.Result().value_or(std::vector<std::string>{});

        for (std::size_t i = 0; i < scans.size(); ++i) {
            // Checked again after each wait: a logout while a row's thumbnail loads clears the rows too.
            if (signedOutSince())
                co_return;
            // Valid because signedOutSince has just found the component alive, but only until the
            // next wait, so it is fetched anew on each pass.
            auto* library = self.Get();
            const CadroScan& scan = *scans[i];
            if (scan.FileMeta != "vxl")
                continue;
            const std::string id = scan.Id.value_or("");
            if (!ScanItem::IsPlainIdentifier(id)) {
                Engine::Log::Write("Scan left out of the library: its identifier cannot name a folder");
                continue;
            }
            // An answer shorter than the list leaves the rest without an address.
            const std::optional<std::string> address =
                i < addresses.size() ? std::optional<std::string>(addresses[i]) : std::nullopt;
            // Looked up after the waits, with no wait between here and CreateScanItem, so a row
            // that another refresh added in the meantime is found instead of made twice. An entry
            // whose row object is gone counts as absent and is replaced.
            const auto existing = library->_scans.find(id);
            if (existing != library->_scans.end() && existing->second) {
                Engine::Handle<ScanItem> row = existing->second;
                // Passing the listed status spares the row a request of its own. The refresh may
                // remove the row, so the handle is tested again before the thumbnail is loaded.
                row->RefreshStatus(scan.Status);
                if (row)
                    co_await row->LoadThumbnail(address);
            } else if (scan.Status == EnumHelper::ToEnumString(Api::CadroScanStatus::UPLOADED) ||
                       ScanItem::IsDownloaded(id)) {
                // A new row needs a scan that is available from the service or already on the
                // device: an expired scan gets one only when its folder passes the test.
                library->CreateScanItem(scan, address);
            }
        }
    }
    // Also reached when the list is empty, so that the "no scans" display can appear. It goes by
    // the container's children, not by `_scans`.
    auto* library = self.Get();
    if (!library)
        co_return;
    if (library->noScanDisplay && library->contentManager && library->contentManager->scanLibraryContent)
        library->noScanDisplay->SetActive(library->contentManager->scanLibraryContent->childCount() == 0);
    library->StartRoutine(Tools::ExecuteHelper::ExecuteAtEndOfFrame([self] {
        if (auto* l = self.Get(); l && l->contentManager)
            l->contentManager->ResizeAll(true);
    }));
}

// Builds the row, hands it its record, connects its events and registers it in `_scans`. A missing
// container or an unsuitable template throws before the map is changed.
Engine::Handle<ScanItem> ScanLibraryGalleryController::CreateScanItem(
    const CadroScan& scanData, std::optional<std::string> thumbnailUrl) {
    if (!contentManager || !contentManager->scanLibraryContent)
        throw std::logic_error("the library page has no row container");
    Engine::Handle<Engine::SceneObject> object =
        Engine::Instantiate(scanItemTemplate, contentManager->scanLibraryContent->sceneObject().GetHandle());
    Engine::Handle<ScanItem> row = object ? object->GetComponent<ScanItem>() : Engine::Handle<ScanItem>();
    if (!row)
        throw std::logic_error("the row template holds no ScanItem");
    row->Initialise(scanData);
    // Not awaited, so the row is registered and returned without waiting for its picture.
    row->LoadThumbnail(std::move(thumbnailUrl));
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    row->onLoadRequest.AddListener([self](const std::pair<std::string, std::string>& request) {
        if (auto* library = self.Get())
            library->LoadScan(request);
    });
    row->onScanDeleted.AddListener([self](const Engine::Handle<ScanItem>& deleted) {
        if (auto* library = self.Get())
            library->DeleteScan(deleted);
    });
    _scans[scanData.Id.value_or("")] = row;
    return row;
}

void ScanLibraryGalleryController::LoadScan(const std::pair<std::string, std::string>& scanLoadData) {
    if (Engine::Handle<PopupMessage> popups = PopupMessage::Message())
        _progressBar = popups->CreateProgressMessage(0.0f, "Loading...");
    // Remembered before the loader is called, because TrackActiveChanged needs the identifier and
    // the loader's signals don't carry it.
    _idBeingLoaded = scanLoadData.first;
    if (volumeFileLoader)
        volumeFileLoader->OpenScan(scanLoadData.second);
}

void ScanLibraryGalleryController::DestroyProgessPopup() {
    if (_progressBar)
        _progressBar->FinishProgress(true);
    // Emptied so that later progress signals find no window to update.
    _progressBar = {};
}

void ScanLibraryGalleryController::DeleteScan(const Engine::Handle<ScanItem>& scanItem) {
    // Searches by handle because the event carries the row, not its key. The return right after
    // the erase matters, as `it` is no longer valid.
    for (auto it = _scans.begin(); it != _scans.end(); ++it) {
        if (it->second == scanItem) {
            _scans.erase(it);
            return;
        }
    }
}

// ---- Recent scans ----

void ScanLibraryGalleryController::TrackActiveChanged(bool newScanLoaded) {
    // `_idBeingLoaded` is empty until LoadScan first runs, so a volume that becomes active before
    // then makes no recent entry.
    if (!newScanLoaded || !_idBeingLoaded)
        return;
    const auto found = std::find_if(_recentScans.begin(), _recentScans.end(),
                                    [&](const RecentScan& r) { return r.scanID == *_idBeingLoaded; });
    if (found != _recentScans.end()) {
        // Copied first, because the erase invalidates `found`.
        RecentScan moved = *found;
        _recentScans.erase(found);
        _recentScans.insert(_recentScans.begin(), moved);
        if (moved.item)
            moved.item->transform().SetAsFirstSibling();
    } else {
        const auto row = _scans.find(*_idBeingLoaded);
        if (row == _scans.end() || !row->second)
            return;
        CreateRecentScanItem(row->second);
    }
    // At most one entry is over the limit: with four in the strip, a newly opened scan goes to the
    // front and makes five, and the back is the one opened longest ago. An entry whose object is
    // gone can't be asked to delete itself, so it is taken off directly.
    if (static_cast<std::int32_t>(_recentScans.size()) > _maxRecentScanSize) {
        if (Engine::Handle<RecentScanItem> last = _recentScans.back().item)
            last->DeleteItem();
        else
            _recentScans.pop_back();
    }
    UpdateRecentScan();
    if (contentManager)
        contentManager->ToggleRecentScanActivity(true);
}

void ScanLibraryGalleryController::UpdateRecentScan() {
    // Stored in vector order, newest first, which is the order LoadRecentScans expects.
    nlohmann::json ids = nlohmann::json::array();
    for (const RecentScan& entry : _recentScans)
        ids.push_back(entry.scanID);
    Engine::Preferences::SetString(_recentScanSeralizationKey, ids.dump());
    // Moving each entry to the end in turn leaves the objects in the same order as the vector:
    // after first, second and third have each been moved last, they stand first, second, third.
    for (const RecentScan& entry : _recentScans) {
        if (entry.item)
            entry.item->transform().SetAsLastSibling();
    }
}

void ScanLibraryGalleryController::LoadRecentScans() {
    if (!Engine::Preferences::HasKey(_recentScanSeralizationKey))
        return;
    // With exceptions switched off, unreadable text gives a discarded value, which is not an array
    // and so ends in the error below, like a list holding anything but strings. TrackLogin closes
    // its window before passing that error on. An empty array is accepted.
    const nlohmann::json stored =
        nlohmann::json::parse(Engine::Preferences::GetString(_recentScanSeralizationKey), nullptr, false);
    if (!stored.is_array() ||
        !std::all_of(stored.begin(), stored.end(), [](const nlohmann::json& v) { return v.is_string(); }))
        throw std::runtime_error("the stored recent scans are not a list of identifiers");
    _importedRecentScans = stored.get<std::vector<std::string>>();

    // Oldest first, each new entry going to the front. A repeated identifier keeps its newest place, and
    // no more entries are made than the strip holds.
    std::vector<std::string> newestFirst;
    // Identifiers without a live row are skipped before the limit is tested, so they use up no
    // place in the strip.
    for (const std::string& id : _importedRecentScans) {
        const auto row = _scans.find(id);
        if (row == _scans.end() || !row->second)
            continue;
        if (std::find(newestFirst.begin(), newestFirst.end(), id) != newestFirst.end())
            continue;
        if (static_cast<std::int32_t>(newestFirst.size()) == _maxRecentScanSize)
            break;
        newestFirst.push_back(id);
    }
    // Walked backwards because each creation inserts at the front. If `newestFirst` holds scan one
    // and then scan two, two is created first and one then goes ahead of it.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        CreateRecentScanItem(_scans.at(*it));

    if (contentManager)
        contentManager->ToggleRecentScanActivity(!_recentScans.empty());
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    StartRoutine(Tools::ExecuteHelper::ExecuteAtEndOfFrame([self] {
        if (auto* l = self.Get(); l && l->contentManager)
            l->contentManager->ResizeRecentScans(true);
    }));
}

// `scanItem` must be alive, since its identifier is read here; both callers test the row first.
// The entry goes to the front of the vector and of the container alike, which keeps the two orders
// equal. Nothing is stored here: TrackActiveChanged does that once it has trimmed the strip.
ScanLibraryGalleryController::RecentScan ScanLibraryGalleryController::CreateRecentScanItem(
    const Engine::Handle<ScanItem>& scanItem) {
    if (!contentManager || !contentManager->recentScansContent)
        throw std::logic_error("the library page has no recent-scans container");
    Engine::Handle<Engine::SceneObject> object = Engine::Instantiate(
        recentScanItemTemplate, contentManager->recentScansContent->sceneObject().GetHandle());
    Engine::Handle<RecentScanItem> entry =
        object ? object->GetComponent<RecentScanItem>() : Engine::Handle<RecentScanItem>();
    if (!entry)
        throw std::logic_error("the recent-entry template holds no RecentScanItem");
    entry->Initialise(scanItem);
    Engine::Handle<ScanLibraryGalleryController> self = GetHandle<ScanLibraryGalleryController>();
    entry->onRecentScanDeleted.AddListener([self](const Engine::Handle<RecentScanItem>& deleted) {
        if (auto* library = self.Get())
            library->DeleteRecentScan(deleted);
    });
    RecentScan recent{scanItem->id(), entry};
    _recentScans.insert(_recentScans.begin(), recent);
    object->transform().SetAsFirstSibling();
    return recent;
}

void ScanLibraryGalleryController::DeleteRecentScan(const Engine::Handle<RecentScanItem>& recentScanItem) {
    // Matched by the entry object, not by the scan's identifier. An entry no longer in the list
    // returns early, without rewriting the stored list.
    const auto found = std::find_if(_recentScans.begin(), _recentScans.end(),
                                    [&](const RecentScan& r) { return r.item == recentScanItem; });
    if (found == _recentScans.end())
        return;
    _recentScans.erase(found);
    if (contentManager)
        contentManager->ToggleRecentScanActivity(!_recentScans.empty());
    // Runs after the erase, so the saved list no longer names the entry and the next sign-in
    // doesn't bring it back.
    UpdateRecentScan();
}

}  // namespace Tavrisk
