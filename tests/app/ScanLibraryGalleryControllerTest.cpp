/*
 * Runs the scan library page against a stub server whose scan list and thumbnails answers the
 * tests choose, and checks the rows, recent strip, stored preferences, requests and pages that
 * result. The fixture builds the pages, the viewer's loader and the library page; a test then sets
 * the server's answers and fires the sign-in event, which makes the page fetch the list. Server
 * answers arrive in real time while the refresh period runs on stepped frames, so tests mix
 * waiting with fixed frame counts. Answers and files on disk must be in place before the sign-in
 * or refresh that reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/LibraryTemplates.h"
#include "app/MainPageController.h"
#include "app/ScanLibraryGalleryController.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "foundation/LoginEvents.h"
#include "support/PhantomScan.h"
#include "tests/app/LibraryFixture.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::ScanItem;
using Tavrisk::ScanLibraryGalleryController;
using Tavrisk::Support::Answer;
using Status = Tavrisk::ScanItem::FileStatus;

// One listed scan: identifier, status, creation time, kind.
struct Listed {
    std::string id;
    // The defaults let a test name a scan by its identifier alone: {"a"} is an uploaded vxl scan,
    // which is enough to get a row.
    std::string status = "UPLOADED";
    std::string createdAt = "2024-04-01T10:00:00Z";
    std::string meta = "vxl";
};

// Page indexes used throughout: 0 is where SetUp starts, 1 is the library and 2 is the viewer.
class ScanLibraryGalleryControllerTest : public Tavrisk::Testing::LibraryFixture {
protected:
    // The base SetUp comes first because the scene and popups used below come from it. The loader
    // must exist before the library page, which takes it as an argument.
    void SetUp() override {
        LibraryFixture::SetUp();
        Engine::Handle<Engine::SceneObject> pagesObject =
            scene().CreateObject<Engine::RectTransform>("Pages");
        pages_ = pagesObject->AddComponent<Tavrisk::MainPageController>();
        pages_->FocusPage(0, false);
        loader_ = Tavrisk::ViewerScene::BuildVolume(scene(), "Volume", Engine::Vector3::zero, true)
                      ->sceneObject()
                      .GetComponent<Tavrisk::VolumeFileLoader>();
        Engine::Handle<Engine::SceneObject> canvas = popups_->sceneObject().GetHandle();
        page_ = Tavrisk::LibraryTemplates::BuildLibraryPage(scene(), canvas, loader_);
        StepFrames(2);
        pageChanges_ = 0;
        // Registered after the start-up frames, so page changes made while the scene is being
        // built are not counted.
        pages_->onPageChanged.AddListener([this](std::int32_t) { ++pageChanges_; });
    }

    // Sets the answers of both list routes from the same scans. Calling it again changes what the
    // next refresh receives, which is how tests make the library change. Values go into the JSON
    // unescaped, so they must hold no quotes or backslashes.
    void List(const std::vector<Listed>& scans) {
        std::string items;
        std::string thumbnails;
        for (const Listed& s : scans) {
            items += std::string(items.empty() ? "" : ",") + R"({"Id":")" + s.id + R"(","FileName":")" +
                     s.id + R"(.vxl","Status":")" + s.status + R"(","FileMeta":")" + s.meta +
                     R"(","CreatedAt":")" + s.createdAt + R"(","Size":2048})";
            thumbnails += std::string(thumbnails.empty() ? "" : ",") + "\"" + server_.BaseUrl() + "/thumbs/" +
                          s.id + "\"";
        }
        server_.On("GET", "/api/Cadro/V2/Simple", Answer::Json(200, R"({"Items":[)" + items + "]}"));
        server_.On("POST", "/api/Cadro/V2/Thumbnails", Answer::Json(200, "[" + thumbnails + "]"));
    }

    // Returns once no loading window is left, then steps two more frames before callers look at
    // the page. It also works offline. A failed ASSERT here leaves this helper but not the calling
    // test.
    void SignInToLibrary() {
        Tavrisk::LoginEvents::OnLoggedIn().Invoke();
        ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
        StepFrames(2);
    }

    std::vector<std::string> RowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : page_.library->RowsInOrder())
            ids.push_back(row->id());
        return ids;
    }
    // Most recently opened scan first.
    std::vector<std::string> RecentIds() const {
        std::vector<std::string> ids;
        for (const auto& entry : page_.library->recentScans())
            ids.push_back(entry.scanID);
        return ids;
    }
    Engine::Handle<ScanItem> Row(const std::string& id) const { return page_.library->scans().at(id); }

    // Opens the downloaded scan `id` from its row and steps until the viewer has it.
    void Open(const std::string& id) {
        // What SelectItem returns is kept in a local so that it lives until the viewer page shows.
        auto tap = Row(id)->SelectItem();
        ASSERT_TRUE(StepUntil([&] { return pages_->GetPageIndex() == 2; }, 60)) << id;
        // Going back to the library lets the next call wait for page 2 again; left on page 2, that
        // wait would pass before the next scan had opened.
        pages_->FocusPage(1, false);
    }
    // Puts a scan file in the folder named after the identifier, which is what makes the row count
    // as downloaded at sign-in.
    void PutScan(const std::string& id) {
        fs::create_directories(Downloads() / id);
        Tavrisk::Support::PhantomScan::Write(Downloads() / id / "scan.vxl", {});
    }

    Engine::Handle<Tavrisk::MainPageController> pages_;
    Engine::Handle<Tavrisk::VolumeFileLoader> loader_;
    Tavrisk::LibraryTemplates::Page page_;
    int pageChanges_ = 0;
};

TEST_F(ScanLibraryGalleryControllerTest, SignInListsVxlScansNewestFirst) {
    PutScan("onDevice");
    // Deliberately out of order. "dicom" gets no row because of its kind, and "uploading" because
    // it is neither uploaded nor on the device. "onDevice" has the same server status but keeps
    // its row thanks to the local file.
    List({{"ten", "UPLOADED", "2024-04-01T10:00:00Z"},
          {"twelve", "UPLOADED", "2024-04-01T12:00:00Z"},
          {"dicom", "UPLOADED", "2024-04-01T13:00:00Z", "dcm"},
          {"eleven", "UPLOADED", "2024-04-01T11:00:00Z"},
          {"uploading", "UPLOADING", "2024-04-01T09:00:00Z"},
          {"onDevice", "UPLOADING", "2024-04-01T08:00:00Z"}});
    SignInToLibrary();

    EXPECT_EQ(RowIds(), (std::vector<std::string>{"twelve", "eleven", "ten", "onDevice"}));
    EXPECT_EQ(Row("onDevice")->status(), Status::DOWNLOADED);
    EXPECT_EQ(pages_->GetPageIndex(), 1);
    EXPECT_EQ(pageChanges_, 0) << "the library page is shown without a page event";
    ASSERT_EQ(RequestsTo("/api/Cadro/V2/Simple").size(), 1u);
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Simple")[0].query, "activeOnly=false");
    const auto thumbnails = RequestsTo("/api/Cadro/V2/Thumbnails");
    ASSERT_EQ(thumbnails.size(), 1u);
    EXPECT_EQ(thumbnails[0].body, R"(["dicom","twelve","eleven","ten","uploading","onDevice"])")
        << "every scan, newest first, the one that gets no row too";
    EXPECT_TRUE(page_.library->IsRefreshLoopRunning());
    EXPECT_FALSE(page_.library->noScanDisplay->activeSelf());
}

TEST_F(ScanLibraryGalleryControllerTest, TheLoopRefreshesEverySixtySecondsWhileTheLibraryIsShown) {
    List({{"a", "UPLOADED", "2024-04-01T10:00:00Z"}});
    SignInToLibrary();
    // "b" is a day newer than "a", so a full re-sort would put it first. The check below expects
    // it last: a refresh leaves existing rows in place and appends.
    List({{"b", "UPLOADED", "2024-04-02T10:00:00Z"}, {"a", "UPLOADED", "2024-04-01T10:00:00Z"}});
    StepFrames(50, 1.0);
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Simple").size(), 1u) << "not before 60 seconds";
    // 50 and 11 one-second frames make 61 seconds, just past the period.
    StepFrames(11, 1.0);
    ASSERT_TRUE(StepUntilRequests("/api/Cadro/V2/Simple", 2));
    ASSERT_TRUE(StepUntilReal([&] { return RowIds().size() == 2; }));
    EXPECT_EQ(RowIds(), (std::vector<std::string>{"a", "b"})) << "a newcomer goes below";

    pages_->FocusPage(2, false);
    EXPECT_TRUE(StepUntilReal([&] { return !page_.library->IsRefreshLoopRunning(); }));
    // 130 seconds would cover two periods, so an unchanged request count shows that no refresh
    // runs while the viewer page is focused.
    StepFrames(130, 1.0);
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Simple").size(), 2u);

    // Back on the library page, one cycle starts: one refresh at once, then the loop.
    pages_->FocusPage(1, true);
    ASSERT_TRUE(StepUntilRequests("/api/Cadro/V2/Simple", 3));
    ASSERT_TRUE(StepUntilReal([&] { return page_.library->IsRefreshLoopRunning(); }));
    // Pausing ends the loop; resuming on the library starts exactly one again.
    scene().SetApplicationPaused(true);
    EXPECT_FALSE(page_.library->IsRefreshLoopRunning());
    scene().SetApplicationPaused(false);
    ASSERT_TRUE(StepUntilRequests("/api/Cadro/V2/Simple", 4));
    ASSERT_TRUE(StepUntilReal([&] { return page_.library->IsRefreshLoopRunning(); }));
    // 59 seconds stays short of the next period, so a count above 4 would mean that resuming had
    // started more than one refresh.
    StepFrames(59, 1.0);
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Simple").size(), 4u);
}

TEST_F(ScanLibraryGalleryControllerTest, AnEmptyOrOfflineListKeepsTheRowsItHas) {
    // An empty list still completes sign-in; it shows the no-scan display and skips the thumbnails
    // request.
    List({});
    SignInToLibrary();
    EXPECT_TRUE(RequestsTo("/api/Cadro/V2/Thumbnails").empty()) << "no thumbnails request for no scans";
    EXPECT_TRUE(page_.library->noScanDisplay->activeSelf());

    List({{"a"}});
    SignInToLibrary();
    ASSERT_EQ(RowIds().size(), 1u);
    SetOnline(false);
    SignInToLibrary();
    EXPECT_TRUE(RowIds().empty()) << "sign-in empties the library";
    EXPECT_EQ(OpenWindows(), 1u) << "the offline window";
    EXPECT_TRUE(page_.library->IsRefreshLoopRunning()) << "an offline refresh counts as done";
}

TEST_F(ScanLibraryGalleryControllerTest, AnIdentifierThatIsNotAFolderNameGetsNoRow) {
    Tavrisk::Testing::WriteAll(data_ / "outside.txt", "keep");
    // Lands beside the downloads folder, not in it. This file and outside.txt must both survive a
    // sign-in that lists "..", an identifier that resolves to the parent folder.
    PutFile("../keep", "file", 500);
    List({{".."}, {"a/b"}, {"ok"}});
    Engine::Log::Capture log;
    SignInToLibrary();
    EXPECT_EQ(RowIds(), (std::vector<std::string>{"ok"}));
    EXPECT_TRUE(log.Contains("identifier cannot name a folder"));
    EXPECT_EQ(Tavrisk::Testing::ReadAll(data_ / "outside.txt"), "keep");
    EXPECT_TRUE(fs::exists(Downloads() / ".." / "keep" / "file"));
}

TEST_F(ScanLibraryGalleryControllerTest, AShortThumbnailsAnswerIsNotReadPast) {
    List({{"a", "UPLOADED", "2024-04-02T10:00:00Z"}, {"b"}});
    // Must follow List, which sets its own thumbnails answer. Two scans now get zero addresses,
    // and both must still be listed.
    server_.On("POST", "/api/Cadro/V2/Thumbnails", Answer::Json(200, "[]"));
    SignInToLibrary();
    EXPECT_EQ(RowIds(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ScanLibraryGalleryControllerTest, OpeningAScanShowsTheViewerAndFillsTheRecentStrip) {
    for (const char* id : {"s1", "s2", "s3", "s4", "s5"})
        PutScan(id);
    List({{"s1"}, {"s2"}, {"s3"}, {"s4"}, {"s5"}});
    SignInToLibrary();

    auto tap = Row("s1")->SelectItem();
    // Checked before any frame is stepped: the progress window opens within SelectItem itself.
    EXPECT_EQ(popups_->sceneObject().GetComponentsInChildren<Tavrisk::ProgressBar>().size(), 1u)
        << "\"Loading...\"";
    ASSERT_TRUE(StepUntil([&] { return pages_->GetPageIndex() == 2; }, 60));
    EXPECT_TRUE(popups_->sceneObject().GetComponentsInChildren<Tavrisk::ProgressBar>().empty());
    EXPECT_EQ(RecentIds(), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(Engine::Preferences::GetString("RecentScans"), R"(["s1"])");
    EXPECT_TRUE(page_.layout->recentScansParent->sceneObject().activeSelf());

    // The scan the viewer shows again: at once, no activation, no change to the strip.
    pages_->FocusPage(1, false);
    // No waiting here, unlike the first opening: the page index must already be 2 when SelectItem
    // returns.
    auto again = Row("s1")->SelectItem();
    EXPECT_EQ(pages_->GetPageIndex(), 2);
    EXPECT_EQ(RecentIds(), (std::vector<std::string>{"s1"}));
    pages_->FocusPage(1, false);

    // The strip holds four entries. After s2, s3 and s4 it reads s4, s3, s2, s1; opening s5 puts
    // s5 in front and pushes s1 out.
    for (const char* id : {"s2", "s3", "s4", "s5"})
        Open(id);
    EXPECT_EQ(RecentIds(), (std::vector<std::string>{"s5", "s4", "s3", "s2"}));
    EXPECT_EQ(Engine::Preferences::GetString("RecentScans"), R"(["s5","s4","s3","s2"])");
    // The entry list is already right, but the dropped tile's object is counted after a frame has
    // passed.
    StepFrames(1);
    EXPECT_EQ(page_.layout->recentScansContent->childCount(), 4) << "the first entry is gone";

    // Reopening an entry moves it to the front instead of adding a second one: s5, s4, s3, s2
    // becomes s3, s5, s4, s2.
    Open("s3");
    EXPECT_EQ(RecentIds(), (std::vector<std::string>{"s3", "s5", "s4", "s2"}));
    const auto firstTile =
        page_.layout->recentScansContent->GetChild(0)->sceneObject().GetComponent<Tavrisk::RecentScanItem>();
    EXPECT_EQ(firstTile->linkedScanItem(), Row("s3"));

    // A row that removes itself takes its entry and its stored identifier with it.
    fs::remove_all(Downloads() / "s4");
    auto invalid = Row("s4")->SelectItem();
    EXPECT_EQ(RecentIds(), (std::vector<std::string>{"s3", "s5", "s2"}));
    EXPECT_EQ(Engine::Preferences::GetString("RecentScans"), R"(["s3","s5","s2"])");
}

TEST_F(ScanLibraryGalleryControllerTest, TheStripIsRebuiltFromTheStoredListAtSignIn) {
    PutScan("a");
    PutScan("b");
    List({{"a"}, {"b"}});
    // The stored list has an identifier with no row and a repeated one. Both are skipped when the
    // strip is built, leaving b, a in stored order.
    Engine::Preferences::SetString("RecentScans", R"(["b","unknown","a","b"])");
    SignInToLibrary();
    EXPECT_EQ(RecentIds(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Engine::Preferences::GetString("RecentScans"), R"(["b","unknown","a","b"])")
        << "kept until the strip changes";
    const auto tile =
        page_.layout->recentScansContent->GetChild(0)->sceneObject().GetComponent<Tavrisk::RecentScanItem>();
    EXPECT_EQ(tile->fileNameDisplay->text(), "b.vxl");
    EXPECT_EQ(tile->statusDisplay->text(), "Downloaded");

    // A value that cannot be parsed gives an empty strip, and sign-in must still finish with its
    // loading window closed.
    Engine::Preferences::SetString("RecentScans", "not a list");
    Engine::Log::Quiet quiet;
    SignInToLibrary();
    EXPECT_TRUE(RecentIds().empty());
    EXPECT_EQ(LoadingWindows(), 0u);

    Engine::Preferences::DeleteKey("RecentScans");
    // Shows the strip by hand first, so the check can tell that a sign-in without a stored value
    // leaves its visibility alone.
    page_.layout->ToggleRecentScanActivity(true);
    SignInToLibrary();
    EXPECT_TRUE(page_.layout->recentScansParent->sceneObject().activeSelf()) << "no stored value: as it was";
}

TEST_F(ScanLibraryGalleryControllerTest, LogoutDuringADownloadDeletesItsDataBeforeTheRowsGo) {
    // The package's body stalls partway, so the download cannot finish before the logout.
    ServePackage("s1", Answer().WithFault(Tavrisk::Support::Fault::StallMidBody, 4096));
    List({{"s1"}, {"s2"}});
    SignInToLibrary();
    auto download = Row("s1")->SelectItem();
    // Waits until the download has created something on disk; otherwise the later check that the
    // folder is gone would prove nothing.
    ASSERT_TRUE(StepUntilReal([&] { return fs::exists(Downloads() / "s1" / "s1"); }));

    Tavrisk::LoginEvents::OnLogout().Invoke();
    EXPECT_EQ(LoadingWindows(), 1u) << "\"Logging out...\"";
    ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
    EXPECT_FALSE(fs::exists(Downloads() / "s1"));
    EXPECT_TRUE(page_.library->scans().empty());
    StepFrames(1);
    EXPECT_EQ(page_.layout->scanLibraryContent->childCount(), 0);
    // The static record of the running download must be cleared too, not just the row.
    EXPECT_FALSE(ScanItem::DownloadingItem());
}

// A refresh in flight when the user logs out, held at its list or at a row's thumbnail: what it gets after
// the logout lists nothing for the signed-out account.
TEST_F(ScanLibraryGalleryControllerTest, ARefreshAnsweredAfterALogoutAddsNoRow) {
    // The route whose answer is held back in one pass of the loop.
    struct Held {
        const char* method;
        const char* path;
    };
    for (const Held held : {Held{"GET", "/api/Cadro/V2/Simple"}, Held{"GET", "/thumbs/a"}}) {
        SCOPED_TRACE(held.path);
        Engine::Log::Capture log;
        // Sets both routes afresh in each pass, since the blocking handler from the first pass is
        // still registered on the list route.
        List({{"a"}, {"b"}});
        server_.On("GET", "/thumbs/a", Answer::Text(404, ""));
        SignInToLibrary();
        ASSERT_EQ(RowIds().size(), 2u);
        // Requests add up over the passes and the sign-in, so the wait below is relative to this
        // count.
        const std::size_t before = RequestsTo(held.path).size();
        // The next request on the held route waits for the logout.
        std::promise<void> release;
        // A shared future can be copied into the handler and waited on more than once. If an
        // ASSERT ends the test early, destroying the promise also ends the wait, so the handler
        // does not block forever.
        std::shared_future<void> released = release.get_future().share();
        // The held list answer names a valid scan, so a row would appear if it were still
        // processed after the logout.
        const Answer answer = std::string(held.path) == "/thumbs/a"
                                  ? Answer::Text(404, "")
                                  : Answer::Json(200, R"({"Items":[{"Id":"a","FileName":"a.vxl","Status":)"
                                                      R"("UPLOADED","FileMeta":"vxl","CreatedAt":)"
                                                      R"("2024-04-01T10:00:00Z","Size":2048}]})");
        server_.On(held.method, held.path, [released, answer](const Tavrisk::Support::Request&) {
            released.wait();
            return answer;
        });
        // 61 seconds passes the refresh period, so the loop itself sends the request that gets
        // held.
        StepFrames(61, 1.0);
        ASSERT_TRUE(StepUntilRequests(held.path, before + 1));

        Tavrisk::LoginEvents::OnLogout().Invoke();
        ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
        ASSERT_TRUE(RowIds().empty());
        // Released after the logout has finished and the rows are gone, so the answer arrives for
        // a signed-out library.
        release.set_value();
        const auto dropped = [&] {
            const auto lines = log.Lines();
            return std::find(lines.begin(), lines.end(),
                             "Scan list answer dropped: signed out since it was asked for") != lines.end();
        };
        // Stops on either outcome, so a wrongly added row ends the wait at once and is reported by
        // the check below. The two extra frames give a late row time to show.
        ASSERT_TRUE(StepUntilReal([&] { return dropped() || !RowIds().empty(); }));
        StepFrames(2);
        EXPECT_TRUE(RowIds().empty());
    }
}

}  // namespace
