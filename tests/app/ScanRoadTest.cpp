// The road of a scan through the app's screens, against the demo scan store on 127.0.0.1: sign-in on the
// sign-in form, the library, a download, the viewer and the recent strip, with the variants that leave the
// road (offline, a 401, a cancel, a logout, a restart, hostile identifiers and thumbnails). Everything is
// done through the controls, as taps and typed keys through the event system.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainPageController.h"
#include "app/RecentScanItem.h"
#include "app/ScanItem.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "foundation/GlobalSettings.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupMessageWindow.h"
#include "support/DemoApp.h"
#include "tests/app/RoadFixture.h"
#include "tests/support/TempFolder.h"
#include "viewer/controls/SegmentButtonGroup.h"
#include "viewer/controls/TransparentSlider.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/FullscreenController.h"
#include "viewer/tools/ScanTransformManipulation.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::MainPageController;
using Tavrisk::ScanItem;
using Tavrisk::Support::Answer;
using Tavrisk::Support::DemoApp;
using Tavrisk::Support::DemoService;
using Page = Tavrisk::MainPageController::MainPage;

// Adds nothing of its own: starting the app, taps, waits and the download folder all come with
// RoadFixture.
class ScanRoadTest : public Tavrisk::Testing::RoadFixture {};

TEST_F(ScanRoadTest, SignInDownloadOpenAndRemember) {
    // Capturing begins before the app starts, so the check of the log at the end also covers
    // start-up and sign-in.
    Engine::Log::Capture log;
    Start(std::chrono::milliseconds(1), 64);  // a package of several reads
    SignIn();
    std::vector<std::string> names;
    for (const auto& row : app_->Rows())
        names.push_back(row->fileNameDisplay->text());
    EXPECT_EQ(names, (std::vector<std::string>{"Head phantom.vxl", "Sphere phantom.vxl", "Ramp phantom.vxl"}))
        << "newest first";

    Engine::Handle<ScanItem> row = app_->Rows().front();
    std::vector<std::string> labels;
    std::vector<float> values;
    // Label and bar value are recorded together at each text change, so both lists have the same
    // length and labels[i] belongs to values[i].
    row->progressBar->onTextChanged.AddListener([&](const std::string& text) {
        labels.push_back(text);
        values.push_back(row->progressBar->value());
    });
    // The first tap on a row that is not on the device downloads it; the same tap after the
    // download opens it.
    ASSERT_TRUE(Tap(row));
    ASSERT_TRUE(Until([&] { return !ScanItem::DownloadingItem(); }));
    // Fatal on purpose: finding this label proves that the lists are not empty, which the end() -
    // 1 below needs.
    ASSERT_NE(std::find(labels.begin(), labels.end(), "100% - Extracting files"), labels.end());
    // The extraction label contains "% - " as well, so four matches mean at least three others or
    // repeats of it along the way.
    EXPECT_GT(std::count_if(labels.begin(), labels.end(),
                            [](const std::string& l) { return l.find("% - ") != std::string::npos; }),
              3);
    // The last value is left out of the order check, so 0.2, 0.6, 1.0, 0.0 would pass while 0.6,
    // 0.2, 1.0, 1.0 would fail.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end() - 1)) << "the bar only moves forward";
    // The package is stored under the scan's id inside a folder of the same name; after extraction
    // only its contents may stay.
    EXPECT_FALSE(fs::exists(Downloads() / row->id() / row->id())) << "the package is gone";
    EXPECT_TRUE(fs::is_regular_file(Downloads() / row->id() / "head.vxl"));
    EXPECT_EQ(row->statusDisplay->text(), "Downloaded");

    bool loaded = false;
    // Added before the tap that opens the scan, so the report cannot be missed.
    Tavrisk::VolumeFileLoader::LoadingComplete().AddListener([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(Tap(row));
    // The load report, the page change and the active volume need not come in the same frame, so
    // the wait asks for all three at once.
    ASSERT_TRUE(
        Until([&] { return loaded && PageIs(Page::SCAN_VIEW) && Tavrisk::VolumeComponent::active(); }));
    const auto& recent = app_->library().library->recentScans();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].scanID, row->id());
    // The strip is stored as a JSON array of scan ids, which is what a later start of the app has
    // to rebuild it from.
    EXPECT_EQ(Engine::Preferences::GetString("RecentScans"), "[\"" + row->id() + "\"]");

    // Besides the credentials, "Bearer" stands for an authorisation header and "http" for any
    // address, so a logged request would show up even if its token were unknown to the test.
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(app_->service()->Password()), std::string::npos) << line;
        EXPECT_EQ(line.find(app_->service()->Email()), std::string::npos) << line;
        EXPECT_EQ(line.find("Bearer"), std::string::npos) << line;
        EXPECT_EQ(line.find("http"), std::string::npos) << line;
    }
}

