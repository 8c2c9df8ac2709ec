#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/ScanItem.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpSettings.h"
#include "foundation/ScanLibraryMessages.h"
#include "service/core/PackageSettings.h"
#include "service/records/DateTime.h"
#include "tests/app/LibraryFixture.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DateTime;
using Tavrisk::ScanItem;
using Tavrisk::Support::Answer;
using Tavrisk::Support::Fault;
using Status = Tavrisk::ScanItem::FileStatus;
using Tavrisk::Messages::ScanLibraryMessages;

// Windows are found by their complete text, so a change of wording in the app has to be made here
// as well.
const std::string kAlreadyDownloading = "Please wait until original download is complete";
const std::string kCancelQuestion = "Are you sure you want to cancel the download?";
const std::string kDeleteQuestion = "Are you sure you want to delete this scan?";
const std::string kInvalidScan = "Invalid scan, please try downloading it again.";

class ScanItemTest : public Tavrisk::Testing::LibraryFixture {};

// ---- The folder test and the identifiers ----

TEST_F(ScanItemTest, TheFolderTestCountsMoreThan131BytesWithATopLevelFile) {
    struct Case {
        const char* id;
        std::vector<std::pair<std::string, std::size_t>> files;
        bool downloaded;
    };
    // The limit is tried from both sides: 100 + 31 = 131 bytes is too little, 100 + 32 = 132 is
    // enough. Files in sub-folders add to the sum, as in 1 + 131, but 100000 bytes there count for
    // nothing without a file at the top.
    const Case cases[] = {
        {"exactly131", {{"a", 100}, {"b", 31}}, false},
        {"just132", {{"a", 100}, {"b", 32}}, true},
        {"onlySubFolders", {{"sub/big", 100000}}, false},
        {"subFolderBytesCount", {{"top", 1}, {"sub/rest", 131}}, true},
        {"emptyFolder", {}, false},
    };
    for (const Case& c : cases) {
        // Made separately because the case without files would otherwise have no folder at all,
        // which is the situation tested after the loop.
        fs::create_directories(Downloads() / c.id);
        for (const auto& [name, bytes] : c.files)
            PutFile(c.id, name, bytes);
        EXPECT_EQ(ScanItem::IsDownloaded(c.id), c.downloaded) << c.id;
    }
    EXPECT_FALSE(ScanItem::IsDownloaded("missing"));
}

TEST_F(ScanItemTest, OnlyOnePlainPathComponentNamesAScanFolder) {
    // The string with a NUL needs its length: built from the pointer alone it would end at the NUL
    // and become the valid name "a". Thumbnails is a plain component too, yet it is refused by
    // name.
    for (const std::string& id : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                  std::string("a\\b"), std::string("a\0b", 3), std::string("Thumbnails")})
        EXPECT_FALSE(ScanItem::IsPlainIdentifier(id)) << id;
    // Dots are allowed within a longer name; the two names made of dots alone are not.
    for (const char* id : {"scan-1", "..a", "a.b", "7f3e"})
        EXPECT_TRUE(ScanItem::IsPlainIdentifier(id)) << id;
    // The folder test never looks outside Downloads for such a name, however much lies there.
    PutFile("../outside", "big", 1000);
    EXPECT_FALSE(ScanItem::IsDownloaded(".."));
}

// ---- Status rules ----

TEST_F(ScanItemTest, TheStatusLineShowsTheExpiryOfAnAvailableScanOnly) {
    Tavrisk::CadroScan ahead = Scan("ahead");
    // The ten spare seconds keep the whole days at 3 while the test runs; exactly three days ahead
    // would soon fall below that.
    ahead.Expires = DateTime::Now().AddSeconds(3 * 86400 + 10);
    Tavrisk::CadroScan past = Scan("past");
    past.Expires = DateTime::Now().AddSeconds(-5);
    auto aheadRow = MakeRow(ahead);
    auto pastRow = MakeRow(past);
    EXPECT_EQ(StatusLine(aheadRow), "Expires in 3 days");
    EXPECT_EQ(StatusLine(pastRow), "Available");

    std::vector<std::pair<Status, std::string>> seen;
    aheadRow->onStatusChanged.AddListener([&](const auto& info) { seen.push_back(info); });
    const std::pair<Status, const char*> lines[] = {{Status::DOWNLOADING, "Cancel Download"},
                                                    {Status::DOWNLOADED, "Downloaded"},
                                                    {Status::FAILED, "Failed"},
                                                    {Status::UPLOADED, "Expires in 3 days"}};
    // Ends with the status it began with, which shows that the expiry text comes back after the
    // other lines have replaced it.
    for (const auto& [status, line] : lines) {
        aheadRow->SetStatus(status);
        EXPECT_EQ(StatusLine(aheadRow), line);
        EXPECT_EQ(aheadRow->deleteButton->activeSelf(), status == Status::DOWNLOADED) << line;
        ASSERT_FALSE(seen.empty());
        // The event carries the status together with the line as shown, so a listener does not
        // have to build the text again.
        EXPECT_EQ(seen.back(), std::make_pair(status, std::string(line)));
    }
}

