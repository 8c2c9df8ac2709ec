/*
 * Runs a library row through its life: Initialise fills it from a service record, RefreshStatus
 * asks the disk before the service, and taps lead to a download, a cancel question or opening the
 * scan. One download runs at a time in the process, marked by a handle and by an atomic pointer
 * that a pool thread can watch. The scan's folder is the proof of a download, so failed and
 * cancelled downloads clean up there. Code that suspends keeps a handle and looks the row up
 * again, because the row can be destroyed meanwhile.
 */
#include "app/ScanItem.h"

#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/async/ThreadPool.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpError.h"
#include "foundation/ApiMessages.h"
#include "foundation/BrenmoorMath.h"
#include "foundation/ByteConverter.h"
#include "foundation/DateHelper.h"
#include "foundation/GlobalSettings.h"
#include "foundation/NetworkUtilities.h"
#include "foundation/PopupMessage.h"
#include "foundation/ScanLibraryMessages.h"
#include "foundation/StorageHelper.h"
#include "foundation/ThreadHelper.h"
#include "foundation/WebMessages.h"
#include "service/access/UserCadroController.h"
#include "service/core/ApiEncryption.h"
#include "service/core/ApiException.h"
#include "service/core/Compression.h"
#include "service/core/HttpClientProgressExtensions.h"
#include "service/core/StorageConversion.h"
#include "service/records/CadroScanStatus.h"

