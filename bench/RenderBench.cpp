// A rendered frame of the viewer: the 3D view of a 256^3 sphere phantom ray cast at 512 x 512, at the
// renderer's defaults (maxSamples 64, leap 3, resolution 1) and with one sample per voxel (maxSamples = the
// box diagonal in voxels), and one slice view at 512 x 512.
//
// The phantom: a sphere of radius 0.35 x 256 voxels whose values fall from 4000 at the centre to 1000 at its
// surface, inside a box whose values run from 400 to 600 along z. The value window is the phantom's range
// (400 to 4000; the default window is 0 to 1) and the transfer function is transparent below 600. The
// camera is 600 voxels from the centre with a 30 degree field of view. Samples are counted by the ray
// caster's sample-count variant over the same frame. "cpu_ms_per_frame" is the CPU time of all threads per
// frame, steadier than the wall clock on a shared machine. Goals on 8 llvmpipe threads (LP_NUM_THREADS=8): at
// most 60 ms per frame at the defaults, and at least 330 million samples per second at one sample per voxel.
#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"
#include "viewer/ViewerScene.h"
#include "viewer/VolumeComponent.h"
#include "viewer/VolumeRenderer.h"
#include "viewer/VolumeShaders.h"

namespace {

using namespace Engine;
using Tavrisk::VolumeComponent;

constexpr int kVoxels = 256;
constexpr int kSide = 512;

std::shared_ptr<Texture3D> SpherePhantom() {
    auto texture = Texture3D::Create(kVoxels, kVoxels, kVoxels, TextureFormat::RHalf);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kVoxels) * kVoxels * kVoxels * 2);
    const float radius = 0.35f * kVoxels, c = 0.5f * kVoxels;
    std::size_t i = 0;
    for (int z = 0; z < kVoxels; ++z)
        for (int y = 0; y < kVoxels; ++y)
            for (int x = 0; x < kVoxels; ++x, i += 2) {
                const float dx = x + 0.5f - c, dy = y + 0.5f - c, dz = z + 0.5f - c;
                const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
                const float v = r <= radius ? 4000.0f - 3000.0f * r / radius
                                            : 400.0f + 200.0f * static_cast<float>(z) / (kVoxels - 1);
                const std::uint16_t h = Half::FromFloat(v);
                bytes[i] = static_cast<std::uint8_t>(h & 0xff);
                bytes[i + 1] = static_cast<std::uint8_t>(h >> 8);
            }
    texture->SetPixelData(std::move(bytes));
    texture->Apply();
    return texture;
}

// Transparent below 600 of the 400..4000 window, then a warm ramp of opacity 0.1 per voxel.
std::shared_ptr<Texture2D> TransferFunction() {
    auto tf = std::make_shared<Texture2D>(256, 1);
    for (int x = 0; x < 256; ++x) {
        const float value = 400.0f + 3600.0f * (static_cast<float>(x) + 0.5f) / 256.0f;
        const float t = static_cast<float>(x) / 255.0f;
        tf->SetPixel(x, 0,
                     value < 600 ? Color(0, 0, 0, 0) : Color(1, 0.4f + 0.6f * t, 0.2f + 0.8f * t, 0.1f));
    }
    tf->SetFilterMode(FilterMode::Point);
    tf->Apply();
    return tf;
}

std::shared_ptr<Texture2D> RayOffsets() {
    auto texture = std::make_shared<Texture2D>(64, 64);
    unsigned state = 1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            state = state * 1664525u + 1013904223u;
            texture->SetPixel(x, y, Color(static_cast<float>(state >> 8) / 16777216.0f, 0, 0, 1));
        }
    texture->SetWrapMode(TextureWrapMode::Repeat);
    texture->SetFilterMode(FilterMode::Point);
    texture->Apply();
    return texture;
}

struct World {
    Scene scene;
    Tavrisk::ViewerScene viewer;
    Handle<VolumeComponent> volume;
    Handle<Camera> view;
    Handle<Tavrisk::VolumeRenderer> renderer;
    Handle<Camera> slice;