TEST_F(ScanItemTest, ARefreshFollowsTheFolderFirstThenTheService) {
    // 500 bytes are well over the 131 that the folder test asks to see exceeded.
    PutFile("onDevice", "scan.vxl", 500);
    auto kept = MakeRow(Scan("onDevice", "EXPIRED"));
    EXPECT_EQ(kept->status(), Status::DOWNLOADED) << "on the device, whatever the service says";

    auto removed = MakeRow(Scan("gone"));
    EXPECT_EQ(removed->status(), Status::UPLOADED);
    bool deletedRaised = false;
    removed->onScanDeleted.AddListener([&](const auto& row) { deletedRaised = row == removed; });
    // No frame is stepped before the checks, so the event and the removal both have to happen
    // within this call.
    removed->RefreshStatus("EXPIRED");
    EXPECT_TRUE(deletedRaised);
    EXPECT_FALSE(removed) << "a removing status removes the row";

    // A blank status asks the service, and the row follows its answer.
    server_.On("GET", "/api/Cadro/V2/Scan/Info", Answer::Json(200, R"({"CadroScan":{"Status":"MOVING"}})"));
    auto asked = MakeRow(Scan("asked", ""));
    // The handle turns empty when the row is destroyed, which is what this waits for: MOVING is a
    // removing status, like EXPIRED above.
    ASSERT_TRUE(StepUntilReal([&] { return !asked; }));
    ASSERT_EQ(RequestsTo("/api/Cadro/V2/Scan/Info").size(), 1u);
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Scan/Info")[0].query, "scanId=asked");
}

TEST_F(ScanItemTest, AStatusTheLibraryDoesNotKnowLeavesTheRowAsItWas) {
    auto row = MakeRow(Scan("s1"));
    Engine::Log::Quiet quiet;
    auto refresh = row->RefreshStatus("ARCHIVED");
    // An unknown status fails the refresh instead of being taken for one that removes the row, so
    // a new word from the service costs the user nothing in the list.
    EXPECT_TRUE(refresh.IsFaulted());
    EXPECT_TRUE(row);
    EXPECT_EQ(StatusLine(row), "Available");
    // Result() passes the failure on as an exception; the test has already seen it, so it ends
    // here.
    try {
        refresh.Result();
    } catch (const std::exception&) {
    }
}

TEST_F(ScanItemTest, ProgressReportsMoveTheBar) {
    auto row = MakeRow(Scan("s1"));
    struct Case {
        float report;
        float value;
        const char* label;
    };
    // The bar takes a hundredth of the report while the label rounds it: 42.5 gives 0.425 and 43%.
    // From 100 on, the bar is full and the label speaks of extracting. NaN, which compares false
    // with every number, is expected to end there too and not to reach the label as a figure.
    const Case cases[] = {{42.5f, 0.425f, "43% - 2 KB"},
                          {0.0f, 0.0f, "0% - 2 KB"},
                          {99.4f, 0.994f, "99% - 2 KB"},
                          {100.0f, 1.0f, "100% - Extracting files"},
                          {150.0f, 1.0f, "100% - Extracting files"},
                          {std::numeric_limits<float>::quiet_NaN(), 1.0f, "100% - Extracting files"}};
    for (const Case& c : cases) {
        row->OnDownloadProgress(c.report);
        EXPECT_FLOAT_EQ(row->progressBar->value(), c.value) << c.report;
        EXPECT_EQ(row->progressBar->displayText->text(), c.label) << c.report;
    }
}

// ---- Download ----