namespace Tavrisk {
namespace {

namespace fs = std::filesystem;
using Messages::ScanLibraryMessages;
using Messages::WebMessages;

// More than this many bytes in a scan's folder count as a download.
constexpr std::int64_t kDownloadedAbove = 131;
constexpr auto kCancelPoll = std::chrono::milliseconds(100);
// The device has no room for the scan, or a file of it cannot be written there.
constexpr const char* kNoRoomForScan =
    "The scan could not be saved on your device, please check its free space and try again.";

// An empty string counts as blank too, because find_first_not_of gives npos for it.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || text->find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

std::string UploadedText() {
    return EnumHelper::ToEnumString(Api::CadroScanStatus::UPLOADED);
}

// A DateTime as a time point of its own ticks, so that two of them subtract as they stand.
auto AsTimePoint(const DateTime& t) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, DateTime::TicksPerSecond>>;
    // The ticks are not shifted to the epoch of sys_time, so use the results for differences, not
    // as calendar dates.
    return std::chrono::sys_time<Ticks>(Ticks(t.Ticks()));
}

Engine::Handle<PopupMessageWindow> ShowMessage(const std::string& body) {
    if (Engine::Handle<PopupMessage> popups = PopupMessage::Message())
        return popups->CreateMessage(body, "Close", true);
    return {};
}

// An empty result means that no question could be asked. Both callers then stop, so neither a
// cancel nor a delete happens without an answer.
Engine::Handle<PopupMessageWindow> AskQuestion(const std::string& body) {
    if (Engine::Handle<PopupMessage> popups = PopupMessage::Message())
        return popups->CreateMessageResponse(body, "No", "Yes", false);
    return {};
}

// The regular files at the top of `folder`, in the order the file system lists them.
std::vector<fs::path> TopLevelFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // An error ends the loop instead of throwing, so an unreadable folder gives an empty or
    // shorter list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind))
            files.push_back(it->path());
    }
    return files;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw fs::filesystem_error("cannot read the thumbnail", file,
                                   std::make_error_code(std::errc::io_error));
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tells the user why a download failed, with the message that fits: the service's side (a broken or refused
// transfer, an error answer), the package's (it does not decrypt or unpack), or the device's (no room, a
// file that cannot be written). A cancel and an offline call (whose window the call wrapper showed) say
// nothing. Returns the failure when it is none of these, to be passed on.
std::exception_ptr TellDownloadFailure(std::exception_ptr failure) {
    const auto serverError = [] {
        ShowMessage(Messages::ApiMessages::Bodies.at(Messages::ApiMessages::Headers::GENERIC_API_ERROR));
    };
    const auto logged = [](const char* what, const std::exception& e) {
        Engine::Log::Write(std::string("Download failed (") + what + "): " + e.what());
    };
    // The stored exception is thrown again so that the catch clauses can sort it by type.
    // ArchiveTooLarge is tested before ArchiveError, so that a lack of room gets its own message
    // instead of the one for an invalid package.
    try {
        std::rethrow_exception(failure);
    } catch (const Engine::OperationCanceledException&) {
    } catch (const Engine::Http::HttpError& e) {
        if (e.kind() == Engine::Http::HttpErrorKind::Timeout) {
            ShowMessage(WebMessages::Bodies.at(WebMessages::Headers::CONNECTION_TIMEOUT));
        } else if (e.kind() != Engine::Http::HttpErrorKind::Cancelled) {
            logged("transfer", e);
            serverError();
        }
    } catch (const ApiException<>& e) {
        // Code 0 is the offline case described above, so it adds no second window.
        if (e.ErrorCode() != 0) {
            // Its text carries the answer's body: the status alone goes to the log.
            Engine::Log::Write("Download failed (service): status " + std::to_string(e.ErrorCode()));
            serverError();
        }
    } catch (const Api::ArchiveTooLarge& e) {
        logged("no room to unpack", e);
        ShowMessage(kNoRoomForScan);
    } catch (const Api::ArchiveError& e) {
        logged("package", e);
        ShowMessage(ScanLibraryMessages::Bodies.at(ScanLibraryMessages::Headers::INVALID_SCAN));
    } catch (const Api::DecryptionError& e) {
        logged("package", e);
        ShowMessage(ScanLibraryMessages::Bodies.at(ScanLibraryMessages::Headers::INVALID_SCAN));
    } catch (const std::invalid_argument& e) {
        // A key or IV that is not Base64 of the right length: the package cannot be opened.
        logged("package", e);
        ShowMessage(ScanLibraryMessages::Bodies.at(ScanLibraryMessages::Headers::INVALID_SCAN));
    } catch (const std::ios_base::failure& e) {
        // The package could not be written (a full disk, most often).
        logged("writing", e);
        ShowMessage(kNoRoomForScan);
    } catch (const fs::filesystem_error& e) {
        logged("writing", e);
        ShowMessage(kNoRoomForScan);
    } catch (...) {
        serverError();
        // An unexpected failure is shown and also handed back, so DownloadScan can rethrow it
        // after its clean-up. The handled kinds end in the null pointer below.
        return std::current_exception();
    }
    return {};
}

}  // namespace

// ---- Process-wide ----

std::atomic<const ScanItem*> ScanItem::downloadingRaw_{nullptr};

// The handle is created on first use, and the same step registers a reset. The reset goes through
// SetDownloading so that the atomic pointer is cleared along with the handle.
Engine::Handle<ScanItem>& ScanItem::downloadingItem_() {
    static Engine::Handle<ScanItem>* const item = [] {
        static Engine::Handle<ScanItem> value;
        Engine::StaticState::Register([] { SetDownloading(nullptr); });
        return &value;
    }();
    return *item;
}

Engine::Handle<ScanItem> ScanItem::DownloadingItem() {
    return downloadingItem_();
}

// Changes both markers together. The handle turns empty by itself when its row dies, but the raw
// pointer keeps its value until it is cleared here, so it serves for comparing addresses and must
// not be dereferenced. The release store pairs with the acquire loads of the readers.
void ScanItem::SetDownloading(ScanItem* item) {
    downloadingItem_() = item ? item->GetHandle<ScanItem>() : Engine::Handle<ScanItem>();
    downloadingRaw_.store(item, std::memory_order_release);
}

