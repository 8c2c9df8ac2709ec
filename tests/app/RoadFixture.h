// RoadFixture: the whole app (DemoApp) against the demo scan store on 127.0.0.1, on a stepped clock, with a
// data folder of its own; helpers sign in, tap rows and answer questions through the controls, as a user
// would. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/MainPageController.h"
#include "app/ScanItem.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "foundation/GlobalSettings.h"
#include "foundation/LoadingPopupScreen.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupMessageWindow.h"
#include "support/DemoApp.h"
#include "tests/support/TempFolder.h"
#include "viewer/render/VolumeShaders.h"

namespace Tavrisk::Testing {

namespace fs = std::filesystem;
using Tavrisk::MainPageController;
using Tavrisk::ScanItem;
using Tavrisk::Support::Answer;
using Tavrisk::Support::DemoApp;
using Tavrisk::Support::DemoService;
using Page = Tavrisk::MainPageController::MainPage;

// Call Start() before any other helper, since they reach through app_ and scene_, which are empty
// until then. Start() makes the app with its service and a first scene; Restart() replaces the
// scene and keeps the service running.
class RoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, and the reason is printed with
        // it.
        ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
        // Static state outlives a test in the same process, so it is cleared both here and at the
        // end.
        Engine::StaticState::ResetAll();
        Engine::Dispatcher::BindMainThread();
        clock_ = std::make_shared<Engine::ManualClock>();
        Engine::Clock::Install(clock_);
        data_.UseAsDataFolder();
        Tavrisk::VolumeShaders::Register();
        Engine::Graphics::SetScreenSize(800, 600);
        Engine::Canvas::SetScreenSize(Engine::Vector2(800, 600));
    }
    void TearDown() override {
        // Taken down in the reverse order of making: the scene first, then the app that built its
        // objects into it. The members are declared so that plain destruction follows the same
        // order.
        scene_.reset();
        app_.reset();
        Engine::StaticState::ResetAll();
        // Takes the stepped clock out again, so that it does not stay installed after the test.
        Engine::Clock::Install(nullptr);
    }

    // The app against the demo store, its packages sent in pieces `pause` apart.
    void Start(std::chrono::milliseconds pause = std::chrono::milliseconds(1), int scanSize = 24) {
        // A longer pause stretches the download, which leaves a test time to act while it is
        // running.
        DemoApp::Options options;
        options.demo.scanSize = scanSize;
        options.demo.packagePause = pause;
        options.pictureSize = 32;
        app_ = std::make_unique<DemoApp>(options);
        Launch();
    }
    // A fresh scene of the app, as a start of the process on the same data folder would make it.
    void Launch() {
        scene_ = std::make_unique<Engine::Scene>();
        app_->Build(*scene_);
        scene_->Begin();
        Frame();
    }
    void Restart() {
        // The old scene has to go before the static state is cleared. Launch() alone would
        // construct the new scene while the old one still lived.
        scene_.reset();
        Engine::StaticState::ResetAll();
        // Reads the preferences from the folder again, so values that were not saved are not
        // carried over as if they had been.
        Engine::Preferences::Reload();
        Launch();
    }

    void Frame() {
        // Time moves before the frame runs, so the frame sees the new time; sixty calls make one
        // second.
        clock_->Advance(1.0 / 60);
        scene_->RunFrame();
    }
    DemoApp::Frame frame() {
        return [this] { Frame(); };
    }
    bool Until(const std::function<bool()>& done) { return DemoApp::FramesUntil(frame(), done); }

    Tavrisk::MainScene& main() { return app_->main(); }
    Tavrisk::Support::ServiceStandIn& server() { return app_->service()->server(); }
    bool PageIs(Page page) { return main().mainPages->GetPage() == page; }
    // Compares the path without its query and counts from Start() on, across restarts, because the
    // service stays the same.
    std::size_t RequestsTo(const std::string& path) {
        const auto all = server().Requests();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
    }

    // A failed assertion leaves this helper and not the test that called it; a caller that must
    // stop has to check for a fatal failure itself.
    void SignIn() {
        ASSERT_TRUE(app_->TypeSignIn(frame(), app_->service()->Email(), app_->service()->Password()));
        // The page alone is not enough: the rows must have arrived and the loading window must be
        // gone before a test can tap anything.
        ASSERT_TRUE(
            Until([&] { return PageIs(Page::SCAN_LIBRARY) && !app_->Rows().empty() && NoLoading(); }));
    }
    bool NoLoading() {
        return main().popups->sceneObject().GetComponentsInChildren<Tavrisk::LoadingPopupScreen>().empty();
    }
    bool Tap(const Engine::Handle<ScanItem>& row) {
        return DemoApp::Tap(frame(),
                            [&] { return row->sceneObject().GetComponent<Engine::Button>()->Click(); });
    }
    // Presses "Yes" on the open question window with `body`.
    bool Yes(const std::string& body) {
        // Looks for the window by its exact text, as several may be open, and skips windows
        // without a body text. Gives false when none matches.
        return DemoApp::Tap(frame(), [&] {
            for (const auto& w :
                 main().popups->sceneObject().GetComponentsInChildren<Tavrisk::PopupMessageWindow>())
                if (w->bodyText && w->bodyText->text() == body)
                    return w->acceptButton->Click();
            return false;
        });
    }
    static fs::path Downloads() { return Tavrisk::Settings::GlobalSettings::DownloadStorageLocation(); }

    std::shared_ptr<Engine::ManualClock> clock_;
    Tavrisk::Testing::TempFolder data_;
    std::unique_ptr<DemoApp> app_;
    std::unique_ptr<Engine::Scene> scene_;
};

}  // namespace Tavrisk::Testing
