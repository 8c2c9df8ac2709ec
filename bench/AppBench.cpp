// The app in a window on a virtual X server (Xvfb, started here), against the demo store in this process,
// driven through the window system's own event queue (SDL mouse events at each button's centre) with every
// frame read back.
//
// BM_Taps: for each button of the road, the frames and milliseconds from the tap to the first frame whose
// picture differs from the one before the tap ("*_frames", goal at most 2; the work a tap starts, a sign-in
// call or a download, comes on top: "*_done_ms" is until that work has ended), beside "frame_ms", the
// floor: what one frame of the same window costs, drawn unchanged. "painter_open_ms" is the tap on
// "Transfer Function" to the frame that shows its window (goal at most 100).
//
// BM_Idle: the process's CPU (all threads) while the window's own loop runs untouched for
// TAVRISK_IDLE_SECONDS (10 by default) on the sign-in page, the library and the viewer, as a share of one
// core (goal at most 2 %).
//
// Skipped where Xvfb is not installed.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/MainPageController.h"
#include "app/MainScene.h"
#include "app/ScanItem.h"
#include "app/ViewerPage.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/Window.h"
#include "foundation/PopupMessageWindow.h"
#include "support/DemoApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualDisplay.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"

namespace {

using Tavrisk::MainPageController;
using Tavrisk::ScanItem;
using Tavrisk::Support::DemoApp;
using SteadyClock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

double Milliseconds(SteadyClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::uint64_t PictureHash(const Engine::Texture2D& picture) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : picture.GetRawTextureData())
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// The road's window and app, built once per benchmark.
class Road {
public:
    explicit Road(const std::filesystem::path& xvfb) : display_(xvfb) {
        if (!display_.error().empty())
            return;
        Engine::StaticState::ResetAll();
        Engine::Dispatcher::BindMainThread();
        data_.UseAsDataFolder();
        window_ = Engine::Window::Open(
            Engine::Window::Options{.title = "Tavrisk", .width = kWidth, .height = kHeight});
        Tavrisk::VolumeShaders::Register();
        DemoApp::Options options;
        options.demo.scanSize = 64;
        app_ = std::make_unique<DemoApp>(options);
        app_->Build(scene_);
        scene_.Begin();
        Frames(30);
    }
    ~Road() {
        app_.reset();
        window_.reset();
        Engine::StaticState::ResetAll();
    }

    std::string error() const { return display_.error(); }
    Tavrisk::MainScene& main() { return app_->main(); }
    DemoApp& app() { return *app_; }

    void Frame() { window_->RunFrame(scene_); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    bool FramesUntil(const std::function<bool()>& done, double seconds = 30) {
        const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (SteadyClock::now() > end)
                return false;
            Frame();
        }
        return true;
    }
    std::uint64_t Shown() { return PictureHash(*window_->ReadFrame()); }

    // A press and release at the control's centre, queued as the window system would deliver them.
    void Tap(const Engine::Selectable& control) {
        const Engine::Vector2 p = control.ScreenPoint();
        const float density = window_->pixelDensity();
        const int x = static_cast<int>(p.x / density);
        const int y = static_cast<int>((static_cast<float>(window_->pixelHeight()) - p.y) / density);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = 1;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            e = SDL_Event{};
            e.type = type;
            e.button.windowID = 1;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }

    struct TapFigures {
        int frames = -1;          // tap to the first changed frame
        double ms = -1;           // ... in time
        double doneMs = -1;       // tap to the end of what it started
        double shownDoneMs = -1;  // tap to the first frame drawn after that end
        bool done = false;
    };
    // Taps `control` and draws frames until `done` holds and a frame after it is shown.
    TapFigures Measure(const Engine::Selectable& control, const std::function<bool()>& done) {
        TapFigures f;
        const std::uint64_t before = Shown();
        const SteadyClock::time_point t0 = SteadyClock::now();
        Tap(control);
        const SteadyClock::time_point end = t0 + std::chrono::seconds(30);
        for (int frame = 1; SteadyClock::now() < end; ++frame) {
            Frame();
            const SteadyClock::time_point drawn = SteadyClock::now();
            if (f.frames < 0 && Shown() != before) {
                f.frames = frame;
                f.ms = Milliseconds(drawn - t0);
            }
            if (!f.done && done()) {
                f.done = true;
                f.doneMs = Milliseconds(drawn - t0);
            }
            if (f.done && f.frames >= 0)
                break;
        }
        return f;
    }

