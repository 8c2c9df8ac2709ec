// ScanLibraryGalleryController: runs the library page (main page 1). At sign-in it empties the library,
// shows the library page, lists the account's scans and then refreshes the list every 60 seconds of frame
// time while the library page is shown and the app is not paused. It keeps one ScanItem row per listed "vxl"
// scan (newest first at the first refresh; later arrivals below), opens a downloaded scan in the viewer
// through VolumeFileLoader::OpenScan behind a progress window, switches to the viewer page when the load
// succeeds, cancels a running download and removes the rows at logout, and keeps the recent-scans strip
// (at most 4 entries, newest first, stored under "RecentScans" as a JSON array of identifiers).
//
// A scan whose identifier cannot name a folder (ScanItem::IsPlainIdentifier) gets no row and a log line.
// The thumbnails answer is read no further than it reaches, and two refreshes in flight add one row per
// identifier. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/RecentScanItem.h"
#include "app/ScanItem.h"
#include "app/ScanLibraryUIManager.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "foundation/ProgressBar.h"
#include "service/records/CadroScan.h"

namespace Tavrisk {

class VolumeFileLoader;

class ScanLibraryGalleryController : public Engine::Component {
public:
    struct RecentScan {
        std::string scanID;
        Engine::Handle<RecentScanItem> item;
    };

    ScanLibraryGalleryController();

    // ---- Set in the scene ----
    // Builds a row object holding a ScanItem.
    Engine::Prefab scanItemTemplate;
    // Builds an entry object holding a RecentScanItem.
    Engine::Prefab recentScanItemTemplate;
    Engine::Handle<VolumeFileLoader> volumeFileLoader;
    Engine::Handle<ScanLibraryUIManager> contentManager;
    Engine::Handle<Engine::SceneObject> noScanDisplay;

    // ---- What the page shows (read by tests and the demo) ----
    const std::map<std::string, Engine::Handle<ScanItem>>& scans() const { return _scans; }
    const std::vector<RecentScan>& recentScans() const { return _recentScans; }
    // The rows in their order on the page.
    std::vector<Engine::Handle<ScanItem>> RowsInOrder() const;
    // Whether a refresh loop runs.
    bool IsRefreshLoopRunning() const { return static_cast<bool>(refreshLoop_); }

    // ---- Steps ----
    void OnStart() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;
    void OnRectSizeChanged() override;

    static constexpr std::int32_t _maxRecentScanSize = 4;
    static constexpr double kRefreshPeriod = 60.0;

private:
    bool CanRefresh() const;

    // ---- Signals ----
    Engine::Task<void> TrackLogin();
    Engine::Task<void> TrackMainPageChanged(std::int32_t newPageIndex);
    void TrackScanLoaded(bool success);
    void TrackScanLoadingProgress(float progress);
    Engine::Task<void> TrackLogout();
    void TrackActiveChanged(bool newScanLoaded);

    // ---- Library ----
    void ClearScans();
    Engine::Task<void> InitialiseRefreshCycle();
    Engine::Task<void> RefreshScanData();
    Engine::Routine RefreshLoop();
    Engine::Handle<ScanItem> CreateScanItem(const CadroScan& scanData,
                                            std::optional<std::string> thumbnailUrl);
    void LoadScan(const std::pair<std::string, std::string>& scanLoadData);
    void DestroyProgessPopup();
    void DeleteScan(const Engine::Handle<ScanItem>& scanItem);

    // ---- Recent scans ----
    void UpdateRecentScan();
    void LoadRecentScans();
    RecentScan CreateRecentScanItem(const Engine::Handle<ScanItem>& scanItem);
    void DeleteRecentScan(const Engine::Handle<RecentScanItem>& recentScanItem);

    std::map<std::string, Engine::Handle<ScanItem>> _scans;
    std::vector<RecentScan> _recentScans;
    bool _paused = false;
    Engine::Handle<ProgressBar> _progressBar;
    std::optional<std::string> _idBeingLoaded;
    const std::string _recentScanSeralizationKey;
    std::vector<std::string> _importedRecentScans;

    Engine::RoutineHandle refreshLoop_;
    // Counts logouts, so that a refresh asked for before one drops its answer instead of listing the
    // signed-out account's scans again.
    std::uint64_t logouts_ = 0;
    // Listener tokens, in the order they were added.
    Engine::ListenerToken loggedInListener_, pageListener_, loadedListener_, progressListener_,
        logoutListener_, activeListener_;
};

}  // namespace Tavrisk
