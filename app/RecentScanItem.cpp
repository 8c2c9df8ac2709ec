/*
 * Mirrors a ScanItem elsewhere on the screen. Initialise copies a snapshot of the row and then
 * subscribes to its events, and a Track method applies each change to the entry's own widgets.
 * Taps go the other way: SelectItem picks an action from the mirrored status and calls the row,
 * whose events bring the result back. Initialise expects to run once per entry, since
 * StopListening removes just the tokens last stored.
 */
#include "app/RecentScanItem.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Tavrisk {

void RecentScanItem::Initialise(Engine::Handle<ScanItem> scanItem) {
    _linkedScanItem = scanItem;
    const Data data = scanItem->GetScanRecentData();
    if (fileNameDisplay)
        fileNameDisplay->SetText(data.fileName);
    // The snapshot takes the same path as later events, so the delete button and the bar are right
    // before the first change arrives.
    TrackStatusChanged({data.status, data.statusText});
    // The listeners hold a handle instead of a bare pointer, so a call that comes after the entry
    // has gone finds null and does nothing.
    Engine::Handle<RecentScanItem> self = GetHandle<RecentScanItem>();
    thumbnailListener_ =
        scanItem->onThumbnailChanged.AddListener([self](const std::shared_ptr<Engine::Sprite>& s) {
            if (RecentScanItem* entry = self.Get())
                entry->TrackThumbnailChanged(s);
        });
    if (scanItem->progressBar) {
        progressListener_ = scanItem->progressBar->onValueChanged().AddListener([self](float value) {
            if (RecentScanItem* entry = self.Get())
                entry->TrackDownloadProgress(value);
        });
        textListener_ = scanItem->progressBar->onTextChanged.AddListener([self](const std::string& text) {
            if (RecentScanItem* entry = self.Get())
                entry->TrackProgressTextChanged(text);
        });
    }
    statusListener_ = scanItem->onStatusChanged.AddListener(
        [self](const std::pair<ScanItem::FileStatus, std::string>& info) {
            if (RecentScanItem* entry = self.Get())
                entry->TrackStatusChanged(info);
        });
    deletedListener_ = scanItem->onScanDeleted.AddListener([self](const Engine::Handle<ScanItem>& row) {
        if (RecentScanItem* entry = self.Get())
            entry->TrackScanItemDeleted(row);
    });
}

void RecentScanItem::StopListening() {
    // A row that is gone took its events with it, so there is nothing left to remove.
    ScanItem* row = _linkedScanItem.Get();
    if (!row)
        return;
    row->onThumbnailChanged.RemoveListener(thumbnailListener_);
    if (row->progressBar) {
        row->progressBar->onValueChanged().RemoveListener(progressListener_);
        row->progressBar->onTextChanged.RemoveListener(textListener_);
    }
    row->onStatusChanged.RemoveListener(statusListener_);
    row->onScanDeleted.RemoveListener(deletedListener_);
}

void RecentScanItem::OnDestroy() {
    StopListening();
}

Engine::Task<void> RecentScanItem::SelectItem() {
    // A status without a case here, such as EXPIRED or FAILED, makes the tap do nothing.
    switch (status_) {
        case ScanItem::FileStatus::UPLOADED:
            co_await HijackScanDownload();
            break;
        case ScanItem::FileStatus::DOWNLOADING:
            HijackCancelDownload();
            break;
        case ScanItem::FileStatus::DOWNLOADED:
            HijackScanLoad();
            break;
        default:
            break;
    }
}

Engine::Task<void> RecentScanItem::HijackScanDownload() {
    if (ScanItem* row = _linkedScanItem.Get())
        co_await row->DownloadScan();
}

void RecentScanItem::HijackCancelDownload() {
    if (ScanItem* row = _linkedScanItem.Get())
        row->RequestDownloadCancel();
}

void RecentScanItem::HijackScanLoad() {
    if (ScanItem* row = _linkedScanItem.Get())
        row->LoadScan();
}

void RecentScanItem::HijackDeleteItem() {
    if (ScanItem* row = _linkedScanItem.Get())
        row->DeleteItem();
}

void RecentScanItem::DeleteItem() {
    // Taken before the destruction is requested, so listeners receive a handle to an entry that
    // still exists until the frame ends.
    Engine::Handle<RecentScanItem> self = GetHandle<RecentScanItem>();
    sceneObject().scene().Destroy(sceneObject().GetHandle());
    onRecentScanDeleted.Invoke(self);
}

void RecentScanItem::TrackStatusChanged(const std::pair<ScanItem::FileStatus, std::string>& statusInfo) {
    status_ = statusInfo.first;
    if (statusDisplay)
        statusDisplay->SetText(statusInfo.second);
    if (deleteButton)
        deleteButton->SetActive(status_ == ScanItem::FileStatus::DOWNLOADED);
    if (progressBar)
        progressBar->sceneObject().SetActive(status_ == ScanItem::FileStatus::DOWNLOADING);
}

void RecentScanItem::TrackThumbnailChanged(const std::shared_ptr<Engine::Sprite>& newThumbnail) {
    if (thumbnailDisplay)
        thumbnailDisplay->SetSprite(newThumbnail);
}

void RecentScanItem::TrackDownloadProgress(float progress) {
    // The value event carries no text, so an empty one is passed; the wording arrives separately
    // through TrackProgressTextChanged.
    if (progressBar)
        progressBar->UpdateProgess(progress, "");
}

void RecentScanItem::TrackProgressTextChanged(const std::string& newText) {
    if (progressBar)
        progressBar->UpdateText(newText);
}

void RecentScanItem::TrackScanItemDeleted(const Engine::Handle<ScanItem>&) {
    DeleteItem();
}

}  // namespace Tavrisk