    // The floor: one unchanged frame of this window, drawn and read back as the taps' frames are.
    double FrameMs(int frames = 30) {
        const SteadyClock::time_point t0 = SteadyClock::now();
        for (int i = 0; i < frames; ++i) {
            Frame();
            Shown();
        }
        return Milliseconds(SteadyClock::now() - t0) / frames;
    }

    // The window's own loop, left alone: the process's CPU over `seconds`, counted from a second after the
    // loop began (its first frames show the last step's state), as a share of one core.
    double IdleShare(double seconds) {
        double share = 0;
        std::thread closer([&share, seconds, this] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const double cpu0 = ProcessCpuSeconds();
            const SteadyClock::time_point t0 = SteadyClock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            const double cpu = ProcessCpuSeconds() - cpu0;
            share = cpu / std::chrono::duration<double>(SteadyClock::now() - t0).count();
            Engine::Dispatcher::PostToMain([this] { window_->RequestClose(); });
        });
        window_->Run(scene_);
        closer.join();
        window_->CancelClose();
        return share;
    }

    // The question window open now, if any.
    Engine::Handle<Tavrisk::PopupMessageWindow> Question() {
        return scene_.FindObjectOfType<Tavrisk::PopupMessageWindow>();
    }

    bool OnPage(MainPageController::MainPage page) { return main().mainPages->GetPage() == page; }

    bool SignIn() {
        main().emailInput->Type(app_->service()->Email());
        main().passwordInput->Type(app_->service()->Password());
        Frames(3);
        return true;
    }

private:
    Tavrisk::Testing::VirtualDisplay display_;
    Tavrisk::Testing::TempFolder data_;
    std::unique_ptr<Engine::Window> window_;
    std::unique_ptr<DemoApp> app_;
    Engine::Scene scene_;
};

// The road on a new X server; none (and the benchmark skipped) where one cannot be had.
std::unique_ptr<Road> OpenRoad(benchmark::State& state) {
    const std::filesystem::path xvfb = Tavrisk::Testing::FindProgram("Xvfb");
    if (xvfb.empty()) {
        state.SkipWithError("Xvfb is not installed");
        return nullptr;
    }
    auto road = std::make_unique<Road>(xvfb);
    if (!road->error().empty()) {
        state.SkipWithError(road->error().c_str());
        return nullptr;
    }
    return road;
}

void Report(benchmark::State& state, const std::string& name, const Road::TapFigures& f) {
    state.counters[name + "_frames"] = f.frames;
    state.counters[name + "_ms"] = f.ms;
    state.counters[name + "_done_ms"] = f.doneMs;
}