    World() {
        Dispatcher::BindMainThread();
        if (!GraphicsContext::Available())
            throw GraphicsError(GraphicsContext::FailureReason());
        Tavrisk::VolumeShaders::Register();
        // The 3D view and one transverse slice view, each rendered on demand into its own target, timed.
        Tavrisk::ViewerScene::Options options;
        options.withLoader = false;
        options.sliceViews = {Tavrisk::ScanView::Transverse};
        options.targetWidth = options.targetHeight = kSide;
        viewer = Tavrisk::ViewerScene::Build(scene, options);
        volume = viewer.volume;
        view = viewer.viewCamera;
        renderer = viewer.volumeRenderer;
        slice = viewer.slices.front().camera;
        auto object = viewer.volumeObject;
        object->transform().SetLocalScale({kVoxels, kVoxels, kVoxels});  // one world unit per voxel

        viewer.viewObject->transform().SetPosition({0, 0, -600});
        view->SetFieldOfView(30);
        view->SetEnabled(false);
        slice->transform().SetPosition({0, 0, -600});
        slice->SetOrthographicSize(0.6f * kVoxels);
        slice->SetEnabled(false);
        scene.RunFrame();  // start steps

        volume->SetDataChannelWeight(Color(1, 0, 0, 0));
        volume->SetData(SpherePhantom());
        volume->SetValueRangeMin(400);
        volume->SetValueRangeMax(4000);
        volume->SetCutValueRangeMin(400);
        volume->SetCutValueRangeMax(4000);
        volume->SetTfData(TransferFunction());
        volume->SetTfDataBlendMode(Tavrisk::VolumeBlendMode::Replace);
        volume->SetRayOffset(RayOffsets());
        volume->activate();
        object->transform().SetLocalScale({kVoxels, kVoxels, kVoxels});
    }

    void RenderView() {
        view->Render();
        glFinish();
    }

    // The samples the ray caster takes over the last rendered frame: the same pass with the count variant.
    double CountSamples() {
        auto counting = std::make_shared<Material>(*renderer->rayCastMaterial());
        counting->EnableKeyword(Tavrisk::VolumeShaders::SAMPLE_COUNT);
        counting->DisableKeyword(Tavrisk::VolumeShaders::DEPTH_TEST);  // nothing opaque, no culling geometry
        counting->DisableKeyword(Tavrisk::VolumeShaders::CULLING);
        auto counts = std::make_shared<RenderTexture>(kSide, kSide, 0, TextureFormat::RGBAFloat);
        Camera& cam = *renderer->volumeCam();
        cam.CopyFrom(*view);
        cam.SetTargetTexture(counts);
        cam.SetBackgroundColor(Color(0, 0, 0, 0));
        cam.SetCullingMask(1 << Layers::NameToLayer("Tessaril"));
        SceneObject& object = volume->sceneObject();
        Handle<MeshRenderer> meshRenderer = object.GetComponent<MeshRenderer>();
        auto resting = meshRenderer->material();
        object.SetLayer(Layers::NameToLayer("Tessaril"));
        meshRenderer->SetMaterial(counting);
        cam.Render();
        meshRenderer->SetMaterial(resting);
        object.SetLayer(0);
        cam.SetTargetTexture(nullptr);
        double total = 0;
        for (const Color& c : counts->ReadPixels()->GetPixels())
            total += c.r;
        return total;
    }
};

// CPU time of every thread of the process (llvmpipe's included): on a loaded machine the wall-clock figures
// swing with what else runs, the CPU time per frame much less.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void ReportProcessCpu(benchmark::State& state, double seconds) {
    state.counters["cpu_ms_per_frame"] = 1e3 * seconds / static_cast<double>(state.iterations());
}

World& TheWorld() {
    static World world;
    return world;
}

void VolumeView(benchmark::State& state, int maxSamples) {
    World& w = TheWorld();
    w.volume->SetMaxSamples(maxSamples);
    w.RenderView();  // programs compiled, targets pooled
    const double samples = w.CountSamples();
    const double cpuFrom = ProcessCpuSeconds();
    for (auto _ : state)
        w.RenderView();
    ReportProcessCpu(state, ProcessCpuSeconds() - cpuFrom);
    state.counters["Msamples_per_frame"] = samples / 1e6;
    state.counters["Msamples_per_s"] =
        benchmark::Counter(samples / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_VolumeViewDefaults(benchmark::State& state) {
    VolumeView(state, 64);
}
void BM_VolumeViewOneSamplePerVoxel(benchmark::State& state) {
    VolumeView(state, static_cast<int>(std::ceil(1.7320508f * kVoxels)));
}
void BM_SliceView(benchmark::State& state) {
    World& w = TheWorld();
    w.slice->Render();
    glFinish();
    const double cpuFrom = ProcessCpuSeconds();
    for (auto _ : state) {
        w.slice->Render();
        glFinish();
    }
    ReportProcessCpu(state, ProcessCpuSeconds() - cpuFrom);
}

BENCHMARK(BM_VolumeViewDefaults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_VolumeViewOneSamplePerVoxel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SliceView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

struct Banner {
    Banner() {
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("llvmpipe threads (LP_NUM_THREADS): %s; the Time column is milliseconds per frame\n",
                    threads ? threads : "unset (llvmpipe uses one per core)");
    }
} banner;

}  // namespace
