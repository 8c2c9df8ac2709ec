#include "cli/ViewCommand.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/ViewerSetup.h"
#include "cli/ScanOpener.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupMessageWindow.h"
#include "foundation/PopupTemplates.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/scene/ViewerTools.h"
#include "viewer/tools/VertHandler.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk::Cli {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector3;

void PrintViewHelp(std::ostream& out) {
    out << "Usage: tavrisk view FILE [--out DIR] [--size WxH] [--crop XMIN,XMAX,YMIN,YMAX,ZMIN,ZMAX]\n"
           "                    [--window MIN,MAX] [--orbit YAW,PITCH] [--zoom Z] [--opacity V]\n"
           "                    [--brightness V] [--contrast V]\n"
           "\n"
           "Opens the scan FILE and writes the 3D view and the three slice views as volume.png,\n"
           "transverse.png, sagittal.png and coronal.png into DIR (default: the current folder).\n"
           "FILE is a VXL scan, a DICOM file (its series, or its frames), or a PNG or JPEG image (the\n"
           "images of its folder with the same extension, as a stack).\n"
           "  --size WxH   size of each picture in pixels (default 512x512)\n"
           "  --crop XMIN,XMAX,YMIN,YMAX,ZMIN,ZMAX\n"
           "               crop box bounds, each a fraction 0 to 1 of the volume along its axis\n"
           "               (default 0,1,0,1,0,1: nothing cropped)\n"
           "  --window MIN,MAX\n"
           "               value window, 0 to 1: values below MIN are hidden, MAX and above are\n"
           "               the brightest (default 0,1)\n"
           "  --orbit YAW,PITCH\n"
           "               turn the volume as a one-finger drag does: YAW degrees sideways, then PITCH\n"
           "               degrees up\n"
           "  --zoom Z     move the 3D view's camera Z towards the volume as a pinch does (0 to below 2;\n"
           "               it starts 2 from the volume's centre)\n"
           "  --opacity V, --brightness V, --contrast V\n"
           "               the colour panel's members (opacity 0 to 1, the others -1 to 1), each set as\n"
           "               its slider would be\n";
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    try {
        std::size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x)
            return false;
        const std::string rest = text.substr(x + 1);
        height = std::stoi(rest, &used);
        if (used != rest.size())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    return width >= 1 && height >= 1 && width <= 8192 && height <= 8192;
}

// Exactly `count` comma-separated numbers from 0 to 1.
bool ParseFractions(const std::string& text, std::size_t count, std::vector<float>& values) {
    values.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        try {
            std::size_t used = 0;
            const float value = std::stof(part, &used);
            if (used != part.size() || !(value >= 0.0f && value <= 1.0f))
                return false;
            values.push_back(value);
        } catch (const std::exception&) {
            return false;
        }
        if (comma == std::string::npos)
            return values.size() == count;
        if (values.size() == count)
            return false;
        start = comma + 1;
    }
}

// A number alone, within [min, max].
bool ParseNumber(const std::string& text, float min, float max, float& value) {
    try {
        std::size_t used = 0;
        value = std::stof(text, &used);
        return used == text.size() && value >= min && value <= max;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseOrbit(const std::string& text, float& yaw, float& pitch) {
    const auto comma = text.find(',');
    return comma != std::string::npos && ParseNumber(text.substr(0, comma), -3600, 3600, yaw) &&
           ParseNumber(text.substr(comma + 1), -3600, 3600, pitch);
}

// What `tavrisk view` was asked for.
struct ViewRequest {
    std::string file;
    std::filesystem::path outDir = ".";
    int width = 512;
    int height = 512;
    std::vector<float> crop{0, 1, 0, 1, 0, 1};  // XMin, XMax, YMin, YMax, ZMin, ZMax
    std::vector<float> window{0, 1};            // MIN, MAX
    float yaw = 0, pitch = 0, zoom = 0;
    std::optional<float> opacity, brightness, contrast;
};

// The picture file of each slice view.
const char* FileOf(ScanView view) {
    switch (view) {
        case ScanView::Transverse:
            return "transverse.png";
        case ScanView::Sagittal:
            return "sagittal.png";
        case ScanView::Coronal:
            return "coronal.png";
        case ScanView::Volume:
            break;
    }
    return "volume.png";
}

// The request, or the exit code of a help text or a refusal.
std::variant<ViewRequest, int> Parse(int argc, char** argv, std::ostream& out, std::ostream& err) {
    ViewRequest request;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintViewHelp(out);
            return 0;
        }
        if (arg == "--out" && i + 1 < argc) {
            request.outDir = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], request.width, request.height)) {
                err << "tavrisk view: --size wants WxH, for example 512x512\n";
                return 2;
            }
        } else if (arg == "--orbit" && i + 1 < argc) {
            if (!ParseOrbit(argv[++i], request.yaw, request.pitch)) {
                err << "tavrisk view: --orbit wants YAW,PITCH in degrees, for example 30,-15\n";
                return 2;
            }
        } else if (arg == "--zoom" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0, 1.99f, request.zoom)) {
                err << "tavrisk view: --zoom wants a distance from 0 to below 2\n";
                return 2;
            }
        } else if ((arg == "--opacity" || arg == "--brightness" || arg == "--contrast") && i + 1 < argc) {
            const bool opacity = arg == "--opacity";
            float value = 0;
            if (!ParseNumber(argv[++i], opacity ? 0.0f : -1.0f, 1.0f, value)) {
                err << "tavrisk view: " << arg
                    << (opacity ? " wants a number from 0 to 1\n" : " wants a number from -1 to 1\n");
                return 2;
            }
            (opacity                 ? request.opacity
             : arg == "--brightness" ? request.brightness
                                     : request.contrast) = value;
        } else if (arg == "--crop" && i + 1 < argc) {
            if (!ParseFractions(argv[++i], 6, request.crop) || request.crop[0] > request.crop[1] ||
                request.crop[2] > request.crop[3] || request.crop[4] > request.crop[5]) {
                err << "tavrisk view: --crop wants XMIN,XMAX,YMIN,YMAX,ZMIN,ZMAX, numbers from 0 to 1 with "
                       "each "
                       "minimum at most its maximum\n";
                return 2;
            }
        } else if (arg == "--window" && i + 1 < argc) {
            if (!ParseFractions(argv[++i], 2, request.window) || request.window[0] > request.window[1]) {
                err << "tavrisk view: --window wants MIN,MAX, numbers from 0 to 1 with MIN at most MAX\n";
                return 2;
            }
        } else if (request.file.empty() && !arg.starts_with("--")) {
            request.file = arg;
        } else {
            err << "tavrisk view: unexpected argument '" << arg << "'\n";
            PrintViewHelp(err);
            return 2;
        }
    }
    if (request.file.empty()) {
        PrintViewHelp(err);
        return 2;
    }
    return request;
}

