// The app in a real window on a virtual X server, driven only through the window system (xdotool's keys,
// clicks, wheel and drags) along the whole road: sign-in with typed keys, a second factor by SMS, the library
// scrolled to its last row, a download, the scan opened, the transfer-function window dragged by its title,
// back to the library, log out. At each step the frame the window shows is read back and checked for what
// that step must show (text drawn in a field, the row scrolled in, the bar filling, the volume, the window
// where it was dropped).
//
// Skipped, with a message, where Xvfb is not installed, unless the variable CI is set: CI must run it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainPageController.h"
#include "app/ScanItem.h"
#include "app/ViewerPage.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/Rect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/window/Window.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupMessageWindow.h"
#include "foundation/ProgressBar.h"
#include "support/DemoApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualDisplay.h"
#include "viewer/controls/SimpleWindow.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Tavrisk::Support::DemoApp;
using Tavrisk::Testing::FindProgram;
using Tavrisk::Testing::RunProgram;

// The height is also what turns the engine's upward y into the window system's downward y, so the
// window must open at exactly this size.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Corners 0 and 2 are opposite ones, the lower left and the upper right: (100, 50) and (300, 90)
// give a rectangle at (100, 50), 200 wide and 40 high. A transform that is not a RectTransform
// makes the cast throw std::bad_cast.
Engine::Rect ScreenRect(const Engine::Transform& transform) {
    const auto corners = dynamic_cast<const Engine::RectTransform&>(transform).GetWorldCorners();
    return Engine::Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y);
}