TEST_F(ScanItemTest, ADownloadReportsProgressUnpacksAndRemovesThePackage) {
    ServePackage("s1");
    auto row = MakeRow(Scan("s1"));
    std::vector<std::string> labels;
    row->progressBar->onTextChanged.AddListener([&](const std::string& text) { labels.push_back(text); });

    auto tap = row->SelectItem();
    // Checked before any frame runs: the status, the shared slot and the bar have to change within
    // the tap, or a second tap could start another download.
    EXPECT_EQ(row->status(), Status::DOWNLOADING);
    EXPECT_EQ(ScanItem::DownloadingItem(), row);
    EXPECT_TRUE(row->progressBar->sceneObject().activeSelf());
    ASSERT_TRUE(StepUntilComplete(tap));
    // Passes on a failure of the tap, which completion alone would hide.
    tap.Result();

    EXPECT_EQ(row->status(), Status::DOWNLOADED);
    EXPECT_EQ(StatusLine(row), "Downloaded");
    // The package is stored in the scan's folder under the scan's own id, hence the doubled name;
    // once unpacked, only its contents stay.
    EXPECT_FALSE(fs::exists(Downloads() / "s1" / "s1")) << "the package is removed";
    EXPECT_TRUE(fs::is_regular_file(Downloads() / "s1" / "scan.vxl"));
    EXPECT_FALSE(ScanItem::DownloadingItem());
    EXPECT_FALSE(row->progressBar->sceneObject().activeSelf());
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "0% - 2 KB");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "100% - Extracting files"), labels.end());
    EXPECT_EQ(labels.back(), "") << "the bar is reset when hidden";
    // The request for the package's address carries the user's token.
    EXPECT_EQ(RequestsTo("/api/Cadro/V2")[0].Header("Authorization"), "Bearer tok");
}

TEST_F(ScanItemTest, ASecondDownloadIsRefusedWhileOneRuns) {
    // The answer stops after its headers, so the first download stays open until ReleaseStalled().
    ServePackage("slow", Answer().WithFault(Fault::StallAfterHeaders));
    auto first = MakeRow(Scan("slow"));
    auto second = MakeRow(Scan("other"));
    auto download = first->SelectItem();
    // Waits until the package itself has been asked for, so the second tap meets a transfer that
    // is really under way.
    ASSERT_TRUE(StepUntilRequests("/packages/slow", 1));

    auto refused = second->SelectItem();
    // The refusal is decided within the tap, without a request or a frame.
    EXPECT_TRUE(refused.IsCompleted());
    EXPECT_EQ(WindowsWith(kAlreadyDownloading).size(), 1u);
    EXPECT_EQ(second->status(), Status::UPLOADED);
    EXPECT_EQ(StatusLine(second), "Available");
    EXPECT_EQ(ScanItem::DownloadingItem(), first) << "the running download goes on";

    server_.ReleaseStalled();
    ASSERT_TRUE(StepUntilComplete(download));
    EXPECT_EQ(first->status(), Status::DOWNLOADED);
}

TEST_F(ScanItemTest, CancelDuringASlowDownloadRemovesTheFolder) {
    // Part of the body arrives and then nothing more, so the cancel meets a file that is already
    // partly written.
    ServePackage("s1", Answer().WithFault(Fault::StallMidBody, 4096));
    auto row = MakeRow(Scan("s1"));
    auto download = row->SelectItem();
    ASSERT_TRUE(StepUntilReal([&] { return fs::exists(Downloads() / "s1" / "s1"); }));

    // On a downloading row a tap brings up the cancel question and starts nothing.
    auto tapAgain = row->SelectItem();
    Accept(kCancelQuestion);
    EXPECT_EQ(LoadingWindows(), 1u) << "\"Cancelling Download\"";
    ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
    // The loading window may close only after the download has ended; otherwise the user could tap
    // again while the old transfer was still using the folder.
    ASSERT_TRUE(download.IsCompleted());

    // The folder goes as well, not just the partial package in it.
    EXPECT_FALSE(fs::exists(Downloads() / "s1"));
    EXPECT_EQ(row->status(), Status::UPLOADED);
    EXPECT_FALSE(ScanItem::DownloadingItem());
    EXPECT_TRUE(WindowsWith(kCancelQuestion).empty());
}

