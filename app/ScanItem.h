// ScanItem: one row of the scan library, one cloud scan of the signed-in account. It shows the file name, a
// status line, a thumbnail, a download bar and a delete button, and owns everything that happens to that scan
// on the device: the status rules, the one-at-a-time download (address, transfer with progress, decryption
// and unpacking on a worker, removal of the package), the cancel and its wait, the thumbnail cache, the
// folder test, the request to open the scan and the removal of its local data.
//
// Files of one scan: `Downloads/<id>/` holds the package `Downloads/<id>/<id>` while it downloads and
// everything unpacked afterwards; `Downloads/Thumbnails/<id>` is the thumbnail as downloaded. An identifier
// becomes a folder and file name only when it is one plain path component (IsPlainIdentifier); the library
// gives a scan with any other identifier no row.
//
// Where a download fails after its package file exists, the package is removed (with the folder, when this
// download made it), so a failed download never passes the folder test; a status refresh leaves a row that
// is downloading as it is. The thumbnail cache keeps only bytes that decode as an image.
//
// Main thread only, but for the cancel's wait on a worker, which reads which row downloads through an atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/async/Cancellation.h"
#include "engine/async/Progress.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/EnumHelper.h"
#include "foundation/Events.h"
#include "foundation/PopupMessageWindow.h"
#include "foundation/ProgressBar.h"
#include "service/records/CadroScan.h"
#include "service/records/DateTime.h"

namespace Tavrisk {

struct RecentScanItemData;

class ScanItem : public Engine::Component {
public:
    enum class FileStatus : std::int32_t {
        UPLOADED = 0,
        DELETED = 1,
        DOWNLOADING = 2,
        DOWNLOADED = 3,
        EXPIRED = 4,
        MOVING = 5,
        UPLOADING = 6,
        FAILED = 7,
    };

    // (status, status line as now shown).
    class ScanItemStatusEvent : public Engine::Event<std::pair<FileStatus, std::string>> {};
    class ScanItemEvent : public Engine::Event<Engine::Handle<ScanItem>> {};

    ScanItem();

    // ---- Process-wide ----
    // The row whose download runs; empty when none does (or its object is gone).
    static Engine::Handle<ScanItem> DownloadingItem();
    // Whether `id` can name a folder and a file under the downloads folder: one path component, not empty,
    // without "/", "\" or NUL, not "." or "..", and not the thumbnails folder's name.
    static bool IsPlainIdentifier(std::string_view id);
    // The folder test for `id` (false for an identifier that is not plain): the folder exists, holds at
    // least one file at its top level, and its files (sub-folders included) add up to more than 131 bytes.
    static bool IsDownloaded(std::string_view id);

    // ---- Set in the scene ----
    Engine::Handle<Engine::Text> fileNameDisplay;
    Engine::Handle<Engine::Text> statusDisplay;
    Engine::Handle<ProgressBar> progressBar;
    Engine::Handle<Engine::Image> thumbnailDisplay;
    Engine::Handle<Engine::SceneObject> deleteButton;

    // ---- Events ----
    ScanItemStatusEvent onStatusChanged;
    SpriteEvent onThumbnailChanged;
    ScanItemEvent onScanDeleted;
    // (identifier, path of the file to open).
    StringPairEvent onLoadRequest;

    const std::string& id() const { return id_; }
    FileStatus status() const { return status_; }

    // ---- Operations ----
    // Takes over the record and starts the first status refresh.
    void Initialise(const CadroScan& serialisedData);
    // The row's tap: download, ask to cancel, or open, as the status allows.
    Engine::Task<void> SelectItem();
    // Sets the status from the folder, `newServerStatus` or the service; removes the row for a removing
    // status. Leaves a downloading row alone.
    Engine::Task<void> RefreshStatus(std::optional<std::string> newServerStatus);
    void SetStatus(FileStatus newStatus);
    // The folder test for `otherID`, or for this row's folder when none.
    bool VerifyScanDownloaded(const std::optional<std::string>& otherID = std::nullopt) const;
    // The whole download with its clean-up.
    Engine::Task<void> DownloadScan();
    // Address, transfer, unpacking, removal of the package.
    Engine::Task<void> AttemptDownload(std::shared_ptr<Engine::IProgress<float>> progress,
                                       Engine::CancellationToken cancellationToken);
    // A percentage from the transfer.
    void OnDownloadProgress(float progress);
    // Asks, then cancels. The question closes when the download ends before it is answered.
    void RequestDownloadCancel();
    // Cancels, waits for the download to end, deletes the local data, shows the row as available.
    Engine::Task<void> ExecuteDownloadCancel();
    // Shows the cached thumbnail, or the one at `url` (kept in the cache when it is an image).
    Engine::Task<void> LoadThumbnail(std::optional<std::string> url);
    // Asks the library to open the scan, or removes a scan that fails the folder test.
    void LoadScan();
    // Asks, then deletes the local data.
    void DeleteItem();
    // Removes the row and its local data; with `notify`, raises onScanDeleted first.
    void ExecuteDelete(bool notify);
    void DeleteScanData();
    RecentScanItemData GetScanRecentData() const;

private:
    static bool IsRemoving(FileStatus status);
    static void SetDownloading(ScanItem* item);

    static Engine::Handle<ScanItem>& downloadingItem_();
    static std::atomic<const ScanItem*> downloadingRaw_;

    std::string id_;
    FileStatus status_ = FileStatus::UPLOADED;
    bool _destroyed = false;
    std::optional<std::string> _serverStatus;
    std::filesystem::path _destinationDirectory;
    std::filesystem::path _destinationFile;
    std::optional<std::filesystem::path> _thumbnailPath;
    std::string _formattedBytes;
    DateTime _expiryDateTime;
    Engine::CancellationTokenSource _downloadCancellationSource;
    // The open cancel question, if any.
    Engine::Handle<PopupMessageWindow> cancelQuestion_;
    const std::map<std::string, FileStatus, std::less<>> apiStatusMap;
};

// What a recent-scans entry copies from its row when it is made.
struct RecentScanItemData {
    std::string fileName;
    std::string statusText;
    ScanItem::FileStatus status = ScanItem::FileStatus::UPLOADED;
};

constexpr EnumHelper::Member<ScanItem::FileStatus> kScanItemFileStatusTexts[] = {
    {ScanItem::FileStatus::UPLOADED, "UPLOADED", "Available"},
    {ScanItem::FileStatus::DELETED, "DELETED", "Deleted"},
    {ScanItem::FileStatus::DOWNLOADING, "DOWNLOADING", "Cancel Download"},
    {ScanItem::FileStatus::DOWNLOADED, "DOWNLOADED", "Downloaded"},
    {ScanItem::FileStatus::EXPIRED, "EXPIRED", "Expired"},
    {ScanItem::FileStatus::MOVING, "MOVING", "Moving"},
    {ScanItem::FileStatus::UPLOADING, "UPLOADING", "Uploading"},
    {ScanItem::FileStatus::FAILED, "FAILED", "Failed"},
};

constexpr std::span<const EnumHelper::Member<ScanItem::FileStatus>> EnumMembers(ScanItem::FileStatus) {
    return kScanItemFileStatusTexts;
}

}  // namespace Tavrisk