// How many pixels of `picture` inside `area` (screen units, y up) are near `colour`.
int PixelsNear(const Engine::Texture2D& picture, const Engine::Rect& area, const Engine::Color& colour) {
    int count = 0;
    // The area is cut to the picture: one reaching from -10 to 30 is scanned from 0 to 29. An area
    // wholly outside leaves an empty range and counts 0.
    const int x0 = std::max(0, static_cast<int>(area.xMin())),
              x1 = std::min(picture.width(), static_cast<int>(area.xMax()));
    const int y0 = std::max(0, static_cast<int>(area.yMin())),
              y1 = std::min(picture.height(), static_cast<int>(area.yMax()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Engine::Color c = picture.GetPixel(x, y);
            // The three channel differences are summed and alpha is ignored. Differences of 0.05
            // each make 0.15 and count; 0.1 each make 0.3 and do not. The comparison yields 0 or
            // 1, which is added.
            count += std::abs(c.r - colour.r) + std::abs(c.g - colour.g) + std::abs(c.b - colour.b) < 0.2f;
        }
    return count;
}
// The pixels of a label drawn in its own colour: how much of its text the frame shows.
int Ink(const Engine::Texture2D& picture, const Engine::Text& label) {
    // Anything of that colour inside the rectangle counts, and blended glyph edges may not, so
    // callers compare with rough thresholds and not with exact numbers.
    return PixelsNear(picture, ScreenRect(label.transform()), label.color());
}
// The share of an image's rectangle drawn in the image's colour.
float Share(const Engine::Texture2D& picture, const Engine::Image& image) {
    const Engine::Rect r = ScreenRect(image.transform());
    // The floor of 1 keeps a collapsed rectangle from dividing by zero. Parts that lie off the
    // picture stay in the area, so they lower the share.
    const float area = std::max(1.0f, r.width * r.height);
    return static_cast<float>(PixelsNear(picture, r, image.color())) / area;
}

// The steps form one chain, with each page reached from the one before. Every action goes out
// through xdotool, frames then run until the app's state shows its effect, and after that the
// drawn frame is read. ASSERT guards what later steps rely on; most pixel checks are EXPECT, so a
// drawing difference does not hide the steps after it.
TEST(AppWindowTest, TheWholeRoadThroughTheWindowSystem) {
    const std::filesystem::path xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        if (std::getenv("CI"))
            FAIL() << "Xvfb is not installed (scripts/setup installs it); CI must run the window test";
        GTEST_SKIP() << "Xvfb is not installed: the window test does not run here";
    }
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is not installed (scripts/setup installs it)";
    // A test before this one may have made the headless context: the window takes the process's graphics
    // over, as it would at start-up.
    if (Engine::GraphicsContext::Alive())
        Engine::GraphicsContext::Lose("the window takes the graphics over");
    // Declared before the window, so that it is destroyed after it: the window needs its X server
    // until it is closed.
    Tavrisk::Testing::VirtualDisplay display(xvfb);
    ASSERT_EQ(display.error(), "");
#if defined(__SANITIZE_ADDRESS__)
    // The window system's libraries keep blocks that the leak checker cannot name (see WindowTest).
    __lsan_disable();
    // The destructor pairs with the call above on every way out, including the early return of a
    // failed ASSERT.
    struct Resume {
        ~Resume() { __lsan_enable(); }
    } resume;
#endif
    // Clears what earlier tests in the same process left in static state, before anything below
    // sets up its own.
    Engine::StaticState::ResetAll();
    Engine::Dispatcher::BindMainThread();
    // Engine time moves only when the test advances it, so an animation's progress depends on the
    // frames run and not on the machine's speed.
    auto clock = std::make_shared<Engine::ManualClock>();
    Engine::Clock::Install(clock);
    Tavrisk::Testing::TempFolder data;
    data.UseAsDataFolder();

    std::unique_ptr<Engine::Window> window =
        Engine::Window::Open(Engine::Window::Options{.title = "Tavrisk", .width = kWidth, .height = kHeight});
    ASSERT_TRUE(window);
    Tavrisk::VolumeShaders::Register();
    DemoApp::Options options;
    options.demo.scanSize = 32;
    // Slow enough that a frame of the download in progress can be read.
    options.demo.packagePause = std::chrono::milliseconds(60);
    // Without it the sign-in would not stop at the MFA_REQUEST page that the test waits for.
    options.demo.secondFactor = true;
    options.pictureSize = 128;
    {
        // The inner block ends the lives of the scene and then the app while the window, and with
        // it the graphics, is still open.
        DemoApp app(options);
        // The demo's scans, then older ones, more than the page holds (those are never downloaded).
        nlohmann::json items = nlohmann::json::array();
        for (const auto& scan : app.service()->Scans())
            items.push_back({{"Id", scan.id},
                             {"FileName", scan.fileName},
                             {"Size", 200000},
                             {"Status", "UPLOADED"},
                             {"FileMeta", "vxl"},
                             {"CreatedAt", scan.createdAt}});
        // The day falls as the number rises, from 09 for i = 0 to 01 for i = 8, so a higher number
        // is an older scan. Nine entries keep the day to a single digit after the fixed zero.
        for (int i = 0; i < 9; ++i)
            items.push_back({{"Id", "old" + std::to_string(i)},
                             {"FileName", "Older scan " + std::to_string(i + 1)},
                             {"Size", 200000},
                             {"Status", "UPLOADED"},
                             {"FileMeta", "vxl"},
                             {"CreatedAt", "2020-01-0" + std::to_string(9 - i) + "T10:00:00Z"}});
        // Takes the place of the service's own list before the app is built, so the first library
        // request already gets the long one.
        app.service()->server().On(
            "GET", "/api/Cadro/V2/Simple",
            Tavrisk::Support::Answer::Json(200, nlohmann::json{{"Items", items}}.dump()));
        Engine::Scene scene;
        app.Build(scene);
        scene.Begin();
        const DemoApp::Frame frame = [&] {
            // The clock moves first, so the frame is computed and drawn for the new time.
            clock->Advance(1.0 / 60);
            window->RunFrame(scene);
        };
        // The condition never comes true, so frames run until the time limit ends the call. It is
        // for transitions that leave no state to wait for.
        const auto settle = [&](int ms) {
            DemoApp::FramesUntil(
                frame, [] { return false; }, std::chrono::milliseconds(ms));
        };
        // Returns whether the condition came true before FramesUntil gave up, which is why its
        // calls stand inside ASSERT or EXPECT.
        const auto until = [&](const std::function<bool()>& done) {
            return DemoApp::FramesUntil(frame, done);
        };
        frame();
        const std::string id = std::to_string(window->nativeId());
        // The engine counts y upwards and X counts it downwards: the point (100, 550) becomes
        // "100" and "50". Fractions are cut off, so a position can be off by up to a pixel.
        const auto x11 = [&](const Engine::Vector2& p) {
            return std::vector<std::string>{std::to_string(static_cast<int>(p.x)),
                                            std::to_string(kHeight - static_cast<int>(p.y))};
        };
        // True means that xdotool ran without an error, not that the app has reacted. Input is
        // handled when frames run, so callers follow it with until or settle.
        const auto xdotool = [&](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), "xdotool");
            return RunProgram(arguments) == 0;
        };
        const auto moveTo = [&](const Engine::Vector2& p) {
            // The --window argument makes the coordinates relative to the app's window, wherever
            // it lies on the virtual screen.
            const std::vector<std::string> at = x11(p);
            return xdotool({"mousemove", "--window", id, at[0], at[1]});
        };
        // A click at a control's centre, in the window's coordinates (y down).
        const auto click = [&](const Engine::Selectable& control) {
            return moveTo(control.ScreenPoint()) && xdotool({"click", "1"});
        };
        // Keys go to whatever has the focus and name no field, so callers wait for isFocused
        // before typing.
        const auto type = [&](const std::string& text) { return xdotool({"type", "--delay", "20", text}); };
        // The frame last shown: it was drawn from the state each step has just checked.
        const auto read = [&] { return window->ReadFrame(); };
        const auto keep = [&](const std::shared_ptr<Engine::Texture2D>& shown, const std::string& name) {
            // Pictures are written when TAVRISK_PICTURES names a folder; unset or empty, the call
            // does nothing. The numbers in the names follow the order of the steps.
            if (const char* folder = std::getenv("TAVRISK_PICTURES"); folder && *folder && shown) {
                const std::vector<std::uint8_t> png = shown->EncodeToPNG();
                std::ofstream(std::string(folder) + "/app-window-" + name + ".png", std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()),
                           static_cast<std::streamsize>(png.size()));
            }
        };
        Tavrisk::MainScene& main = app.main();
        using Page = Tavrisk::MainPageController::MainPage;
        using SignIn = Tavrisk::LoginController::Pages;
        const auto subPageIs = [&](SignIn page) {
            return main.loginPages && main.loginPages->GetPageIndex() == static_cast<int>(page);
        };

        // ---- Sign-in with typed keys ----
        settle(300);
        std::shared_ptr<Engine::Texture2D> shown = read();
        const Engine::Text& emailLabel = *main.emailInput->textComponent();
        const Engine::Text& passwordLabel = *main.passwordInput->textComponent();
        // The baseline for the counts after typing: it shows that the field's background is not
        // itself taken for text.
        EXPECT_LT(Ink(*shown, emailLabel), 5) << "the e-mail field starts empty";
        ASSERT_TRUE(click(*main.emailInput));
        ASSERT_TRUE(until([&] { return main.emailInput->isFocused(); }));
        ASSERT_TRUE(type(app.service()->Email()));
        ASSERT_TRUE(until([&] { return main.emailInput->text() == app.service()->Email(); }));
        ASSERT_TRUE(click(*main.passwordInput));
        ASSERT_TRUE(until([&] { return main.passwordInput->isFocused(); }));
        ASSERT_TRUE(type(app.service()->Password()));
        ASSERT_TRUE(until([&] { return main.passwordInput->text() == app.service()->Password(); }));
        shown = read();
        keep(shown, "1-sign-in");
        EXPECT_GT(Ink(*shown, emailLabel), 40) << "the typed e-mail is drawn";
        EXPECT_GT(Ink(*shown, passwordLabel), 10) << "the password's stars are drawn";
        // The label holds one star for each character, while the input's own text, checked above,
        // holds the real password.
        EXPECT_EQ(passwordLabel.text(), std::string(app.service()->Password().size(), '*'));

        // ---- Second factor by SMS ----
        ASSERT_TRUE(click(*main.loginButton));
        ASSERT_TRUE(until([&] { return subPageIs(SignIn::MFA_REQUEST); })) << "no second factor asked for";
        // The page must come to rest first: a click aims at the control's centre as it is now, and
        // a page still sliding would have moved on by the time the press is handled.
        settle(600);
        shown = read();
        keep(shown, "2-second-factor");
        ASSERT_TRUE(main.maskedNumberDisplay);
        EXPECT_GT(Ink(*shown, *main.maskedNumberDisplay), 10) << "the masked number is drawn";
        ASSERT_TRUE(click(*main.smsChoice));
        ASSERT_TRUE(until([&] { return subPageIs(SignIn::MFA_SMS); }));
        settle(600);
        ASSERT_TRUE(click(*main.smsCodeInput));
        ASSERT_TRUE(until([&] { return main.smsCodeInput->isFocused(); }));
        ASSERT_TRUE(type(app.service()->Code()));
        ASSERT_TRUE(until([&] { return main.smsCodeInput->text() == app.service()->Code(); }));
        shown = read();
        keep(shown, "3-sms-code");
        EXPECT_GT(Ink(*shown, *main.smsCodeInput->textComponent()), 10) << "the typed code is drawn";
        ASSERT_TRUE(click(*main.smsSubmit));
        ASSERT_TRUE(until([&] {
            // The 12 rows are the nine older scans added above and the demo's own three.
            return main.mainPages->GetPage() == Page::SCAN_LIBRARY && app.Rows().size() == 12;
        })) << "the library did not open";
        settle(800);

        // ---- The library, scrolled to its last row by the wheel ----
        const auto rows = app.Rows();
        const Engine::Handle<Engine::ScrollView> scroll = app.library().scroll;
        ASSERT_TRUE(scroll);
        shown = read();
        keep(shown, "4-library");
        EXPECT_GT(Ink(*shown, *rows.front()->fileNameDisplay), 20) << "the first row is drawn";
        EXPECT_EQ(Ink(*shown, *rows.back()->fileNameDisplay), 0) << "the last row lies below the page's foot";
        const Engine::Rect viewport = ScreenRect(scroll->transform());
        // Wheel events go to what lies under the pointer, so it is put over the list first.
        ASSERT_TRUE(moveTo(viewport.center()));
        // X reports the wheel as buttons: 5 turns it down and 4 up. Forty turns are meant to be
        // more than enough, and the wait below accepts the end of the range within half a unit.
        ASSERT_TRUE(xdotool({"click", "--repeat", "40", "--delay", "15", "5"}));
        ASSERT_TRUE(until([&] { return scroll->scrollOffset() >= scroll->maxScrollOffset() - 0.5f; }));
        settle(300);
        shown = read();
        keep(shown, "5-library-last-row");
        const Engine::Rect last = ScreenRect(rows.back()->transform());
        // With y upwards, a lower edge at or above the viewport's lower edge means that the row is
        // not cut off at the foot.
        EXPECT_GE(last.yMin(), viewport.yMin() - 0.5f) << "the last row is inside the page";
        EXPECT_GT(Ink(*shown, *rows.back()->fileNameDisplay), 20) << "the last row is drawn";
        EXPECT_EQ(Ink(*shown, *rows.front()->fileNameDisplay), 0) << "the first row has scrolled away";
        // Back to the top, because the first row is clicked next and has to be in view.
        ASSERT_TRUE(xdotool({"click", "--repeat", "40", "--delay", "15", "4"}));
        ASSERT_TRUE(until([&] { return scroll->scrollOffset() <= 0.5f; }));
        settle(300);

        // ---- Download, then open ----
        Engine::Handle<Tavrisk::ScanItem> row = rows.front();
        // The row's one button serves both steps: the first click starts the download and a click
        // after it has finished opens the scan.
        Engine::Handle<Engine::Button> tap = row->sceneObject().GetComponent<Engine::Button>();
        ASSERT_TRUE(click(*tap));
        const auto fill = row->progressBar->fillRect()->sceneObject().GetComponent<Engine::Image>();
        ASSERT_TRUE(fill);
        // While the download runs, the bar is drawn filling.
        ASSERT_TRUE(until([&] {
            // A width of at least 6 pixels keeps the share below from being measured on a sliver,
            // where the edges would weigh too much.
            return Tavrisk::ScanItem::DownloadingItem() && row->progressBar->normalizedValue() > 0.05f &&
                   ScreenRect(fill->transform()).width >= 6;
        })) << "no download in progress: "
            << row->statusDisplay->text();
        shown = read();
        keep(shown, "6-download");
        EXPECT_GT(Share(*shown, *fill), 0.6f) << "the bar's fill is drawn";
        // Both conditions are needed before the next click: the row has its file, and no download
        // is marked as running any more.
        ASSERT_TRUE(until([&] {
            return row->status() == Tavrisk::ScanItem::FileStatus::DOWNLOADED &&
                   !Tavrisk::ScanItem::DownloadingItem();
        })) << "the download did not end: "
            << row->statusDisplay->text();
        settle(200);
        ASSERT_TRUE(click(*tap));
        ASSERT_TRUE(until([&] {
            return Tavrisk::VolumeComponent::active() && main.mainPages->GetPage() == Page::SCAN_VIEW;
        })) << "the scan did not open";
        // The scan-view mask fades once the page has slid in.
        ASSERT_TRUE(until([&] { return main.scanView->background->alpha() == 0.0f; }));
        shown = read();
        keep(shown, "7-viewer");
        {
            // The 3D view's picture holds the volume: pixels that stand out from its dark background.
            const auto corners = app.viewer().mainView->rectTransform()->GetWorldCorners();
            // The background is sampled 3 pixels in from the lower left corner, away from the
            // view's edge, and the other pixels are compared with it.
            const Engine::Color background =
                shown->GetPixel(static_cast<int>(corners[0].x) + 3, static_cast<int>(corners[0].y) + 3);
            EXPECT_LT(background.r + background.g + background.b, 0.6f) << "the 3D view's dark background";
            int standOut = 0;
            int total = 0;
            // Every second pixel in both directions is enough for a share. The margin of 4 keeps
            // the view's border out of the count.
            for (int y = static_cast<int>(corners[0].y) + 4; y < static_cast<int>(corners[2].y) - 4; y += 2) {
                for (int x = static_cast<int>(corners[0].x) + 4; x < static_cast<int>(corners[2].x) - 4;
                     x += 2) {
                    const Engine::Color c = shown->GetPixel(x, y);
                    ++total;
                    standOut += std::abs(c.r - background.r) + std::abs(c.g - background.g) +
                                    std::abs(c.b - background.b) >
                                0.3f;
                }
            }
            // With the view off the page nothing would be sampled, and the share below would say
            // nothing about the volume.
            ASSERT_GT(total, 100) << "the 3D view is not on the page";
            // More than a fiftieth of the samples must differ: of 10000, at least 201.
            EXPECT_GT(standOut, total / 50) << "the 3D view shows no volume";
        }

        // ---- The transfer-function window, dragged by its title ----
        Tavrisk::ViewerPage& viewer = app.viewer();
        Tavrisk::SimpleWindow& painter = *viewer.tools.painterWindow;
        ASSERT_TRUE(click(*viewer.painterButton));
        ASSERT_TRUE(until([&] { return painter.sceneObject().activeInHierarchy(); }));
        settle(200);
        const Engine::Image& title = *painter.dragRectTransform->sceneObject().GetComponent<Engine::Image>();
        // Kept by value before the drag, as the transform will report the new place afterwards.
        const Engine::Rect opened = ScreenRect(painter.transform());
        shown = read();
        keep(shown, "8-transfer-function");
        EXPECT_GT(Share(*shown, title), 0.6f) << "the window's title bar is drawn";
        const Engine::Rect from = ScreenRect(title.transform());
        // Left and, with y upwards, down: on the X side the pointer's y grows by 150.
        const Engine::Vector2 by(-200, -150);
        ASSERT_TRUE(moveTo(from.center()));
        // Frames run here so that the app knows the pointer is over the title before the button
        // goes down.
        settle(50);
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        settle(50);
        // Five equal moves of (-40, -30), with frames between them, so that the window follows a
        // drag in progress and not a single jump.
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(moveTo(from.center() + by * (static_cast<float>(i) / 5)));
            settle(30);
        }
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        settle(200);
        const Engine::Rect moved = ScreenRect(painter.transform());
        // The tolerance of 2 leaves room for pointer positions cut to whole pixels.
        EXPECT_NEAR(moved.x, opened.x + by.x, 2.0f);
        EXPECT_NEAR(moved.y, opened.y + by.y, 2.0f);
        shown = read();
        keep(shown, "9-transfer-function-dragged");
        EXPECT_GT(Share(*shown, title), 0.6f) << "the title bar is drawn where it was dropped";
        // Measured over the title's old rectangle, since Share would follow the title to its new
        // place. Little of its colour there means that the window moved and was not drawn twice.
        EXPECT_LT(static_cast<float>(PixelsNear(*shown, from, title.color())) / (from.width * from.height),
                  0.2f)
            << "and no longer where it was";

        // ---- Back to the library, then log out ----
        ASSERT_TRUE(click(*viewer.backButton));
        // The page value can change before the slide ends, so frames run on before the picture is
        // read.
        ASSERT_TRUE(until([&] { return main.mainPages->GetPage() == Page::SCAN_LIBRARY; }));
        settle(800);
        shown = read();
        keep(shown, "10-back");
        EXPECT_GT(Ink(*shown, *rows.front()->fileNameDisplay), 20) << "the library is drawn again";
        ASSERT_TRUE(click(*main.logoutButton));
        Engine::Handle<Tavrisk::PopupMessageWindow> question;
        ASSERT_TRUE(until([&] {
            // The window is found by its question, so another message on screen is not taken for
            // it; a window without a body text is passed over.
            for (const auto& w :
                 main.popups->sceneObject().GetComponentsInChildren<Tavrisk::PopupMessageWindow>())
                if (w->bodyText && w->bodyText->text() == "Are you sure you want to logout?")
                    question = w;
            return static_cast<bool>(question);
        }));
        settle(500);
        shown = read();
        keep(shown, "11-logout-question");
        EXPECT_GT(Ink(*shown, *question->bodyText), 40) << "the question is drawn";
        ASSERT_TRUE(click(*question->acceptButton));
        ASSERT_TRUE(until([&] { return main.mainPages->GetPage() == Page::LOGIN; })) << "not signed out";
        settle(800);
        shown = read();
        keep(shown, "12-signed-out");
        ASSERT_TRUE(main.loginButton->buttonText);
        EXPECT_GT(Ink(*shown, *main.loginButton->buttonText), 10) << "the sign-in page is drawn";
        // Checked with a wait, since the rows may go some frames after the page has changed.
        EXPECT_TRUE(until([&] { return app.Rows().empty(); })) << "the rows went with the account";
    }
    // Closed by hand, so that the static state is reset with no window left, and while the virtual
    // display is still up.
    window.reset();
    Engine::StaticState::ResetAll();
    // Withdraws the manual clock, so that a later test does not run on time that stands still.
    Engine::Clock::Install(nullptr);
}

}  // namespace
