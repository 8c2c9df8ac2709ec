#include "cli/ViewCommand.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/async/Dispatcher.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/RectTransform.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/graphics/Texture2D.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupMessageWindow.h"
#include "foundation/PopupTemplates.h"
#include "viewer/OrientationUtils.h"
#include "viewer/VolumeComponent.h"
#include "viewer/VolumeFileLoader.h"
#include "viewer/VolumeIntersectionRenderer.h"
#include "viewer/VolumeRenderer.h"
#include "viewer/VolumeShaders.h"

namespace Tavrisk::Cli {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector3;

void PrintViewHelp(std::ostream& out) {
    out << "Usage: tavrisk view FILE [--out DIR] [--size WxH]\n"
           "\n"
           "Opens the VXL scan FILE and writes the 3D view and the three slice views as volume.png,\n"
           "transverse.png, sagittal.png and coronal.png into DIR (default: the current folder).\n"
           "  --size WxH   size of each picture in pixels (default 512x512)\n";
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

// Jitter of the ray starts, so that the step pattern of the ray caster does not show as rings.
std::shared_ptr<Engine::Texture2D> RayOffsetTexture() {
    auto texture = std::make_shared<Engine::Texture2D>(64, 64, Engine::TextureFormat::RGBA32);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            texture->SetPixel(x, y, Engine::Color(any(random), 0, 0, 1));
    texture->SetFilterMode(Engine::FilterMode::Point);
    texture->SetWrapMode(Engine::TextureWrapMode::Repeat);
    texture->Apply();
    return texture;
}

struct SliceView {
    const char* file;
    ScanView view;
    Vector3 position;  // in the rig, which takes the volume's pose
    Engine::Quaternion rotation;
    Handle<Engine::Camera> camera;
    std::shared_ptr<Engine::RenderTexture> target;
};

}  // namespace

int RunView(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::string file;
    std::filesystem::path outDir = ".";
    int width = 512, height = 512;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintViewHelp(out);
            return 0;
        }
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], width, height)) {
                err << "tavrisk view: --size wants WxH, for example 512x512\n";
                return 2;
            }
        } else if (file.empty() && !arg.starts_with("--")) {
            file = arg;
        } else {
            err << "tavrisk view: unexpected argument '" << arg << "'\n";
            PrintViewHelp(err);
            return 2;
        }
    }
    if (file.empty()) {
        PrintViewHelp(err);
        return 2;
    }
    Engine::Dispatcher::BindMainThread();
    if (!Engine::GraphicsContext::Available()) {
        err << "tavrisk view: no graphics context: " << Engine::GraphicsContext::FailureReason() << "\n";
        return 1;
    }
    VolumeShaders::Register();
    Engine::Graphics::SetScreenSize(width, height);

    Engine::Scene scene;
    // The pop-ups through which the loader reports a failure.
    Handle<SceneObject> canvas = scene.CreateObject<Engine::RectTransform>("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    Handle<PopupMessage> popups = PopupTemplates::AddPopupMessage(canvas);

    // The volume: proxy cube, parameter block and loader.
    Handle<SceneObject> volumeObject = scene.CreateObject("Volume");
    volumeObject->AddComponent<Engine::MeshFilter>(Engine::Mesh::Cube());
    volumeObject->AddComponent<Engine::MeshRenderer>();
    Handle<VolumeComponent> volume = volumeObject->AddComponent<VolumeComponent>();
    volume->SetRayOffset(RayOffsetTexture());
    Handle<VolumeFileLoader> loader = volumeObject->AddComponent<VolumeFileLoader>();
    loader->loadOnStartup = false;

    // The 3D view, in front of the volume.
    Handle<SceneObject> viewObject = scene.CreateObject("VolumeView");
    viewObject->transform().SetPosition({0, 0, -2.6f});
    Handle<Engine::Camera> viewCamera = viewObject->AddComponent<Engine::Camera>();
    viewCamera->SetFieldOfView(40);
    viewCamera->SetBackgroundColor(Engine::Color(0.1f, 0.1f, 0.12f, 1));
    auto volumeTarget = std::make_shared<Engine::RenderTexture>(width, height, 24);
    viewCamera->SetTargetTexture(volumeTarget);
    Handle<VolumeRenderer> volumeRenderer = viewObject->AddComponent<VolumeRenderer>();
    volumeRenderer->SetVolumeObjects({volume});

    // The slice cameras on a rig that takes the volume's pose, each looking along its plane normal.
    Handle<SceneObject> rig = scene.CreateObject("IntersectionCameras");
    std::vector<SliceView> slices = {
        {"transverse.png", ScanView::Transverse, {0, 0, -3}, Engine::Quaternion::identity, {}, {}},
        {"sagittal.png", ScanView::Sagittal, {-3, 0, 0}, Engine::Quaternion::LookRotation({1, 0, 0}), {}, {}},
        {"coronal.png",
         ScanView::Coronal,
         {0, -3, 0},
         Engine::Quaternion::LookRotation({0, 1, 0}, {0, 0, 1}),
         {},
         {}},
    };
    for (SliceView& s : slices) {
        Handle<SceneObject> object =
            scene.CreateObject(std::string(s.file, s.file + std::string(s.file).find('.')), rig);
        object->transform().SetLocalPosition(s.position);
        object->transform().SetLocalRotation(s.rotation);
        s.camera = object->AddComponent<Engine::Camera>();
        s.camera->SetOrthographic(true);
        s.camera->SetBackgroundColor(Engine::Color::black);
        s.target = std::make_shared<Engine::RenderTexture>(width, height, 24);
        s.camera->SetTargetTexture(s.target);
        Handle<VolumeIntersectionRenderer> renderer = object->AddComponent<VolumeIntersectionRenderer>();
        renderer->volumeComponent = volume;
        renderer->SetScanView(s.view);
    }

    // On a completed load the volume is turned upright for the scan's orientation and the rig follows it,
    // as the slice-camera rig does in the app.
    bool failed = false;
    VolumeFileLoader::LoadingComplete().AddListener([&](bool loaded) {
        if (!loaded) {
            failed = true;
            return;
        }
        const Vector3 euler = OrientationUtils::CalculateScanObjectTransformation();
        volumeObject->transform().SetRotation(Engine::Quaternion::Euler(euler));
        rig->transform().SetRotation(volumeObject->transform().rotation());
        rig->transform().SetPosition(volumeObject->transform().position());
    });

    scene.Begin();
    loader->OpenScan(file);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!VolumeComponent::active() && !failed && std::chrono::steady_clock::now() < limit) {
        scene.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!VolumeComponent::active()) {
        std::string text = "Unable to load scan.";
        if (popups) {
            for (const Handle<PopupMessageWindow>& window : popups->uniqueMessages())
                if (window && window->bodyText)
                    text = window->bodyText->text();
        }
        err << "tavrisk view: " << file << ": " << text << "\n";
        return 1;
    }

    // Frame the slices: half the volume's largest extent, with a margin.
    const Vector3 scale = volumeObject->transform().localScale();
    const float extent = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    for (SliceView& s : slices)
        s.camera->SetOrthographicSize(0.6f * extent);
    viewObject->transform().SetPosition({0, 0, -2.6f * extent});
    scene.RunFrame();

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    bool written = volumeTarget->WritePNG(outDir / "volume.png");
    for (SliceView& s : slices)
        written = s.target->WritePNG(outDir / s.file) && written;
    if (!written) {
        err << "tavrisk view: could not write the pictures into " << outDir.string() << "\n";
        return 1;
    }
    out << (outDir / "volume.png").string() << "\n";
    for (const SliceView& s : slices)
        out << (outDir / s.file).string() << "\n";
    return 0;
}

}  // namespace Tavrisk::Cli