// An id becomes a single folder name under the download storage. An empty id or "." would name the
// storage itself and ".." its parent, so they are refused along with ids that contain a separator.
bool ScanItem::IsPlainIdentifier(std::string_view id) {
    if (id.empty() || id == "." || id == "..")
        return false;
    // The length of 3 is given because the set includes a zero byte, at which a plain C string
    // would end.
    if (id.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return false;
    // The thumbnail folder's name is reserved, so that folder cannot be taken for a scan.
    return fs::path(std::string(id)) !=
           Settings::GlobalSettings::ThumbnailDownloadStorageLocation().filename();
}

// Every test has to pass: a plain id, an existing folder, at least one regular file at its top,
// and more than 131 bytes in total, so exactly 131 fails. LoadScan relies on the file test when it
// takes the first file.
bool ScanItem::IsDownloaded(std::string_view id) {
    if (!IsPlainIdentifier(id))
        return false;
    const fs::path folder = Settings::GlobalSettings::DownloadStorageLocation() / std::string(id);
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return false;
    if (TopLevelFiles(folder).empty())
        return false;
    try {
        return Tools::StorageHelper::GetDirectorySize(folder) > kDownloadedAbove;
    } catch (const fs::filesystem_error&) {
        // A folder that cannot be measured counts as not downloaded, so callers get an answer
        // instead of an exception.
        return false;
    }
}

// ---- The row ----

ScanItem::ScanItem()
    : apiStatusMap{
          {"UPLOADED", FileStatus::UPLOADED},   {"EXPIRED", FileStatus::EXPIRED},
          {"MOVING", FileStatus::MOVING},       {"DELETED", FileStatus::DELETED},
          {"UPLOADING", FileStatus::UPLOADING}, {"FAILED", FileStatus::FAILED},
      } {
}

void ScanItem::Initialise(const CadroScan& serialisedData) {
    if (fileNameDisplay)
        fileNameDisplay->SetText(serialisedData.FileName.value_or(""));
    id_ = serialisedData.Id.value_or("");
    _formattedBytes = Api::StorageConversion::FormatBytes(static_cast<double>(serialisedData.Size), false);
    _destinationDirectory = Settings::GlobalSettings::DownloadStorageLocation() / id_;
    // The package lies inside the scan's own folder under the same name: the id "a1" gives the
    // file a1/a1.
    _destinationFile = _destinationDirectory / id_;
    _expiryDateTime = serialisedData.Expires;
    _serverStatus = serialisedData.Status;
    // Comes last because it tests id_ on the disk, and SetStatus reads the expiry time. A record
    // with a blank status makes it ask the service.
    RefreshStatus(_serverStatus);
}

Engine::Task<void> ScanItem::SelectItem() {
    switch (status_) {
        case FileStatus::UPLOADED:
            co_await DownloadScan();
            break;
        case FileStatus::DOWNLOADING:
            RequestDownloadCancel();
            break;
        case FileStatus::DOWNLOADED:
            LoadScan();
            break;
        default:
            break;
    }
}

// RefreshStatus removes the row for these statuses. Files on the device take precedence there: a
// scan that the service calls EXPIRED but that is already downloaded becomes DOWNLOADED and stays.
bool ScanItem::IsRemoving(FileStatus status) {
    return status == FileStatus::DELETED || status == FileStatus::EXPIRED || status == FileStatus::MOVING ||
           status == FileStatus::UPLOADING || status == FileStatus::FAILED;
}

Engine::Task<void> ScanItem::RefreshStatus(std::optional<std::string> newServerStatus) {
    // The growing package would pass the folder test; the download's own clean-up decides the status.
    if (status_ == FileStatus::DOWNLOADING)
        co_return;
    Engine::Handle<ScanItem> self = GetHandle<ScanItem>();
    if (VerifyScanDownloaded()) {
        SetStatus(FileStatus::DOWNLOADED);
    } else if (!IsBlank(newServerStatus)) {
        // A status name outside the map throws std::out_of_range, the same type as the explicit
        // throw for the service's answer below.
        SetStatus(apiStatusMap.at(*newServerStatus));
    } else {
        const std::string id = id_;
        auto answer = co_await UserCadroController::UserScanInfoAsync(id);
        // During the wait the row may have died or a download may have begun, and either makes the
        // answer stale. The handle is tested first, because status_ cannot be read from a dead
        // row.
        if (!self || status_ == FileStatus::DOWNLOADING)
            co_return;
        const auto& scan = answer.Result() ? answer.Result()->CadroScan : nullptr;
        const std::optional<std::string> status = scan ? scan->Status : std::nullopt;
        // A missing record, a missing status and an unknown name all end as the same failure.
        const auto mapped = status ? apiStatusMap.find(*status) : apiStatusMap.end();
        if (mapped == apiStatusMap.end())
            throw std::out_of_range("the service gave a scan status the library does not know");
        _serverStatus = status;
        SetStatus(mapped->second);
    }
    // SetStatus has called listeners by now, so the handle is tested again before the row is
    // touched.
    if (self && IsRemoving(status_))
        ExecuteDelete(true);
}

void ScanItem::SetStatus(FileStatus newStatus) {
    // Stored before the listeners run, so one that reads the row's status back sees the new value.
    status_ = newStatus;
    if (deleteButton)
        deleteButton->SetActive(newStatus == FileStatus::DOWNLOADED);
    const std::optional<std::string> remaining = Tools::DateHelper::ConvertSeconds(
        Tools::DateHelper::GetDateDifference(AsTimePoint(DateTime::Now()), AsTimePoint(_expiryDateTime)));
    std::string line = EnumHelper::ToEnumString(newStatus);
    // Only an uploaded scan shows its remaining time; with a blank remaining text the status name
    // stays.
    if (newStatus == FileStatus::UPLOADED && !IsBlank(remaining))
        line = "Expires in " + *remaining;
    if (statusDisplay)
        statusDisplay->SetText(line);
    // Listeners get the text as the display holds it, or the line itself when the row has no
    // display.
    onStatusChanged.Invoke({status_, statusDisplay ? statusDisplay->text() : line});
}

bool ScanItem::VerifyScanDownloaded(const std::optional<std::string>& otherID) const {
    return IsDownloaded(otherID ? *otherID : id_);
}

// ---- Download ----

Engine::Task<void> ScanItem::DownloadScan() {
    // Nothing suspends between this test and SetDownloading below, so a second tap on the same
    // thread finds the marker already set.
    if (DownloadingItem()) {
        ShowMessage(ScanLibraryMessages::Bodies.at(ScanLibraryMessages::Headers::ALREADY_DOWNLOADING));
        co_return;
    }
    Engine::Handle<ScanItem> self = GetHandle<ScanItem>();
    // Kept for comparing addresses after the wait, when the row may no longer exist; it is not
    // dereferenced.
    const ScanItem* me = this;
    SetDownloading(this);
    SetStatus(FileStatus::DOWNLOADING);
    if (progressBar)
        progressBar->SetValue(0.0f);
    auto progress = std::make_shared<Engine::Progress<float>>();
    const int handler = progress->AddHandler([self](const float& value) {
        if (ScanItem* row = self.Get())
            row->OnDownloadProgress(value);
    });
    if (progressBar)
        progressBar->StartProgress(0.0f, "0% - " + _formattedBytes);
    // Renewed for each download, since a token cancelled earlier would stop this one at once.
    const Engine::CancellationToken token =
        Tools::ThreadHelper::RefreshCancellationToken(_downloadCancellationSource);

    std::exception_ptr passOn;
    try {
        co_await AttemptDownload(progress, token);
    } catch (...) {
        passOn = TellDownloadFailure(std::current_exception());
    }

    if (ScanItem* row = self.Get()) {
        // The disk decides, not the presence of an exception. AttemptDownload has already cleaned
        // up after a failure, so a first download that failed falls back to UPLOADED.
        row->SetStatus(row->VerifyScanDownloaded() ? FileStatus::DOWNLOADED : FileStatus::UPLOADED);
        if (row->progressBar)
            row->progressBar->SetValue(1.0f);
    }
    progress->RemoveHandler(handler);
    if (ScanItem* row = self.Get()) {
        if (row->progressBar)
            row->progressBar->FinishProgress(false);
    }
    // Released only after the files have been settled and the status set, because
    // ExecuteDownloadCancel waits for this before it deletes anything. The comparison leaves the
    // marker alone if it names another row by now.
    if (downloadingRaw_.load(std::memory_order_acquire) == me)
        SetDownloading(nullptr);
    // A question about a download that has ended would cancel nothing: it goes with the download.
    if (ScanItem* row = self.Get(); row && row->cancelQuestion_) {
        row->cancelQuestion_->Close();
        row->cancelQuestion_ = {};
    }
    if (passOn)
        std::rethrow_exception(passOn);
}

Engine::Task<void> ScanItem::AttemptDownload(std::shared_ptr<Engine::IProgress<float>> progress,
                                             Engine::CancellationToken cancellationToken) {
    // Copied before the first suspension, because the row can be destroyed during the transfer;
    // nothing after this point reads its members.
    const std::string id = id_;
    const fs::path folder = _destinationDirectory;
    const fs::path package = _destinationFile;
    auto link = co_await UserCadroController::DownloadScanLinkAsync(id);
    const auto& answer = link.Result();
    const std::string url = answer && answer->Url ? *answer->Url : std::string();
    const std::string key = answer && answer->DecryptionKey ? answer->DecryptionKey->Key.value_or("") : "";
    const std::string iv = answer && answer->DecryptionKey ? answer->DecryptionKey->Iv.value_or("") : "";

    Engine::Http::HttpClient client;
    std::error_code error;
    // Remembered for the failure path: a folder made by this attempt is removed whole, while one
    // that was there before loses just the package.
    const bool madeFolder = !fs::exists(folder, error);
    fs::create_directories(folder);

    std::exception_ptr failure;
    try {
        {
            // Truncating drops bytes left by an earlier attempt. The inner block ends the stream's
            // life before the package is unpacked and removed.
            std::ofstream file(package, std::ios::binary | std::ios::trunc);
            co_await HttpClientProgressExtensions::DownloadDataAsync(client, url, file, progress,
                                                                     cancellationToken);
            // The last bytes reach the disk only here; a full disk must not pass for a whole package.
            file.close();
            if (file.fail())
                throw std::ios_base::failure("The package could not be written.");
        }
        // Captures copies, because it runs on a pool thread and must not touch the row there.
        auto unpack = [package, key, iv, folder] {
            Api::Compression::DecryptDecompressFolder(package, key, iv, folder);
        };
        co_await Engine::ThreadPool::Run(std::move(unpack));
        // The package must not stay among the unpacked files: IsDownloaded would count its bytes,
        // and LoadScan could pick it as the file to open.
        fs::remove(package);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A partial package (or half an unpacking) must not pass the folder test.
        if (madeFolder)
            fs::remove_all(folder, error);
        else
            fs::remove(package, error);
        // Errors of the clean-up are dropped, so the first failure is the one that DownloadScan
        // reports.
        std::rethrow_exception(failure);
    }
}

void ScanItem::OnDownloadProgress(float progress) {
    if (!progressBar)
        return;
    // Progress arrives in percent, while the bar takes 0 to 1. The negated comparison also sends a
    // NaN into this branch, because a NaN compares false with every number.
    if (!(progress < 100.0f)) {
        progressBar->UpdateProgess(1.0f, "100% - Extracting files");
        return;
    }
    // A progress of 42 sets the bar to 0.42.
    progressBar->UpdateProgess(progress / 100.0f,
                               std::to_string(BrenmoorMath::Round(progress)) + "% - " + _formattedBytes);
}

// ---- Cancel ----

void ScanItem::RequestDownloadCancel() {
    Engine::Handle<PopupMessageWindow> question =
        AskQuestion(ScanLibraryMessages::Bodies.at(ScanLibraryMessages::Headers::CANCEL_DOWNLOAD));
    if (!question)
        return;
    // Kept so that DownloadScan can close the question if the download ends before the user
    // answers.
    cancelQuestion_ = question;
    Engine::Handle<ScanItem> self = GetHandle<ScanItem>();
    question->onAccept.AddListener([self] {
        ScanItem* row = self.Get();
        // Only a download that still runs is cancelled; a finished scan is never deleted from here.
        if (!row || row->status_ != FileStatus::DOWNLOADING)
            return;
        // The question has been answered, so DownloadScan must not close it again.
        row->cancelQuestion_ = {};
        Engine::Handle<LoadingPopupScreen> loading;
        if (Engine::Handle<PopupMessage> popups = PopupMessage::Message())
            loading = popups->CreateLoadingMessage(
                EnumHelper::ToEnumString(ScanLibraryMessages::Headers::CANCELLING_DOWNLOAD));
        // The lambda captures nothing and takes its handles as parameters. A coroutine's captures
        // stay in the lambda object, which is gone once this listener returns, while its
        // parameters are kept in the coroutine's own frame across suspensions.
        auto cancel = [](Engine::Handle<ScanItem> item,
                         Engine::Handle<LoadingPopupScreen> window) -> Engine::Task<void> {
            std::exception_ptr failure;
            try {
                if (ScanItem* target = item.Get())
                    co_await target->ExecuteDownloadCancel();
            } catch (...) {
                failure = std::current_exception();
            }
            // The failure is held back until here so that the loading window closes whether or not
            // the cancel succeeded.
            if (window)
                window->Finish();
            if (failure)
                std::rethrow_exception(failure);
        };
        cancel(self, loading);
    });
}

Engine::Task<void> ScanItem::ExecuteDownloadCancel() {
    Engine::Handle<ScanItem> self = GetHandle<ScanItem>();
    const fs::path folder = _destinationDirectory;
    // This only requests the cancel; the download is over when DownloadScan releases the marker,
    // which the wait below looks for.
    _downloadCancellationSource.Cancel();
    const ScanItem* me = this;
    // Polls on a pool thread, because a wait on the calling thread could block the very thread on
    // which DownloadScan has to resume. It compares the address alone, so it works even if the row
    // dies meanwhile.
    auto wait = [me] {
        while (downloadingRaw_.load(std::memory_order_acquire) == me)
            std::this_thread::sleep_for(kCancelPoll);
    };
    co_await Engine::ThreadPool::Run(std::move(wait));
    if (ScanItem* row = self.Get()) {
        // Deleting starts only after the wait, when the download no longer writes into the folder.
        row->DeleteScanData();
        row->SetStatus(FileStatus::UPLOADED);
    } else {
        std::error_code error;
        // The row is gone, so the path copied at the start is used to clear its files.
        fs::remove_all(folder, error);
    }
}

// ---- Thumbnail ----

Engine::Task<void> ScanItem::LoadThumbnail(std::optional<std::string> url) {
    // ExecuteDelete sets this flag while the object still exists, which keeps a row on its way out
    // from starting another load.
    if (_destroyed)
        co_return;
    Engine::Handle<ScanItem> self = GetHandle<ScanItem>();
    const fs::path path = Settings::GlobalSettings::ThumbnailDownloadStorageLocation() / id_;
    _thumbnailPath = path;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::error_code error;
    // A stored thumbnail is preferred and saves the request. With neither a file nor an address,
    // bytes stays empty and the display is left as it was.
    if (fs::exists(path, error)) {
        auto read = [path] { return ReadBytes(path); };
        bytes = co_await Engine::ThreadPool::Run(std::move(read));
    } else if (!IsBlank(url)) {
        bytes = co_await NetworkUtilities::GetDataFromURL(*url);
        // An error page is not a thumbnail: only an image is kept (and shown).
        if (!bytes || !Engine::ImageCodec::Decode(*bytes)) {
            Engine::Log::Write("Thumbnail answer is not an image; nothing kept");
            co_return;
        }
        Settings::GlobalSettings::ThumbnailDownloadStorageLocation();
        auto write = [path, data = *bytes] { return Engine::ImageCodec::WriteFile(path, data); };
        if (!co_await Engine::ThreadPool::Run(std::move(write)))
            throw fs::filesystem_error("cannot write the thumbnail", path,
                                       std::make_error_code(std::errc::io_error));
    }
    ScanItem* row = self.Get();
    // Checked here as well, because bytes read from the disk have not passed the image test above.
    if (!row || !bytes || !Engine::ImageCodec::Decode(*bytes))
        co_return;
    std::shared_ptr<Engine::Sprite> image = Serialization::ByteConverter::BytesToSprite(*bytes);
    if (row->thumbnailDisplay)
        row->thumbnailDisplay->SetSprite(image);
    row->onThumbnailChanged.Invoke(image);
}

// ---- Open and delete ----

void ScanItem::LoadScan() {
    // The files may have gone since the status was set, so the disk is asked again; if they have,
    // the row is removed as well.
    if (!VerifyScanDownloaded()) {
        ShowMessage(ScanLibraryMessages::Bodies.at(ScanLibraryMessages::Headers::INVALID_SCAN));
        DeleteScanData();
        ExecuteDelete(true);
        return;
    }
    const std::vector<fs::path> files = TopLevelFiles(_destinationDirectory);
    // Taking the front relies on the check above having found a top-level file. With several
    // files, the first one the file system lists is opened.
    onLoadRequest.Invoke({id_, files.front().string()});
}

void ScanItem::DeleteItem() {
    Engine::Handle<PopupMessageWindow> question =
        AskQuestion(ScanLibraryMessages::Bodies.at(ScanLibraryMessages::Headers::DELETE_SCAN));
    if (!question)
        return;
    Engine::Handle<ScanItem> self = GetHandle<ScanItem>();
    question->onAccept.AddListener([self] {
        ScanItem* row = self.Get();
        if (!row)
            return;
        row->DeleteScanData();
        // A scan whose recorded status is not UPLOADED, or is missing, loses its row together with
        // its files. Otherwise the row stays, and the empty argument makes RefreshStatus ask the
        // service for the current status.
        if (row->_serverStatus != UploadedText())
            row->ExecuteDelete(true);
        else
            row->RefreshStatus(std::nullopt);
    });
}

void ScanItem::ExecuteDelete(bool notify) {
    _destroyed = true;
    Engine::Handle<ScanItem> self = GetHandle<ScanItem>();
    // Listeners are told before the files and the object go, so they can still read the row; a
    // RecentScanItem answers by destroying its own entry.
    if (notify)
        onScanDeleted.Invoke(self);
    DeleteScanData();
    if (self)
        sceneObject().scene().Destroy(sceneObject().GetHandle());
}

// Can run again after the files are gone, as happens when LoadScan calls it just before
// ExecuteDelete. The thumbnail path is set by LoadThumbnail, so before that only the folder is
// removed.
void ScanItem::DeleteScanData() {
    std::error_code error;
    if (!_destinationDirectory.empty() && fs::exists(_destinationDirectory, error))
        fs::remove_all(_destinationDirectory, error);
    if (_thumbnailPath && fs::exists(*_thumbnailPath, error))
        fs::remove(*_thumbnailPath, error);
}

// The texts are read back from the displays, so a row without them gives empty strings, while the
// status comes from the row itself.
RecentScanItemData ScanItem::GetScanRecentData() const {
    return {fileNameDisplay ? fileNameDisplay->text() : std::string(),
            statusDisplay ? statusDisplay->text() : std::string(), status_};
}

}  // namespace Tavrisk
