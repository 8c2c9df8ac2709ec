// RecentScanItem: one entry of the recent-scans strip, a mirror of a library row (ScanItem). It shows the
// row's file name, status line, thumbnail and download bar, and forwards its taps to the row.
//
// The listeners it puts on its row go with the entry's destruction step. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/ScanItem.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/ProgressBar.h"

namespace Tavrisk {

class RecentScanItem : public Engine::Component {
public:
    using Data = RecentScanItemData;
    class RecentScanItemEvent : public Engine::Event<Engine::Handle<RecentScanItem>> {};

    // ---- Set in the scene ----
    Engine::Handle<Engine::Text> fileNameDisplay;
    Engine::Handle<Engine::Text> statusDisplay;
    Engine::Handle<ProgressBar> progressBar;
    Engine::Handle<Engine::Image> thumbnailDisplay;
    Engine::Handle<Engine::SceneObject> deleteButton;

    // Raised with the entry when it deletes itself.
    RecentScanItemEvent onRecentScanDeleted;

    ScanItem::FileStatus status() const { return status_; }
    const Engine::Handle<ScanItem>& linkedScanItem() const { return _linkedScanItem; }

    // Links the row, copies its data and listens to it.
    void Initialise(Engine::Handle<ScanItem> scanItem);
    // The entry's tap, by the mirrored status.
    Engine::Task<void> SelectItem();
    // The entry's delete button: the row's delete question.
    void HijackDeleteItem();
    // Destroys the entry object (at the end of the frame), then raises onRecentScanDeleted.
    void DeleteItem();

    void OnDestroy() override;

private:
    Engine::Task<void> HijackScanDownload();
    void HijackCancelDownload();
    void HijackScanLoad();
    void TrackStatusChanged(const std::pair<ScanItem::FileStatus, std::string>& statusInfo);
    void TrackThumbnailChanged(const std::shared_ptr<Engine::Sprite>& newThumbnail);
    void TrackDownloadProgress(float progress);
    void TrackProgressTextChanged(const std::string& newText);
    void TrackScanItemDeleted(const Engine::Handle<ScanItem>& deletedScanItem);
    void StopListening();

    ScanItem::FileStatus status_ = ScanItem::FileStatus::UPLOADED;
    Engine::Handle<ScanItem> _linkedScanItem;
    // On the row: thumbnail, bar value, bar text, status, deletion.
    Engine::ListenerToken thumbnailListener_, progressListener_, textListener_, statusListener_,
        deletedListener_;
};

}  // namespace Tavrisk
