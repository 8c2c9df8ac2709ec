// A rendered frame of the viewer: the 3D view of a 256^3 sphere phantom ray cast at 512 x 512, at the
// renderer's defaults (maxSamples 64, leap 3, resolution 1) and with one sample per voxel (maxSamples = the
// box diagonal in voxels) without and with leaping, each beside the floor caster (FloorCaster.h) on the same
// scene, frame for frame, and one slice view at 512 x 512.
//
// The phantom: a sphere of radius 0.35 x 256 voxels whose values fall from 4000 at the centre to 1000 at its
// surface, inside a box whose values run from 400 to 600 along z. The value window is the phantom's range
// (400 to 4000; the default window is 0 to 1) and the transfer function is transparent below 600. The
// camera is 600 voxels from the centre with a 30 degree field of view. Samples are counted by the ray
// floor's count variant: one per voxel of each ray's path until it is opaque, the same for every caster
// whatever it skips, so "ns_per_sample" compares like with like. "cpu_ms_per_frame" is the CPU time of all
// threads per frame, steadier than the wall clock on a shared machine; "floor_ms", "floor_cpu_ms" and the
// ratios ("ratio" of wall time, "cpu_ratio") come from the floor's frames interleaved with ours. Goals on 8
// llvmpipe threads (LP_NUM_THREADS=8): at most 60 ms per frame at the defaults, and at one sample per voxel
// without leaping a cost per sample at most the floor's (ratio <= 1).
//
// "Defaults/..." draws, round by round in one run, a frame at the defaults, one at one sample per voxel
// without leaping and the floor's, on three scenes of 256^3 (the sphere in its box, as above; a soft-edged
// sphere in a hidden box; the head phantom in grey) and on the sphere in its box from 64^3 to 512^3 and
// from 256^2 to 1024^2 pixels; it prints the medians and their ratios ("defaults_cpu_ratio": defaults over
// one sample per voxel, CPU; "floor_cpu_ratio": one sample per voxel over the floor, CPU), the floor's count
// of samples ("Msamples_per_frame") and the samples the defaults take where something may show
// ("defaults_Msamples_taken"). Goal: the defaults at most 0.4 times one sample per voxel in CPU time.
#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/FloorCaster.h"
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
#include "support/PhantomShapes.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/render/VolumeRenderer.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/volume/VolumeComponent.h"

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

// The samples the viewer's ray caster takes over its last rendered frame: the same pass with the count
// variant.
double CountCasterSamples(Tavrisk::ViewerScene& viewer, int side) {
    auto counting = std::make_shared<Material>(*viewer.volumeRenderer->rayCastMaterial());
    counting->EnableKeyword(Tavrisk::VolumeShaders::SAMPLE_COUNT);
    counting->DisableKeyword(Tavrisk::VolumeShaders::DEPTH_TEST);  // nothing opaque, no culling geometry
    counting->DisableKeyword(Tavrisk::VolumeShaders::CULLING);
    auto counts = std::make_shared<RenderTexture>(side, side, 0, TextureFormat::RGBAFloat);
    Camera& cam = *viewer.volumeRenderer->volumeCam();
    cam.CopyFrom(*viewer.viewCamera);
    cam.SetTargetTexture(counts);
    cam.SetBackgroundColor(Color(0, 0, 0, 0));
    cam.SetCullingMask(1 << Layers::NameToLayer("Tessaril"));
    SceneObject& object = viewer.volume->sceneObject();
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

struct World {
    Scene scene;
    Tavrisk::ViewerScene viewer;
    Handle<VolumeComponent> volume;
    Handle<Camera> view;
    Handle<Tavrisk::VolumeRenderer> renderer;
    Handle<Camera> slice;
    std::unique_ptr<Bench::FloorCaster> floor;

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
        auto phantom = SpherePhantom();
        volume->SetData(phantom);
        volume->SetValueRangeMin(400);
        volume->SetValueRangeMax(4000);
        volume->SetCutValueRangeMin(400);
        volume->SetCutValueRangeMax(4000);
        auto tf = TransferFunction();
        volume->SetTfData(tf);
        volume->SetTfDataBlendMode(Tavrisk::VolumeBlendMode::Replace);
        volume->SetRayOffset(RayOffsets());
        volume->activate();
        object->transform().SetLocalScale({kVoxels, kVoxels, kVoxels});
        // The same window onto the same transfer function: values 400..4000 across its 256 texels.
        floor = std::make_unique<Bench::FloorCaster>(phantom, tf, kVoxels, 1.0f / 3600.0f, -400.0f / 3600.0f,
                                                     kSide, kSide);
        floor->Follow(*view, object->transform());
    }

    void RenderView() {
        view->Render();
        glFinish();
    }

    // The samples the ray caster takes over the last rendered frame.
    double CountSamples() { return CountCasterSamples(viewer, kSide); }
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

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Our frames and the floor's, one of each per iteration, on the floor's count of samples.
void VolumeView(benchmark::State& state, int maxSamples, float leap) {
    World& w = TheWorld();
    w.volume->SetMaxSamples(maxSamples);
    w.renderer->SetLeap(leap);
    w.RenderView();  // programs compiled, targets pooled
    w.floor->Render();
    const double ourSamples = w.CountSamples();
    const double samples = w.floor->CountSamples();
    if (const char* folder = std::getenv("TAVRISK_BENCH_PICTURES")) {
        w.floor->Render();
        w.floor->picture()->WritePNG(std::string(folder) + "/floor.png");
        w.viewer.viewTarget->WritePNG(std::string(folder) + "/ours-" + std::to_string(maxSamples) + ".png");
    }
    double ours = 0, floor = 0, oursCpu = 0, floorCpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        w.RenderView();
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = ProcessCpuSeconds();
        w.floor->Render();
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = ProcessCpuSeconds();
        state.SetIterationTime(Seconds(t1 - t0));
        ours += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
        oursCpu += c1 - c0;
        floorCpu += c2 - c1;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = 1e3 * oursCpu / n;
    state.counters["floor_ms"] = 1e3 * floor / n;
    state.counters["floor_cpu_ms"] = 1e3 * floorCpu / n;
    state.counters["ratio"] = ours / floor;
    state.counters["cpu_ratio"] = oursCpu / floorCpu;
    state.counters["ns_per_sample"] = 1e9 * ours / n / samples;
    state.counters["floor_ns_per_sample"] = 1e9 * floor / n / samples;
    state.counters["Msamples_per_frame"] = samples / 1e6;
    state.counters["our_Msamples_taken"] = ourSamples / 1e6;
}

void BM_VolumeViewDefaults(benchmark::State& state) {
    VolumeView(state, 64, 3);
}
void BM_VolumeViewOneSamplePerVoxel(benchmark::State& state) {
    VolumeView(state, static_cast<int>(std::ceil(1.7320508f * kVoxels)), 1);
}
void BM_VolumeViewOneSamplePerVoxelLeap3(benchmark::State& state) {
    VolumeView(state, static_cast<int>(std::ceil(1.7320508f * kVoxels)), 3);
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

BENCHMARK(BM_VolumeViewDefaults)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_VolumeViewOneSamplePerVoxel)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_VolumeViewOneSamplePerVoxelLeap3)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_SliceView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// ---- The defaults against one sample per voxel, on several scenes and sizes ----

