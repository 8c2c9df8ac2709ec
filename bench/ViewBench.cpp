// `tavrisk view` of VXL head phantoms from 8³ to 512³: time and peak resident memory against the volume's
// size, beside the floor of its fixed cost (view_floor: the same EGL context, four targets of the pictures'
// size cleared and written as PNG files).
//
// Every measured run is its own process; the rounds are interleaved (the floor, then each size), so a change
// of the machine's load falls on all alike, and the figures are medians. With TAVRISK_VIEW_BEFORE naming
// another build's executable, that one runs in each round too (before/after in one run).
// Goals: peak at most the voxel bytes + 80 MiB at 256³ and 512³ (peak_over_voxels_MiB); the 8³ view at most
// 3 times the floor's time (time_per_floor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "support/PhantomShapes.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::PhantomShapes;

constexpr int kSizes[] = {8, 64, 128, 256, 512};
constexpr int kRounds = 5;

fs::path Beside(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

using Bench::Median;

struct Figures {
    std::vector<double> seconds, peaks, cpu;
    void Add(const Bench::Run& run) {
        seconds.push_back(run.seconds);
        peaks.push_back(run.peakMiB);
        cpu.push_back(run.cpuSeconds);
    }
};

struct Measured {
    fs::path folder;
    Figures floor;
    std::map<int, Figures> ours, before;

    Measured() {
        std::string pattern = (fs::temp_directory_path() / "view-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        for (int size : kSizes)
            PhantomShapes::Write(Scan(size), PhantomShapes::Kind::Head, size);
        const fs::path tavrisk = Beside("tavrisk");
        const char* old = std::getenv("TAVRISK_VIEW_BEFORE");
        fs::create_directories(folder / "floor");
        const auto view = [this](const fs::path& executable, int size) {
            return Bench::Tool({"sh", "-c", "\"$0\" view \"$1\" --out \"$2\" > /dev/null 2>&1",
                                executable.string(), Scan(size).string(), (folder / "views").string()});
        };
        for (int round = 0; round < kRounds; ++round) {
            floor.Add(Bench::Tool({Beside("view_floor").string(), (folder / "floor").string()}));
            for (int size : kSizes) {
                ours[size].Add(view(tavrisk, size));
                if (old)
                    before[size].Add(view(old, size));
            }
        }
    }
    ~Measured() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path Scan(int size) const { return folder / ("head" + std::to_string(size) + ".vxl"); }
};

Measured& TheMeasured() {
    static Measured measured;
    return measured;
}

void BM_TavriskView(benchmark::State& state) {
    if (!fs::exists(Beside("tavrisk")) || !fs::exists(Beside("view_floor"))) {
        state.SkipWithError("tavrisk and view_floor must stand beside the bench");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    const Measured& m = TheMeasured();
    const Figures& f = m.ours.at(size);
    for (auto _ : state)
        state.SetIterationTime(Median(f.seconds));
    const double voxelMiB = 2.0 * size * size * size / Bench::kMiB;
    state.counters["voxel_MiB"] = voxelMiB;
    state.counters["peak_MiB"] = Median(f.peaks);
    state.counters["peak_over_voxels_MiB"] = Median(f.peaks) - voxelMiB;
    state.counters["cpu_ms"] = 1000 * Median(f.cpu);
    state.counters["time_per_floor"] = Median(f.seconds) / Median(m.floor.seconds);
    state.counters["floor_ms"] = 1000 * Median(m.floor.seconds);
    state.counters["floor_peak_MiB"] = Median(m.floor.peaks);
    if (const auto old = m.before.find(size); old != m.before.end()) {
        state.counters["before_ms"] = 1000 * Median(old->second.seconds);
        state.counters["before_peak_MiB"] = Median(old->second.peaks);
        state.counters["before_per_floor"] = Median(old->second.seconds) / Median(m.floor.seconds);
    }
}

BENCHMARK(BM_TavriskView)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(8)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512);

}  // namespace