TEST_F(ScanItemTest, TheCancelQuestionClosesWhenTheDownloadEnds) {
    ServePackage("s1", Answer().WithFault(Fault::StallAfterHeaders));
    auto row = MakeRow(Scan("s1"));
    auto download = row->SelectItem();
    ASSERT_TRUE(StepUntilRequests("/packages/s1", 1));
    row->RequestDownloadCancel();
    // The handles are kept so that the window's own accept event can still be tried after the
    // download has finished.
    auto question = WindowsWith(kCancelQuestion);
    ASSERT_EQ(question.size(), 1u);

    server_.ReleaseStalled();
    ASSERT_TRUE(StepUntilComplete(download));
    StepFrames(2);
    ASSERT_EQ(row->status(), Status::DOWNLOADED);
    EXPECT_TRUE(WindowsWith(kCancelQuestion).empty()) << "a question about an ended download goes with it";
    // Even a "Yes" that reaches the window as it closes leaves the finished scan alone.
    if (question[0])
        question[0]->onAccept.Invoke();
    // Gives a cancel that was wrongly started the frames to show itself in a loading window or a
    // changed status.
    StepFrames(2);
    EXPECT_EQ(LoadingWindows(), 0u);
    EXPECT_EQ(row->status(), Status::DOWNLOADED);
    EXPECT_TRUE(fs::is_regular_file(Downloads() / "s1" / "scan.vxl"));
}

TEST_F(ScanItemTest, EachFailedDownloadIsToldAndLeavesTheRowAsItWas) {
    const std::string serverError = "Something went wrong. Please try again later.";
    const std::string noRoom =
        "The scan could not be saved on your device, please check its free space and try again.";
    // The name also serves as the scan's id, so it has to be a plain identifier and differ from
    // case to case; arrange receives it to set up the answers and files.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"gone",  // the service drops the transfer half way
         [&](const std::string& id) { ServePackage(id, Answer().WithFault(Fault::DropMidBody, 64)); },
         serverError},
        {"refused",  // the package address answers with an error
         [&](const std::string& id) {
             // First sets up the whole download, then replaces the package's answer, so the
             // address is still handed out and the failure comes from the package.
             ServePackage(id);
             server_.On("GET", "/packages/" + id, Answer::Text(503, "unavailable"));
         },
         serverError},
        {"nolink",  // the service cannot give a download address
         [&](const std::string& id) {
             // Matched with its query, so the failure is tied to the address request of this one
             // scan.
             server_.OnTarget("GET", "/api/Cadro/V2?scanId=" + id, Answer::Text(500, "broken"));
         },
         serverError},
        {"damaged",  // the package does not decrypt
         [&](const std::string& id) {
             // The transfer itself succeeds with 4096 bytes that are no package, which moves the
             // failure to the unpacking step.
             ServePackage(id);
             server_.On("GET", "/packages/" + id, Answer::Text(200, std::string(4096, 'z')));
         },
         kInvalidScan},
        {"diskfull",  // every write of the package fails as on a full disk
         [&](const std::string& id) {
             // The link stands where the package will be written and leads to /dev/full, a Linux
             // device on which every write fails for lack of space.
             ServePackage(id);
             fs::create_directories(Downloads() / id);
             fs::create_symlink("/dev/full", Downloads() / id / id);
         },
         noRoom},
        {"toolarge",  // the unpacked scan would not fit
         [&](const std::string& id) {
             ServePackage(id);
             // A setting shared by the whole process, so it has to be put back after the download
             // or the later cases would fail on it as well.
             Tavrisk::Settings::PackageSettings::MaxUnpackedBytes() = 16;
         },
         noRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(c.name);
        auto row = MakeRow(Scan(c.name));
        const std::string before = StatusLine(row);
        auto download = row->SelectItem();
        ASSERT_TRUE(StepUntilComplete(download));
        Tavrisk::Settings::PackageSettings::MaxUnpackedBytes() =
            Tavrisk::Settings::PackageSettings::DefaultMaxUnpackedBytes;
        EXPECT_NO_THROW(download.Result()) << "the failure is told, not passed on";
        EXPECT_EQ(WindowsWith(c.message).size(), 1u);
        EXPECT_EQ(row->status(), Status::UPLOADED);
        EXPECT_EQ(StatusLine(row), before);
        EXPECT_FALSE(row->progressBar->sceneObject().activeSelf());
        EXPECT_FALSE(ScanItem::DownloadingItem());
        EXPECT_FALSE(fs::exists(Downloads() / c.name / c.name)) << "no partial package";
        // exists() follows a link and judges its target, while this asks about the link itself;
        // the one from the full-disk case has to be gone too.
        EXPECT_FALSE(fs::is_symlink(Downloads() / c.name / c.name));
        // Three of the cases show the same message, so a window left open would make the next
        // count 2 instead of 1.
        for (const auto& window : popups_->uniqueMessages())
            window->Close();
        StepFrames(2);
    }
}

