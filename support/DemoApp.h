// DemoApp: the whole app in one scene, as `tavrisk demo`, `tavrisk app` and the road tests run it: the main
// scene with the scan library and the viewer on their pages, pointed at a service (the in-process demo
// scan store on 127.0.0.1 unless an address is given; its connectivity probe at the same host), and the
// road of one scan driven through the screens' controls only (typed keys and taps that go through the
// event system as a user's would).
//
// The caller owns the scene and says how a frame runs (headless, in a window, or a test's stepped clock);
// each road step runs frames until its end or a time limit of real time. Main thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/LibraryTemplates.h"
#include "app/MainScene.h"
#include "app/ScanItem.h"
#include "app/ViewerPage.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "support/DemoService.h"

namespace Tavrisk::Support {

class DemoApp {
public:
    struct Options {
        // The service to use; none: the in-process demo scan store.
        std::optional<std::string> serviceUrl;
        DemoService::Options demo;
        int pictureSize = ViewerPage::kPictureSize;
    };

    // Starts the demo scan store (without a service address) and points the base address and the probe at
    // the service. Throws when the demo store cannot start.
    explicit DemoApp(const Options& options);
    ~DemoApp();
    DemoApp(const DemoApp&) = delete;
    DemoApp& operator=(const DemoApp&) = delete;

    // Builds the app into `scene` (not begun), with the input and canvas passes attached; points the
    // settings at the service again first (a restart of the app begins from reset settings).
    void Build(Engine::Scene& scene);
    void PointAtService() const;

    DemoService* service() { return service_.get(); }
    MainScene& main() { return main_; }
    LibraryTemplates::Page& library() { return library_; }
    ViewerPage& viewer() { return viewer_; }

    // ---- The road, through the controls ----
    using Frame = std::function<void()>;
    // Runs frames until `done` holds or `limit` of real time has passed; whether it held.
    static bool FramesUntil(const Frame& frame, const std::function<bool()>& done,
                            std::chrono::milliseconds limit = std::chrono::seconds(30));

    // Types the e-mail and password into the sign-in form; presses its button; both.
    bool FillSignIn(const Frame& frame, const std::string& email, const std::string& password);
    bool PressSignIn(const Frame& frame);
    bool TypeSignIn(const Frame& frame, const std::string& email, const std::string& password);
    // Taps the control (retrying while a page moves in), through the event system.
    static bool Tap(const Frame& frame, const std::function<bool()>& click);
    // The library's rows in their order on the page.
    std::vector<Engine::Handle<ScanItem>> Rows() const;
    // Writes the four views (volume.png, transverse.png, sagittal.png, coronal.png) into `folder`; the paths
    // written, empty when one could not be written.
    std::vector<std::filesystem::path> WriteViews(const std::filesystem::path& folder) const;
    // Draws the canvas (after the frame's cameras) into a picture of the screen's size and writes it.
    bool WriteScreen(const std::filesystem::path& file) const;

private:
    Options options_;
    std::unique_ptr<DemoService> service_;
    MainScene main_;
    LibraryTemplates::Page library_;
    ViewerPage viewer_;
};

}  // namespace Tavrisk::Support