void BM_Taps(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<Road> opened = OpenRoad(state);
        if (!opened)
            return;
        Road& road = *opened;
        Tavrisk::MainScene& main = road.main();
        state.counters["frame_ms"] = road.FrameMs();
        road.SignIn();
        Road::TapFigures signIn = road.Measure(*main.loginButton, [&] {
            return road.OnPage(MainPageController::MainPage::SCAN_LIBRARY) && !road.app().Rows().empty();
        });
        Report(state, "signin", signIn);
        if (!signIn.done) {
            state.SkipWithError("the library did not open");
            return;
        }
        road.Frames(60);
        Engine::Handle<ScanItem> row = road.app().Rows().front();
        Engine::Handle<Engine::Button> rowButton = row->sceneObject().GetComponent<Engine::Button>();
        Report(state, "download", road.Measure(*rowButton, [&] {
            return row->status() == ScanItem::FileStatus::DOWNLOADED && !ScanItem::DownloadingItem();
        }));
        road.Frames(30);
        Report(state, "open", road.Measure(*rowButton, [&] {
            return Tavrisk::VolumeComponent::active() && road.OnPage(MainPageController::MainPage::SCAN_VIEW);
        }));
        road.FramesUntil([&] { return static_cast<bool>(road.app().viewer().layout->painterWindow); });
        road.Frames(120);
        state.counters["viewer_frame_ms"] = road.FrameMs();
        Tavrisk::ViewerPage& viewer = road.app().viewer();
        const auto painterOpen = [&] {
            return viewer.layout->painterWindow && viewer.layout->painterWindow->sceneObject().activeSelf();
        };
        const Road::TapFigures painter = road.Measure(*viewer.painterButton, painterOpen);
        Report(state, "painter", painter);
        state.counters["painter_open_ms"] = painter.doneMs;
        road.Frames(30);
        Report(state, "painter_close", road.Measure(*viewer.painterButton, [&] { return !painterOpen(); }));
        road.Frames(30);
        Report(state, "back", road.Measure(*viewer.backButton, [&] {
            return road.OnPage(MainPageController::MainPage::SCAN_LIBRARY);
        }));
        road.Frames(60);
        Report(state, "logout",
               road.Measure(*main.logoutButton, [&] { return static_cast<bool>(road.Question()); }));
        road.Frames(30);
        if (Engine::Handle<Tavrisk::PopupMessageWindow> question = road.Question()) {
            Report(state, "logout_yes", road.Measure(*question->acceptButton, [&] {
                return road.OnPage(MainPageController::MainPage::LOGIN);
            }));
        }
    }
}

void BM_Idle(benchmark::State& state) {
    const char* configured = std::getenv("TAVRISK_IDLE_SECONDS");
    const double seconds = configured ? std::atof(configured) : 10.0;
    for (auto _ : state) {
        std::unique_ptr<Road> opened = OpenRoad(state);
        if (!opened)
            return;
        Road& road = *opened;
        Tavrisk::MainScene& main = road.main();
        state.counters["signin_cpu_pct"] = 100 * road.IdleShare(seconds);
        road.SignIn();
        road.Tap(*main.loginButton);
        if (!road.FramesUntil([&] {
                return road.OnPage(MainPageController::MainPage::SCAN_LIBRARY) && !road.app().Rows().empty();
            })) {
            state.SkipWithError("the library did not open");
            return;
        }
        state.counters["library_cpu_pct"] = 100 * road.IdleShare(seconds);
        Engine::Handle<ScanItem> row = road.app().Rows().front();
        Engine::Handle<Engine::Button> rowButton = row->sceneObject().GetComponent<Engine::Button>();
        road.Tap(*rowButton);
        road.FramesUntil([&] { return row->status() == ScanItem::FileStatus::DOWNLOADED; });
        road.Frames(10);
        road.Tap(*rowButton);
        road.FramesUntil([&] {
            return Tavrisk::VolumeComponent::active() && road.OnPage(MainPageController::MainPage::SCAN_VIEW);
        });
        state.counters["viewer_cpu_pct"] = 100 * road.IdleShare(seconds);
        // A focused field blinks its caret: two frames a second, and only while it has the focus.
        road.Tap(*road.app().viewer().backButton);
        road.FramesUntil([&] { return road.OnPage(MainPageController::MainPage::SCAN_LIBRARY); });
        road.Tap(*main.logoutButton);
        road.FramesUntil([&] { return static_cast<bool>(road.Question()); });
        road.Frames(30);
        road.Tap(*road.Question()->acceptButton);
        road.FramesUntil([&] { return road.OnPage(MainPageController::MainPage::LOGIN); });
        road.Tap(*main.emailInput);
        road.FramesUntil([&] { return main.emailInput->isFocused(); });
        state.counters["focused_field_cpu_pct"] = 100 * road.IdleShare(seconds);
    }
}

BENCHMARK(BM_Taps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Idle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