// The viewer's part of the scene with the values of this command, set up as the app's viewer page sets it up.
ViewerScene Build(Engine::Scene& scene, const ViewRequest& request, ViewerScene::Tools& tools) {
    return ViewerSetup::Build(scene, request.width, request.height, tools);
}

// Loads the scan and renders one frame of every view, framed on the volume; false when the scan did not load.
// `failure` says what ran out when the load was given up.
bool Render(Engine::Scene& scene, const ViewerScene& viewer, const ViewerScene::Tools& tools,
            const ViewerTools& controls, const ViewRequest& request, std::string& failure) {
    // On a completed load the rig alignment turns the volume upright for the scan's orientation.
    bool failed = false;
    VolumeFileLoader::LoadingComplete().AddListener([&](bool loaded) { failed = !loaded; });

    // Scene time is stepped a frame at a time rather than waited for: the loader's short wait before a load
    // is scene time, and nothing here needs real time to pass.
    auto clock = std::make_shared<Engine::ManualClock>(Engine::Clock::Current().Now());
    Engine::Clock::Install(clock);
    scene.Begin();
    const std::vector<float>& c = request.crop;
    tools.cropBox->SetXMin(c[0]);
    tools.cropBox->SetXMax(c[1]);
    tools.cropBox->SetYMin(c[2]);
    tools.cropBox->SetYMax(c[3]);
    tools.cropBox->SetZMin(c[4]);
    tools.cropBox->SetZMax(c[5]);
    // Nothing is drawn while the scan loads, so a frame costs only the scene's steps: the DICOM reader takes
    // as many slices a frame as fit in a tenth of a second (and normalises on the upload) instead of one
    // slice a frame in each of two passes. The load is given up only when it reports no progress for 30 s,
    // however long the whole takes.
    constexpr auto kStall = std::chrono::seconds(30);
    auto lastProgress =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    const auto progressed = [lastProgress](float) { *lastProgress = std::chrono::steady_clock::now(); };
    const auto listening = VolumeFileLoader::LoadingProgressChanged().AddListener(progressed);
    scene.SetPhaseHook(Engine::FramePhase::Render, Engine::kCameraHookOrder, [] {});
    scene.SetPhaseHook(Engine::FramePhase::Render, Engine::kCanvasHookOrder, [] {});
    constexpr double kFrameBudget = 0.1;
    OpenScan(viewer, request.file, std::cerr, progressed, kFrameBudget);
    while (!VolumeComponent::active() && !failed &&
           std::chrono::steady_clock::now() - *lastProgress < kStall) {
        clock->Advance(1.0 / 60.0);
        scene.RunFrame();
    }
    VolumeFileLoader::LoadingProgressChanged().RemoveListener(listening);
    if (!VolumeComponent::active()) {
        if (!failed)
            failure = "the load made no progress for 30 s.";
        return false;
    }
    viewer.volume->SetValueRangeMin(request.window[0]);
    viewer.volume->SetValueRangeMax(request.window[1]);

    ViewerSetup::FrameOnVolume(viewer);
    scene.RunFrame();

    // What was asked of the controls, through them as a touch would move them.
    const ViewerTools::Frame frame = [&scene, &clock] {
        clock->Advance(1.0 / 60.0);
        scene.RunFrame();
    };
    const std::pair<const std::optional<float>&, ViewerTools::ColourMember> colours[] = {
        {request.opacity, ViewerTools::ColourMember::Opacity},
        {request.brightness, ViewerTools::ColourMember::Brightness},
        {request.contrast, ViewerTools::ColourMember::Contrast}};
    for (const auto& [value, member] : colours)
        if (value)
            controls.ScriptColourValue(member, *value, frame);
    controls.ScriptOrbit(request.yaw, request.pitch, frame);
    controls.ScriptPinch(request.zoom, frame);
    if (controls.root)
        if (auto canvas = controls.root->transform().parent()->sceneObject().GetComponent<Engine::Canvas>())
            canvas->SetEnabled(false);
    // The views and the crosses over them are drawn once, in this last frame: what the frames before it
    // moved is in place, and a picture drawn in one of them would be drawn again.
    scene.SetPhaseHook(Engine::FramePhase::Render, Engine::kCameraHookOrder, [&scene] {
        // After each view, the free pass targets it did not take are freed: those of passes that no longer
        // run (the 3D view's culling depths, once the slice views draw) would stay resident for nothing.
        Engine::Camera::RenderAll(scene, &Engine::RenderTexture::ReleaseUntakenTemporaries);
    });
    Engine::CanvasRenderer::Attach(scene);
    scene.RunFrame();
    return true;
}