TEST_F(ScanRoadTest, EachShownScanResetsTheViewersControls) {
    Start();
    SignIn();
    Tavrisk::ViewerPage& page = app_->viewer();
    const Tavrisk::ViewerTools& tools = page.tools;
    bool loaded = false;
    // One listener serves both openings, which is why the flag has to be cleared in between.
    Tavrisk::VolumeFileLoader::LoadingComplete().AddListener([&](bool ok) { loaded = ok; });
    // Downloads a row and then opens it, so it expects a row that is not on the device yet. A
    // failed ASSERT in here leaves only the lambda, and the test goes on after the call.
    const auto open = [&](const Engine::Handle<ScanItem>& row) {
        ASSERT_TRUE(Tap(row));  // download
        ASSERT_TRUE(Until([&] { return !ScanItem::DownloadingItem(); }));
        // Without this the true left by the first scan would satisfy the second scan's wait before
        // its own load had finished.
        loaded = false;
        ASSERT_TRUE(Tap(row));  // open
        ASSERT_TRUE(
            Until([&] { return loaded && PageIs(Page::SCAN_VIEW) && Tavrisk::VolumeComponent::active(); }));
    };
    open(app_->Rows().at(0));
    // A lambda and not a stored value, because the position is read again after the pinch and
    // after the second scan opens.
    const auto camera = [&] { return page.viewer.viewCamera->transform().position().z; };
    EXPECT_FLOAT_EQ(camera(), -2.0f);
    // The shown scan opens in the 3D view, full screen; the slices wait beside it.
    using Tavrisk::FullscreenController;
    using Tavrisk::ScanView;
    EXPECT_EQ(FullscreenController::CurrentView, ScanView::Volume);
    // The main area's picture is compared only after a further frame, as it is again after the
    // swap below.
    Frame();
    EXPECT_EQ(page.mainView->texture(), page.viewer.viewTarget) << "the 3D view fills the main area";
    // The views beside the main one, in order; sagittal is at index 1, the index of the thumbnail
    // tapped below.
    EXPECT_EQ(page.layout->shown, (std::array{ScanView::Transverse, ScanView::Sagittal, ScanView::Coronal}));
    EXPECT_EQ(page.viewTools.crosshairs.size(), 3u);

    // Turned, zoomed and made translucent on the viewer page, through its controls.
    tools.ScriptOrbit(40, 10, frame());
    // The pinch of 0.5 brings the camera from -2.0 to -1.5.
    tools.ScriptPinch(0.5f, frame());
    tools.ScriptColourValue(Tavrisk::ViewerTools::ColourMember::Opacity, 0.3f, frame());
    tools.ScriptColourValue(Tavrisk::ViewerTools::ColourMember::Contrast, 0.6f, frame());
    // These are fatal because the resets checked at the end would prove nothing if the controls
    // had not changed anything first.
    ASSERT_NEAR(camera(), -1.5f, 1e-4f);
    ASSERT_FLOAT_EQ(page.viewer.volume->opacity(), 0.3f);
    ASSERT_NE(tools.orbit->scanTarget->rotation(), Engine::Quaternion::identity);
    // A tap on the small sagittal view makes it the full-screen view, and the 3D view takes its place.
    ASSERT_TRUE(DemoApp::Tap(frame(), [&] { return page.thumbnails[1]->Click(); }));
    Frame();
    ASSERT_EQ(FullscreenController::CurrentView, ScanView::Sagittal);
    // The 3D view joins at the front of the list and not in the slot that sagittal left, so
    // transverse moves from index 0 to 1.
    EXPECT_EQ(page.layout->shown, (std::array{ScanView::Volume, ScanView::Transverse, ScanView::Coronal}));
    EXPECT_EQ(page.mainView->texture(), page.viewer.slices.at(1).target);

    // Back to the library and into another scan: the camera, the turn and the panel start over.
    ASSERT_TRUE(DemoApp::Tap(frame(), [&] { return page.backButton->Click(); }));
    ASSERT_TRUE(Until([&] { return PageIs(Page::SCAN_LIBRARY); }));
    // The second row has not been downloaded, so both taps in the helper do the same as for the
    // first.
    open(app_->Rows().at(1));
    for (int i = 0; i < 20; ++i)
        Frame();  // the panel's slide
    EXPECT_FLOAT_EQ(camera(), -2.0f);
    EXPECT_EQ(FullscreenController::CurrentView, ScanView::Volume) << "the 3D view is full screen again";
    EXPECT_EQ(page.mainView->texture(), page.viewer.viewTarget);
    EXPECT_EQ(tools.orbit->scanTarget->rotation(), Engine::Quaternion::identity);
    EXPECT_FLOAT_EQ(page.viewer.volume->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(page.viewer.volume->contrast(), 0.0f);
    EXPECT_EQ(tools.colourTabs->index(), 0);
    // The panel must agree with the volume: the first tab is chosen and the slider reads 1.0, the
    // same as the restored opacity.
    EXPECT_FLOAT_EQ(tools.colourSlider->value(), 1.0f);
}

TEST_F(ScanRoadTest, OfflineAtSignInShowsOneWindowAndAsksNothing) {
    Start();
    // Replaced after Start, so the failing answer meets the sign-in attempt.
    server().On("GET", "/generate_204", Answer::Empty(503));
    ASSERT_TRUE(app_->TypeSignIn(frame(), app_->service()->Email(), app_->service()->Password()));
    // NoLoading alone could already hold before the attempt has begun, so the wait also needs the
    // probe to have been asked.
    ASSERT_TRUE(Until([&] { return NoLoading() && RequestsTo("/generate_204") > 0; }));
    // Extra frames give a second window or a late request the time to appear before they are
    // counted.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(main().popups->uniqueMessages().size(), 1u);
    EXPECT_EQ(main().popups->uniqueMessages()[0]->bodyText->text(),
              "You appear to be offline, please check your device's internet connection.");
    EXPECT_EQ(RequestsTo("/api/Me/AccessToken"), 0u);
    EXPECT_TRUE(PageIs(Page::LOGIN));
}

TEST_F(ScanRoadTest, A401OnTheListRefreshesAndRepeatsOnce) {
    Start();
    const std::string list = R"({"Items":[{"Id":"only","FileName":"Only.vxl","Status":"UPLOADED",)"
                             R"("FileMeta":"vxl","CreatedAt":"2024-04-01T10:00:00Z","Size":100}]})";
    int calls = 0;
    // The counter is captured by reference so that it lasts across calls: the first request gets
    // the 401, later ones the list.
    server().On("GET", "/api/Cadro/V2/Simple", [&calls, list](const Tavrisk::Support::Request&) {
        return ++calls == 1 ? Answer::Text(401, "") : Answer::Json(200, list);
    });
    SignIn();
    EXPECT_EQ(app_->Rows().front()->id(), "only");
    // One refused request and one repeat; a third would mean that the list is asked for more often
    // than needed.
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Simple"), 2u);
    // A wait and not a plain comparison, because the library can be shown before the refresh
    // request has reached the server.
    EXPECT_TRUE(Until([&] { return RequestsTo("/api/Me/RefreshToken") == 1; }));
}

TEST_F(ScanRoadTest, CancellingASlowDownloadRemovesItsFolder) {
    // The slow answers keep the download running long enough for the second tap to meet it.
    Start(std::chrono::milliseconds(150));
    SignIn();
    Engine::Handle<ScanItem> row = app_->Rows().front();
    ASSERT_TRUE(Tap(row));
    // Waiting for the package on disk makes sure that there is something to remove when the cancel
    // comes.
    ASSERT_TRUE(Until([&] { return fs::exists(Downloads() / row->id() / row->id()); }));
    ASSERT_TRUE(Tap(row)) << "a tap on a downloading row asks to cancel";
    ASSERT_TRUE(Yes("Are you sure you want to cancel the download?"));
    ASSERT_TRUE(Until([&] { return !ScanItem::DownloadingItem() && NoLoading(); }));
    EXPECT_FALSE(fs::exists(Downloads() / row->id()));
    EXPECT_EQ(row->status(), ScanItem::FileStatus::UPLOADED);
    // rfind with position 0 is a test for a prefix; the time that follows is left open.
    EXPECT_EQ(row->statusDisplay->text().rfind("Expires in ", 0), 0u) << row->statusDisplay->text();
}

TEST_F(ScanRoadTest, LogoutDuringADownloadDeletesItsDataAndTheRows) {
    Start(std::chrono::milliseconds(150));
    SignIn();
    Engine::Handle<ScanItem> row = app_->Rows().front();
    // Copied, because logging out removes the rows and the row can no longer be asked for its id.
    const std::string id = row->id();
    ASSERT_TRUE(Tap(row));
    ASSERT_TRUE(Until([&] { return fs::exists(Downloads() / id / id); }));
    ASSERT_TRUE(DemoApp::Tap(frame(), [&] { return main().logoutButton->Click(); }));
    ASSERT_TRUE(Yes("Are you sure you want to logout?"));
    // All three must hold together: the windows are closed, the rows are gone and the sign-in page
    // is back.
    ASSERT_TRUE(Until([&] { return NoLoading() && app_->Rows().empty() && PageIs(Page::LOGIN); }));
    EXPECT_FALSE(fs::exists(Downloads() / id));
    EXPECT_FALSE(ScanItem::DownloadingItem());
}

TEST_F(ScanRoadTest, ARestartKeepsTheRememberedFormAndTheRecentStrip) {
    Start();
    // Clicks only when the box is off; clicking one that is already on would switch it off.
    ASSERT_TRUE(
        DemoApp::Tap(frame(), [&] { return main().rememberMe->isOn() || main().rememberMe->Click(); }));
    SignIn();
    Engine::Handle<ScanItem> row = app_->Rows().front();
    // A copy that outlives the restart, after which the first scene's row is gone.
    const std::string id = row->id();
    ASSERT_TRUE(Tap(row));
    ASSERT_TRUE(Until([&] { return !ScanItem::DownloadingItem(); }));
    ASSERT_TRUE(Tap(row));
    ASSERT_TRUE(Until([&] { return PageIs(Page::SCAN_VIEW); }));

    Restart();
    EXPECT_EQ(main().emailInput->text(), app_->service()->Email());
    EXPECT_EQ(main().passwordInput->text(), app_->service()->Password());
    // The remembered form is filled at once, but the strip stays empty until the library has been
    // refreshed after signing in.
    EXPECT_TRUE(app_->library().library->recentScans().empty());
    // Nothing is typed here, so the sign-in succeeds only with what the form remembered.
    ASSERT_TRUE(DemoApp::Tap(frame(), [&] { return main().loginButton->Click(); }));
    ASSERT_TRUE(Until([&] { return PageIs(Page::SCAN_LIBRARY) && NoLoading(); }));
    const auto& recent = app_->library().library->recentScans();
    ASSERT_EQ(recent.size(), 1u) << "rebuilt after the first refresh";
    EXPECT_EQ(recent[0].scanID, id);
    // No download runs after the restart, so this status shows that the files from before it were
    // recognised.
    EXPECT_EQ(app_->library().library->scans().at(id)->status(), ScanItem::FileStatus::DOWNLOADED);
}

TEST_F(ScanRoadTest, HostileIdentifiersAndMissingThumbnailsLeaveNoFiles) {
    Start();
    const std::string base = app_->service()->BaseUrl();
    // Used as a folder name, the id ".." would lead out of the folder meant for it; the second
    // item is ordinary and shows that the rest of the list still works.
    server().On(
        "GET", "/api/Cadro/V2/Simple",
        Answer::Json(200, R"({"Items":[{"Id":"..","FileName":"Up.vxl","Status":"UPLOADED","FileMeta":"vxl",)"
                          R"("CreatedAt":"2024-04-02T10:00:00Z"},{"Id":"plain","FileName":"Plain.vxl",)"
                          R"("Status":"UPLOADED","FileMeta":"vxl","CreatedAt":"2024-04-01T10:00:00Z"}]})"));
    // One address per listed item, in the list's order, although only the second item gets a row.
    server().On("POST", "/api/Cadro/V2/Thumbnails",
                Answer::Json(200, "[\"" + base + "/missing/up\",\"" + base + "/missing/plain\"]"));
    SignIn();
    ASSERT_EQ(app_->Rows().size(), 1u);
    EXPECT_EQ(app_->Rows().front()->id(), "plain");
    ASSERT_TRUE(Until([&] { return RequestsTo("/missing/plain") == 1; }));
    // Leaves time for the failed fetch to end, and for a file to appear if one were written for
    // it.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FALSE(fs::exists(Tavrisk::Settings::GlobalSettings::ThumbnailDownloadStorageLocation() / "plain"));
    EXPECT_EQ(RequestsTo("/missing/up"), 0u) << "no row, so no thumbnail";
    // Only the app's own entries appeared beside Downloads.
    for (const auto& entry : fs::directory_iterator(data_.path()))
        EXPECT_TRUE(entry.path().filename() == "Downloads" || entry.path().filename() == "preferences.json" ||
                    entry.path().filename() == "device-id")
            << entry.path();
}

}  // namespace