enum class SceneKind { SphereInBox, SoftSphere, Head };

const char* SceneName(SceneKind kind) {
    switch (kind) {
        case SceneKind::SphereInBox:
            return "sphere_in_box";
        case SceneKind::SoftSphere:
            return "soft_sphere";
        case SceneKind::Head:
            return "head";
    }
    return "";
}

// Grey as the renderer shows it without a transfer function (colour and opacity the value), for the floor.
std::shared_ptr<Texture2D> GreyTransferFunction() {
    auto tf = std::make_shared<Texture2D>(256, 1);
    for (int x = 0; x < 256; ++x) {
        const float v = (static_cast<float>(x) + 0.5f) / 256.0f;
        tf->SetPixel(x, 0, Color(v, v, v, v));
    }
    tf->Apply();
    return tf;
}

// One scene at one size, with its floor; the camera as in World (600 voxels of 256 away, 30 degrees).
struct SceneWorld {
    Scene scene;
    Tavrisk::ViewerScene viewer;
    std::unique_ptr<Bench::FloorCaster> floor;

    SceneWorld(SceneKind kind, int voxels, int side) {
        Tavrisk::ViewerScene::Options options;
        options.withLoader = false;
        options.sliceViews = {};
        options.targetWidth = options.targetHeight = side;
        viewer = Tavrisk::ViewerScene::Build(scene, options);
        auto object = viewer.volumeObject;
        viewer.viewObject->transform().SetPosition({0, 0, -600});
        viewer.viewCamera->SetFieldOfView(30);
        viewer.viewCamera->SetEnabled(false);
        scene.RunFrame();

        VolumeComponent& volume = *viewer.volume;
        volume.SetDataChannelWeight(Color(1, 0, 0, 0));
        std::function<float(float, float, float)> value;
        if (kind == SceneKind::SphereInBox)
            value = Tavrisk::Testing::SphereInBoxValue;
        else if (kind == SceneKind::SoftSphere)
            value = Tavrisk::Testing::SoftSphereValue;
        else
            value = [voxels](float x, float y, float z) {
                const auto at = [voxels](float f) {
                    return static_cast<int>(f * static_cast<float>(voxels));
                };
                return Tavrisk::Support::PhantomShapes::Value(Tavrisk::Support::PhantomShapes::Kind::Head,
                                                              voxels, at(x), at(y), at(z));
            };
        auto data = Tavrisk::Testing::MakeVolume(voxels, value);
        volume.SetData(data);
        std::shared_ptr<Texture2D> tf;
        float scale = 1, bias = 0;
        if (kind == SceneKind::Head) {
            tf = GreyTransferFunction();
        } else {
            volume.SetValueRangeMin(Tavrisk::Testing::kSceneWindowMin);
            volume.SetValueRangeMax(Tavrisk::Testing::kSceneWindowMax);
            volume.SetCutValueRangeMin(Tavrisk::Testing::kSceneWindowMin);
            volume.SetCutValueRangeMax(Tavrisk::Testing::kSceneWindowMax);
            tf = Tavrisk::Testing::SceneTransferFunction();
            volume.SetTfData(tf);
            volume.SetTfDataBlendMode(Tavrisk::VolumeBlendMode::Replace);
            scale = 1.0f / 3600.0f;
            bias = -400.0f / 3600.0f;
        }
        volume.SetRayOffset(RayOffsets());
        volume.activate();
        object->transform().SetLocalScale({256, 256, 256});
        floor = std::make_unique<Bench::FloorCaster>(data, tf, voxels, scale, bias, side, side);
        floor->Follow(*viewer.viewCamera, object->transform());
    }