// Writes the four pictures and prints their paths; false when one could not be written.
// The picture of a view: its own target, or the screen target while it is the full-screen view.
std::shared_ptr<Engine::RenderTexture> PictureOf(const Handle<Engine::Camera>& camera) {
    return camera && camera->targetTexture() ? camera->targetTexture() : Engine::Graphics::ScreenTarget();
}

bool Write(const ViewerScene& viewer, const std::filesystem::path& outDir, std::ostream& out,
           std::ostream& err) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    bool written = PictureOf(viewer.viewCamera)->WritePNG(outDir / FileOf(ScanView::Volume));
    for (const ViewerScene::Slice& slice : viewer.slices)
        written = PictureOf(slice.camera)->WritePNG(outDir / FileOf(slice.view)) && written;
    if (!written) {
        err << "tavrisk view: could not write the pictures into " << outDir.string() << "\n";
        return false;
    }
    out << (outDir / FileOf(ScanView::Volume)).string() << "\n";
    for (const ViewerScene::Slice& slice : viewer.slices)
        out << (outDir / FileOf(slice.view)).string() << "\n";
    return true;
}

}  // namespace

int RunView(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::variant<ViewRequest, int> parsed = Parse(argc, argv, out, err);
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    const ViewRequest& request = std::get<ViewRequest>(parsed);

    // Large blocks (targets, pieces of the volume, picture buffers) go straight back to the system when
    // freed: left to itself the allocator raises its threshold after the first such free and then keeps what
    // later passes free in its heap, resident beside the volume.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Engine::Dispatcher::BindMainThread();
    if (!Engine::GraphicsContext::Available()) {
        err << "tavrisk view: no graphics context: " << Engine::GraphicsContext::FailureReason() << "\n";
        return 1;
    }
    VolumeShaders::Register();
    Engine::Graphics::SetScreenSize(request.width, request.height);
    Engine::Canvas::SetScreenSize({static_cast<float>(request.width), static_cast<float>(request.height)});

    Engine::Scene scene;
    // The crosses of the slice views are drawn by the canvas pass, through their cameras.
    Engine::CanvasRenderer::Attach(scene);
    // The pop-ups through which the loader reports a failure.
    Handle<SceneObject> canvas = scene.CreateObject<Engine::RectTransform>("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    Handle<PopupMessage> popups = PopupTemplates::AddPopupMessage(canvas);
    ViewerScene::Tools tools;
    const ViewerScene viewer = Build(scene, request, tools);
    // The viewer page's controls, on a canvas of their own over a screen of their own size whatever the
    // pictures' size; switched off once they were used, so that the pictures show the views alone.
    Engine::Canvas::SetScreenSize(Engine::Vector2(1280, 800));
    Engine::Input::Attach(scene);
    Handle<SceneObject> controlsCanvas = scene.CreateObject<Engine::RectTransform>("ViewerToolsCanvas");
    controlsCanvas->AddComponent<Engine::Canvas>();
    const ViewerTools controls = ViewerTools::Build(scene, controlsCanvas, viewer);

    std::string failure;
    if (!Render(scene, viewer, tools, controls, request, failure)) {
        std::string text = failure.empty() ? "Unable to load scan." : failure;
        if (popups) {
            for (const Handle<PopupMessageWindow>& window : popups->uniqueMessages())
                if (window && window->bodyText)
                    text = window->bodyText->text();
        }
        err << "tavrisk view: " << request.file << ": " << text << "\n";
        return 1;
    }
    return Write(viewer, request.outDir, out, err) ? 0 : 1;
}

}  // namespace Tavrisk::Cli
