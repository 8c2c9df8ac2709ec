// One frame of the canvas pass at 1280 x 800: the sample canvas under a grid of 200 graphics, half of them
// text labels (10 rows, each 10 plain images then 10 labels of one size), drawn into the screen target and
// waited for (glFinish), with batching on and off.
//
// BM_CanvasOverFloor takes the two in turns within one run (a clear and finish, then a canvas pass and
// finish, each round), so that a shared machine's load weighs on both alike: "ratio" is the pass's time over
// the floor's (medians of the rounds), the goal at most 2.
//
// "draws" is the pass's draw calls per frame, "runs" its runs of consecutive graphics that share a texture,
// material and stencil state (what batching can merge at best). Goals on llvmpipe: at most 4 ms a frame,
// and with batching at most one draw per run.
#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransform.h"
#include "support/SampleCanvas.h"

namespace {

using namespace Engine;
using Tavrisk::Support::SampleCanvas;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct BenchScene {
    Scene scene;
    SampleCanvas sample;

    BenchScene() {
        Dispatcher::BindMainThread();
        Graphics::SetScreenSize(kWidth, kHeight);
        Canvas::SetScreenSize(Vector2(kWidth, kHeight));
        sample = SampleCanvas::Build(scene);
        Handle<SceneObject> grid = scene.CreateObject<RectTransform>("Grid", sample.root);
        auto& gridRect = dynamic_cast<RectTransform&>(grid->transform());
        gridRect.SetAnchors(Vector2::zero, Vector2::one);
        gridRect.SetSizeDelta(Vector2::zero);
        for (int row = 0; row < 10; ++row) {
            for (int i = 0; i < 20; ++i) {
                Handle<SceneObject> cell = scene.CreateObject<RectTransform>("Cell", grid);
                auto& r = dynamic_cast<RectTransform&>(cell->transform());
                r.SetAnchors(Vector2::zero, Vector2::zero);
                r.SetPivot(Vector2::zero);
                r.SetSizeDelta(Vector2(60.0f, 30.0f));
                r.SetAnchoredPosition(Vector2(10.0f + 63.0f * i, 10.0f + 78.0f * row));
                if (i < 10) {
                    cell->AddComponent<Image>()->SetColor(Color(0.2f + 0.06f * i, 0.3f, 0.5f, 0.8f));
                } else {
                    Handle<Text> label = cell->AddComponent<Text>();
                    label->SetText("Scan " + std::to_string(row * 10 + i - 10));
                    label->SetFontSize(14);
                    label->SetColor(Color(0.05f, 0.05f, 0.1f, 1.0f));
                }
            }
        }
        scene.Begin();
    }
};

void CanvasFrame(benchmark::State& state, bool batching) {
    if (!GraphicsContext::Available()) {
        state.SkipWithError(GraphicsContext::FailureReason().c_str());
        return;
    }
    static BenchScene* bench = new BenchScene();  // kept for the process: the GL objects outlive the runs
    CanvasRenderer::SetBatching(batching);
    CanvasRenderer::RenderAll();  // the glyphs' first rasterising and uploads stay out of the figures
    glFinish();
    for (auto _ : state) {
        CanvasRenderer::RenderAll();
        glFinish();
    }
    const CanvasRenderer::Stats& stats = CanvasRenderer::lastStats();
    state.counters["graphics"] = stats.graphics;
    state.counters["draws"] = stats.drawCalls;
    state.counters["runs"] = stats.runs;
    (void)bench;
}

void ClearAndFinish() {
    const std::shared_ptr<RenderTexture> screen = Graphics::ScreenTarget();
    screen->BindAsTarget();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFinish();
}

// The floor: clearing the screen target and waiting for it, what any frame of llvmpipe costs at this size.
void BM_ClearOnly(benchmark::State& state) {
    if (!GraphicsContext::Available()) {
        state.SkipWithError(GraphicsContext::FailureReason().c_str());
        return;
    }
    Dispatcher::BindMainThread();
    Graphics::SetScreenSize(kWidth, kHeight);
    for (auto _ : state)
        ClearAndFinish();
}

void BM_CanvasOverFloor(benchmark::State& state) {
    if (!GraphicsContext::Available()) {
        state.SkipWithError(GraphicsContext::FailureReason().c_str());
        return;
    }
    static BenchScene* bench = new BenchScene();
    CanvasRenderer::SetBatching(true);
    CanvasRenderer::RenderAll();
    glFinish();
    using Clock = std::chrono::steady_clock;
    std::vector<double> floor, pass;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        ClearAndFinish();
        const Clock::time_point t1 = Clock::now();
        CanvasRenderer::RenderAll();
        glFinish();
        const Clock::time_point t2 = Clock::now();
        floor.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        pass.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // Medians: a round that the machine's other work preempted weighs no more than any other.
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["floor_ms"] = median(floor);
    state.counters["pass_ms"] = median(pass);
    state.counters["ratio"] = median(pass) / median(floor);
    (void)bench;
}

void BM_CanvasFrameBatched(benchmark::State& state) {
    CanvasFrame(state, true);
}
void BM_CanvasFrameUnbatched(benchmark::State& state) {
    CanvasFrame(state, false);
}

BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CanvasFrameBatched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CanvasFrameUnbatched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CanvasOverFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