    void Render(int maxSamples, float leap) {
        viewer.volume->SetMaxSamples(maxSamples);
        viewer.volumeRenderer->SetLeap(leap);
        viewer.viewCamera->Render();
        glFinish();
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_Defaults(benchmark::State& state, SceneKind kind, int voxels, int side) {
    World& main = TheWorld();  // the context and shaders
    (void)main;
    auto world = std::make_unique<SceneWorld>(kind, voxels, side);
    const int defaults = 64, perVoxel = static_cast<int>(std::ceil(1.7320508f * static_cast<float>(voxels)));
    world->Render(defaults, 3);  // programs compiled, brick map made
    world->Render(perVoxel, 1);
    world->floor->Render();
    if (const char* folder = std::getenv("TAVRISK_BENCH_PICTURES")) {
        const std::string stem =
            std::string(folder) + "/" + SceneName(kind) + "-" + std::to_string(voxels) + "-";
        world->Render(defaults, 3);
        world->viewer.viewTarget->WritePNG(stem + "defaults.png");
        world->Render(perVoxel, 1);
        world->viewer.viewTarget->WritePNG(stem + "one-sample-per-voxel.png");
    }
    // Samples: one per voxel of each ray's path until it is opaque (the floor's count), and the ones the
    // defaults take.
    world->Render(defaults, 3);
    state.counters["defaults_Msamples_taken"] = CountCasterSamples(world->viewer, side) / 1e6;
    state.counters["Msamples_per_frame"] = world->floor->CountSamples() / 1e6;
    std::vector<double> wall[3], cpu[3];
    for (auto _ : state) {
        for (int which = 0; which < 3; ++which) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ProcessCpuSeconds();
            if (which == 0)
                world->Render(defaults, 3);
            else if (which == 1)
                world->Render(perVoxel, 1);
            else
                world->floor->Render();
            wall[which].push_back(Seconds(std::chrono::steady_clock::now() - t0));
            cpu[which].push_back(ProcessCpuSeconds() - c0);
        }
        state.SetIterationTime(wall[0].back());
    }
    const char* names[3] = {"defaults", "per_voxel", "floor"};
    for (int which = 0; which < 3; ++which) {
        state.counters[std::string(names[which]) + "_ms"] = 1e3 * Median(wall[which]);
        state.counters[std::string(names[which]) + "_cpu_ms"] = 1e3 * Median(cpu[which]);
    }
    state.counters["defaults_cpu_ratio"] = Median(cpu[0]) / Median(cpu[1]);
    state.counters["defaults_ratio"] = Median(wall[0]) / Median(wall[1]);
    state.counters["floor_cpu_ratio"] = Median(cpu[1]) / Median(cpu[2]);
    state.counters["floor_ratio"] = Median(wall[1]) / Median(wall[2]);
}

BENCHMARK_CAPTURE(BM_Defaults, sphere_in_box_256_512, SceneKind::SphereInBox, 256, 512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_Defaults, soft_sphere_256_512, SceneKind::SoftSphere, 256, 512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_Defaults, head_256_512, SceneKind::Head, 256, 512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
// Scaling: the volume from 64^3 to 512^3 at 512^2 pixels, the picture from 256^2 to 1024^2 at 256^3.
BENCHMARK_CAPTURE(BM_Defaults, sphere_in_box_64_512, SceneKind::SphereInBox, 64, 512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_Defaults, sphere_in_box_128_512, SceneKind::SphereInBox, 128, 512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_Defaults, sphere_in_box_512_512, SceneKind::SphereInBox, 512, 512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_Defaults, sphere_in_box_256_256, SceneKind::SphereInBox, 256, 256)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_Defaults, sphere_in_box_256_1024, SceneKind::SphereInBox, 256, 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

struct Banner {
    Banner() {
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("llvmpipe threads (LP_NUM_THREADS): %s; the Time column is milliseconds per frame\n",
                    threads ? threads : "unset (llvmpipe uses one per core)");
    }
} banner;

}  // namespace
