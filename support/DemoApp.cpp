/*
 * Runs the assembled app against one service and drives its sign-in form. The constructor starts
 * the demo store when no address was given and sets the addresses; Build then fills main_, viewer_
 * and library_, which the later steps read, so it has to come before them. The road steps share
 * FramesUntil, which alternates a condition with the caller's frame, and the Write methods save
 * what the built scene shows as PNG files.
 */
#include "support/DemoApp.h"

#include <thread>

#include "engine/graphics/RenderTexture.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "foundation/CustomInputField.h"
#include "service/core/ApiSettings.h"
#include "service/core/ConnectionSettings.h"

namespace Tavrisk::Support {
namespace {

// The probe of a service at `address`: "/generate_204" at the same scheme, host and port.
std::string ProbeOf(const std::string& address) {
    // The search for the path starts after the scheme, otherwise the slashes of "://" would count
    // as its start. With "https" the mark is at 5 and the host at 8. Without a path, find gives
    // npos and substr keeps the whole address.
    const std::size_t scheme = address.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t pathStart = address.find('/', hostStart);
    return address.substr(0, pathStart) + "/generate_204";
}

}  // namespace

DemoApp::DemoApp(const Options& options) : options_(options) {
    if (!options_.serviceUrl) {
        service_ = std::make_unique<DemoService>(options_.demo);
        service_->Start();
    }
    // Comes after Start, since the address is read from the running store.
    PointAtService();
}

void DemoApp::PointAtService() const {
    // service_ is null only when serviceUrl holds a value, so the dereference always has one.
    const std::string base = service_ ? service_->BaseUrl() : *options_.serviceUrl;
    Settings::ApiSettings::ActiveUrl() = base;
    Settings::ConnectionSettings::ProbeAddress() = service_ ? service_->ProbeAddress() : ProbeOf(base);
}

DemoApp::~DemoApp() {
    if (service_)
        service_->Stop();
}

void DemoApp::Build(Engine::Scene& scene) {
    PointAtService();
    MainSceneParts parts;
    parts.viewer = [this](Engine::Scene& s, MainScene& m) {
        viewer_ = ViewerPage::Build(s, m.viewerPage, options_.pictureSize);
    };
    parts.library = [this](Engine::Scene& s, MainScene& m) {
        // Reads the loader out of viewer_, so the viewer part must have run before this one.
        library_ = LibraryTemplates::BuildLibraryPage(s, m.libraryContent, viewer_.viewer.loader);
    };
    main_ = MainScene::Build(scene, parts);
    Engine::Input::Attach(scene);
    Engine::CanvasRenderer::Attach(scene);
}

// The condition is tested before the clock, so one that already holds runs no frame, and one that
// the last frame fulfilled still counts after the limit. The short sleep leaves time to the
// service's threads.
bool DemoApp::FramesUntil(const Frame& frame, const std::function<bool()>& done,
                          std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The click itself is the condition: it is tried once per round and no more after it lands. No
// frame follows the successful try.
bool DemoApp::Tap(const Frame& frame, const std::function<bool()>& click) {
    // A page that slides in takes the taps only once it lies on top.
    return FramesUntil(frame, click, std::chrono::seconds(5));
}

bool DemoApp::FillSignIn(const Frame& frame, const std::string& email, const std::string& password) {
    if (!main_.emailInput || !main_.passwordInput)
        return false;
    if (!Tap(frame, [&] { return main_.emailInput->Type(email); }))
        return false;
    if (!Tap(frame, [&] { return main_.passwordInput->Type(password); }))
        return false;
    main_.passwordInput->EndEdit();
    // Lets the app take in the ended edit before the caller goes on.
    frame();
    return true;
}

// True means that the click landed, not that the sign-in succeeded.
bool DemoApp::PressSignIn(const Frame& frame) {
    return main_.loginButton && Tap(frame, [&] { return main_.loginButton->Click(); });
}

bool DemoApp::TypeSignIn(const Frame& frame, const std::string& email, const std::string& password) {
    return FillSignIn(frame, email, password) && PressSignIn(frame);
}

std::vector<Engine::Handle<ScanItem>> DemoApp::Rows() const {
    return library_.library ? library_.library->RowsInOrder() : std::vector<Engine::Handle<ScanItem>>{};
}

std::vector<std::filesystem::path> DemoApp::WriteViews(const std::filesystem::path& folder) const {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::vector<std::filesystem::path> written;
    const auto write = [&](const std::shared_ptr<Engine::RenderTexture>& target, const char* name) {
        const std::filesystem::path file = folder / name;
        if (target && target->WritePNG(file))
            written.push_back(file);
    };
    write(viewer_.viewer.viewTarget, "volume.png");
    for (const ViewerScene::Slice& slice : viewer_.viewer.slices) {
        switch (slice.view) {
            case ScanView::Transverse:
                write(slice.target, "transverse.png");
                break;
            case ScanView::Sagittal:
                write(slice.target, "sagittal.png");
                break;
            case ScanView::Coronal:
                write(slice.target, "coronal.png");
                break;
            case ScanView::Volume:
                break;
        }
    }
    // All or nothing: the volume and three slices make 4, and one missing target or failed write
    // empties the list. Files already written stay on disk.
    if (written.size() != 1 + viewer_.viewer.slices.size())
        written.clear();
    return written;
}

bool DemoApp::WriteScreen(const std::filesystem::path& file) const {
    if (!main_.canvas)
        return false;
    const Engine::Vector2 size = Engine::Canvas::screenSize();
    auto target = std::make_shared<Engine::RenderTexture>(static_cast<int>(size.x), static_cast<int>(size.y),
                                                          24, Engine::TextureFormat::RGBA32);
    main_.canvas->SetTargetTexture(target);
    Engine::CanvasRenderer::Render(*main_.canvas);
    // Detaches the canvas, which would otherwise stay bound to this picture in later frames.
    main_.canvas->SetTargetTexture(nullptr);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    return target->WritePNG(file);
}

}  // namespace Tavrisk::Support