TEST_F(ScanItemTest, AFailedDownloadLeavesNoPartialPackage) {
    struct Case {
        const char* name;
        bool folderExisted;
    };
    for (const Case& c : {Case{"fresh", false}, Case{"kept", true}}) {
        ServePackage(c.name, Answer().WithFault(Fault::DropMidBody, 64));
        // Ten bytes are too few for the folder test, so the row still starts as not downloaded
        // although its folder exists.
        if (c.folderExisted)
            PutFile(c.name, "note", 10);
        auto row = MakeRow(Scan(c.name));
        auto download = row->SelectItem();
        ASSERT_TRUE(StepUntilComplete(download));
        EXPECT_NO_THROW(download.Result()) << "a broken transfer is not passed on";
        EXPECT_FALSE(fs::exists(Downloads() / c.name / c.name)) << c.name;
        // A folder that the download made is removed with the package; one that was there before
        // stays, along with what it holds.
        EXPECT_EQ(fs::exists(Downloads() / c.name), c.folderExisted) << c.name;
        EXPECT_EQ(row->status(), Status::UPLOADED) << c.name;
        EXPECT_FALSE(ScanItem::DownloadingItem());
    }
}

TEST_F(ScanItemTest, ADownloadThatTimesOutSaysSo) {
    // The defaults apply to the whole process, so they are kept here to be put back.
    const Engine::Http::HttpSettings before = Engine::Http::HttpClient::DefaultSettings();
    Engine::Http::HttpSettings quick = before;
    quick.responseHeadersTimeout = std::chrono::milliseconds(200);
    Engine::Http::HttpClient::SetDefaultSettings(quick);
    ServePackage("s1", Answer().WithFault(Fault::StallBeforeHeaders));
    auto row = MakeRow(Scan("s1"));
    auto download = row->SelectItem();
    // The outcome is held until the settings are restored; asserting at once would leave the short
    // timeout in place for later tests when the wait fails.
    const bool ended = StepUntilComplete(download);
    Engine::Http::HttpClient::SetDefaultSettings(before);
    ASSERT_TRUE(ended);
    EXPECT_NO_THROW(download.Result());
    EXPECT_EQ(WindowsWith("Connection with the host has timed out, please check your device's internet "
                          "connection and try again.")
                  .size(),
              1u);
    EXPECT_EQ(row->status(), Status::UPLOADED);
    EXPECT_FALSE(fs::exists(Downloads() / "s1"));
}

TEST_F(ScanItemTest, ARefreshLeavesADownloadingRowAlone) {
    // The 4096 bytes already written would pass the folder test on size alone, so the refresh has
    // to notice the running download first.
    ServePackage("s1", Answer().WithFault(Fault::StallMidBody, 4096));
    auto row = MakeRow(Scan("s1"));
    auto download = row->SelectItem();
    ASSERT_TRUE(StepUntilReal([&] { return fs::exists(Downloads() / "s1" / "s1"); }));
    row->RefreshStatus("UPLOADED");
    EXPECT_EQ(row->status(), Status::DOWNLOADING) << "the growing package is not a download";
    // Lets the transfer finish, so that the test does not end with a download still open.
    server_.ReleaseStalled();
    ASSERT_TRUE(StepUntilComplete(download));
}

// ---- Thumbnail ----

