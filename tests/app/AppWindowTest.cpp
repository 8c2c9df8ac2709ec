// The app in a real window on a virtual X server: the demo account signs in with clicks and keys sent
// through the window system, the first scan is downloaded and opened, and the frame read back shows the
// viewer page with the 3D view drawn.
//
// Skipped, with a message, where Xvfb is not installed, unless the variable CI is set: CI must run it.
#include <gtest/gtest.h>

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
#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/Window.h"
#include "support/DemoApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualDisplay.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Tavrisk::Support::DemoApp;
using Tavrisk::Testing::FindProgram;
using Tavrisk::Testing::RunProgram;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

TEST(AppWindowTest, SignInOpenTheFirstScanAndShowTheViewer) {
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
    Tavrisk::Testing::VirtualDisplay display(xvfb);
    ASSERT_EQ(display.error(), "");
#if defined(__SANITIZE_ADDRESS__)
    // The window system's libraries keep blocks that the leak checker cannot name (see WindowTest).
    __lsan_disable();
    struct Resume {
        ~Resume() { __lsan_enable(); }
    } resume;
#endif
    Engine::StaticState::ResetAll();
    Engine::Dispatcher::BindMainThread();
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
    options.demo.packagePause = std::chrono::milliseconds(1);
    options.pictureSize = 128;
    {
        DemoApp app(options);
        Engine::Scene scene;
        app.Build(scene);
        scene.Begin();
        const DemoApp::Frame frame = [&] {
            clock->Advance(1.0 / 60);
            window->RunFrame(scene);
        };
        frame();
        const std::string id = std::to_string(window->nativeId());
        // A click at a control's centre, in the window's coordinates (y down).
        const auto click = [&](const Engine::Selectable& control) {
            const Engine::Vector2 p = control.ScreenPoint();
            return RunProgram({"xdotool", "mousemove", "--window", id, std::to_string(static_cast<int>(p.x)),
                               std::to_string(kHeight - static_cast<int>(p.y)), "click", "1"}) == 0;
        };
        const auto type = [](const std::string& text) {
            return RunProgram({"xdotool", "type", "--delay", "20", text}) == 0;
        };
        Tavrisk::MainScene& main = app.main();

        // Let the sign-in page settle, then fill the form as a user would.
        DemoApp::FramesUntil(
            frame, [] { return false; }, std::chrono::milliseconds(300));
        ASSERT_TRUE(click(*main.emailInput));
        ASSERT_TRUE(DemoApp::FramesUntil(frame, [&] { return main.emailInput->isFocused(); }));
        ASSERT_TRUE(type(app.service()->Email()));
        ASSERT_TRUE(
            DemoApp::FramesUntil(frame, [&] { return main.emailInput->text() == app.service()->Email(); }));
        ASSERT_TRUE(click(*main.passwordInput));
        ASSERT_TRUE(DemoApp::FramesUntil(frame, [&] { return main.passwordInput->isFocused(); }));
        ASSERT_TRUE(type(app.service()->Password()));
        ASSERT_TRUE(DemoApp::FramesUntil(
            frame, [&] { return main.passwordInput->text() == app.service()->Password(); }));
        ASSERT_TRUE(click(*main.loginButton));
        ASSERT_TRUE(DemoApp::FramesUntil(frame, [&] {
            return main.mainPages->GetPage() == Tavrisk::MainPageController::MainPage::SCAN_LIBRARY &&
                   !app.Rows().empty();
        })) << "the library did not open";
        DemoApp::FramesUntil(
            frame, [] { return false; }, std::chrono::milliseconds(500));

        Engine::Handle<Tavrisk::ScanItem> row = app.Rows().front();
        Engine::Handle<Engine::Button> tap = row->sceneObject().GetComponent<Engine::Button>();
        ASSERT_TRUE(click(*tap));
        ASSERT_TRUE(DemoApp::FramesUntil(frame,
                                         [&] {
                                             return row->status() ==
                                                        Tavrisk::ScanItem::FileStatus::DOWNLOADED &&
                                                    !Tavrisk::ScanItem::DownloadingItem();
                                         }))
            << "the download did not end: " << row->statusDisplay->text();
        ASSERT_TRUE(click(*tap));
        ASSERT_TRUE(DemoApp::FramesUntil(frame, [&] {
            return Tavrisk::VolumeComponent::active() &&
                   main.mainPages->GetPage() == Tavrisk::MainPageController::MainPage::SCAN_VIEW;
        })) << "the scan did not open";
        // The scan-view mask fades once the page has slid in.
        ASSERT_TRUE(DemoApp::FramesUntil(frame, [&] { return main.scanView->background->alpha() == 0.0f; }));
        frame();

        // The 3D view's picture on the page holds the volume: pixels that stand out from its dark background.
        const std::shared_ptr<Engine::Texture2D> shown = window->ReadFrame();
        ASSERT_TRUE(shown);
        if (const char* folder = std::getenv("TAVRISK_PICTURES"); folder && *folder) {
            const std::vector<std::uint8_t> png = shown->EncodeToPNG();
            std::ofstream(std::string(folder) + "/app-window.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        const auto corners = app.viewer().mainView->rectTransform()->GetWorldCorners();
        const Engine::Color background =
            shown->GetPixel(static_cast<int>(corners[0].x) + 3, static_cast<int>(corners[0].y) + 3);
        EXPECT_LT(background.r + background.g + background.b, 0.6f) << "the 3D view's dark background";
        int standOut = 0;
        int total = 0;
        for (int y = static_cast<int>(corners[0].y) + 4; y < static_cast<int>(corners[2].y) - 4; y += 2) {
            for (int x = static_cast<int>(corners[0].x) + 4; x < static_cast<int>(corners[2].x) - 4; x += 2) {
                const Engine::Color c = shown->GetPixel(x, y);
                ++total;
                standOut += std::abs(c.r - background.r) + std::abs(c.g - background.g) +
                                std::abs(c.b - background.b) >
                            0.3f;
            }
        }
        ASSERT_GT(total, 100) << "the 3D view is not on the page";
        EXPECT_GT(standOut, total / 50) << "the 3D view shows no volume";
    }
    window.reset();
    Engine::StaticState::ResetAll();
    Engine::Clock::Install(nullptr);
}

}  // namespace