TEST_F(ScanItemTest, AThumbnailIsFetchedOnceAndOnlyAnImageIsKept) {
    Answer png;
    png.body = PngBytes();
    png.headers = {{"Content-Type", "image/png"}};
    server_.On("GET", "/thumbs/s1", png);
    server_.On("GET", "/thumbs/s2", Answer::Text(404, "<html>Not Found</html>"));
    auto row = MakeRow(Scan("s1"));
    int changes = 0;
    // Counts real sprites only; an event without one adds nothing.
    row->onThumbnailChanged.AddListener([&](const auto& sprite) { changes += sprite != nullptr; });
    const std::string address = server_.BaseUrl() + "/thumbs/s1";
    EXPECT_NO_THROW(Await(row->LoadThumbnail(address)));
    EXPECT_NO_THROW(Await(row->LoadThumbnail(address)));
    // Both loads announce a sprite, although only the first one went to the server.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(RequestsTo("/thumbs/s1").size(), 1u) << "the second load reads the cache";
    // The cache file is named after the scan and holds the bytes exactly as they were received.
    EXPECT_EQ(Tavrisk::Testing::ReadAll(Thumbnails() / "s1"), PngBytes());

    auto other = MakeRow(Scan("s2"));
    const auto before = other->thumbnailDisplay->sprite();
    Engine::Log::Capture log;
    EXPECT_NO_THROW(Await(other->LoadThumbnail(server_.BaseUrl() + "/thumbs/s2")));
    EXPECT_FALSE(fs::exists(Thumbnails() / "s2")) << "an error page is not a thumbnail";
    EXPECT_EQ(other->thumbnailDisplay->sprite(), before);
    // The failure may be logged, but not together with the address it came from.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
}

// ---- Open and delete ----

TEST_F(ScanItemTest, OpeningAScanNamesItsFileOrRemovesAnEmptiedOne) {
    PutFile("good", "scan.vxl", 500);
    auto good = MakeRow(Scan("good"));
    std::pair<std::string, std::string> request;
    good->onLoadRequest.AddListener([&](const auto& r) { request = r; });
    auto tap = good->SelectItem();
    // The request is raised within the tap and names the scan together with the file found in its
    // folder.
    EXPECT_EQ(request.first, "good");
    EXPECT_EQ(fs::path(request.second), Downloads() / "good" / "scan.vxl");
    EXPECT_EQ(good->status(), Status::DOWNLOADED);

    PutFile("emptied", "scan.vxl", 500);
    auto emptied = MakeRow(Scan("emptied"));
    // The file disappears after the row has taken its status, so the row still believes in a
    // download and finds out at the tap.
    fs::remove(Downloads() / "emptied" / "scan.vxl");
    bool deleted = false;
    emptied->onScanDeleted.AddListener([&](const auto&) { deleted = true; });
    auto tapEmptied = emptied->SelectItem();
    EXPECT_EQ(WindowsWith(kInvalidScan).size(), 1u);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(emptied);
    // The empty folder goes too, so nothing of the scan is left to mislead a later row.
    EXPECT_FALSE(fs::exists(Downloads() / "emptied"));
}

TEST_F(ScanItemTest, DeletingKeepsAnUploadedScansRowAndRemovesOthers) {
    server_.On("GET", "/api/Cadro/V2/Scan/Info", Answer::Json(200, R"({"CadroScan":{"Status":"UPLOADED"}})"));
    PutFile("listed", "scan.vxl", 500);
    PutFile("expired", "scan.vxl", 500);
    auto listed = MakeRow(Scan("listed", "UPLOADED"));
    auto expired = MakeRow(Scan("expired", "EXPIRED"));
    // Both rows start as downloaded because their files are there; the status the service gave
    // them matters only once the files are gone.
    ASSERT_EQ(expired->status(), Status::DOWNLOADED);

    listed->DeleteItem();
    Accept(kDeleteQuestion);
    EXPECT_FALSE(fs::exists(Downloads() / "listed"));
    // With the files deleted, the listed row asks the service again and becomes available when the
    // answer is UPLOADED.
    ASSERT_TRUE(StepUntilRequests("/api/Cadro/V2/Scan/Info", 1));
    ASSERT_TRUE(StepUntilReal([&] { return listed->status() == Status::UPLOADED; }));
    EXPECT_TRUE(listed) << "the service still lists it";
    EXPECT_EQ(StatusLine(listed), "Available");

    expired->DeleteItem();
    Accept(kDeleteQuestion);
    EXPECT_FALSE(expired) << "gone at once";
    EXPECT_FALSE(fs::exists(Downloads() / "expired"));
    // Still the one request from the first row: the expired scan was removed without asking the
    // service.
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Scan/Info").size(), 1u);
}

}  // namespace
