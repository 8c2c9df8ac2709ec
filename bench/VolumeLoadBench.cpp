// Loading a 512 x 512 x 512 phantom scan (256 MiB of half floats) from the page cache into its 3D texture,
// beside two floors measured in the same run: `cat` of the file (reading it, nothing more), and the plain
// way to the driver (the file read whole into a buffer and handed to one glTexImage3D). Then `tavrisk view`
// of the same file end to end (when the executable stands beside this bench), against `cat`.
//
// The loads run in this process, on the one GL context, one after the other; the file is read once
// beforehand so that every run finds it in the page cache. Time is wall time up to glFinish. Memory is the
// peak resident size (VmHWM, reset through /proc/self/clear_refs before each run) above the resident size
// just before the run, which already holds the GL context; for `tavrisk view` it is the whole process's peak
// (ru_maxrss). Goals: the load no slower than the plain way, and the peak of `tavrisk view` at most 1.3
// times the voxel data.
#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture3D.h"
#include "support/PhantomShapes.h"
#include "viewer/volume/VXL2Volume.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::PhantomShapes;

constexpr int kSize = 512;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kVoxelBytes = 2.0 * kSize * kSize * kSize;

// ---- Memory of this process, from /proc/self/status ----

double StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size()));
    }
    throw std::runtime_error(std::string("no ") + key + " in /proc/self/status");
}

// Starts a measurement: the peak is set back to the current resident size, which is returned (MiB).
double ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKiB("VmRSS") / 1024.0;
}

double PeakMiB() {
    return StatusKiB("VmHWM") / 1024.0;
}

// ---- The phantom file, made once ----

struct Fixture {
    fs::path folder;
    fs::path file;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "volume-load-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        file = folder / "phantom.vxl";
        PhantomShapes::Write(file, PhantomShapes::Kind::Head, kSize);
        // Into the page cache.
        std::ifstream in(file, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        }
        Engine::Dispatcher::BindMainThread();
        if (!Engine::GraphicsContext::Available())
            throw std::runtime_error("no GL context: " + Engine::GraphicsContext::FailureReason());
        // The driver's first 3D upload sets up what later ones reuse; neither measured run should pay it.
        std::vector<std::uint16_t> small(16 * 16 * 16, 0x3C00);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_3D, texture);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_R16F, 16, 16, 16, 0, GL_RED, GL_HALF_FLOAT, small.data());
        glFinish();
        glDeleteTextures(1, &texture);
    }
    ~Fixture() { fs::remove_all(folder); }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

double gFloorSeconds = 0;
double gCatSeconds = 0;

void Report(benchmark::State& state, double seconds, double baselineMiB, double peakMiB) {
    state.SetIterationTime(seconds);
    state.counters["peak_above_baseline_MiB"] = peakMiB - baselineMiB;
    state.counters["peak_per_voxel_data"] = (peakMiB - baselineMiB) * kMiB / kVoxelBytes;
    state.counters["voxel_data_MiB"] = kVoxelBytes / kMiB;
}

// ---- The first floor: cat of the file ----

void BM_CatOfTheFile(benchmark::State& state) {
    const Fixture& f = TheFixture();
    double seconds = 0;
    for (auto _ : state) {
        const Bench::Run run = Bench::Tool({"sh", "-c", "cat \"$0\" > /dev/null", f.file.string()});
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
    }
    gCatSeconds = seconds / static_cast<double>(state.iterations());
}

// ---- The second floor: read the whole file, one glTexImage3D ----

void BM_ReadWholeThenTexImage3D(benchmark::State& state) {
    const Fixture& f = TheFixture();
    for (auto _ : state) {
        const double baseline = ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        const int fd = ::open(f.file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        ::fstat(fd, &info);
        const auto size = static_cast<std::size_t>(info.st_size);
        std::unique_ptr<std::uint8_t, decltype(&std::free)> bytes(
            static_cast<std::uint8_t*>(std::malloc(size)), &std::free);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, bytes.get() + done, size - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_3D, texture);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_R16F, kSize, kSize, kSize, 0, GL_RED, GL_HALF_FLOAT,
                     bytes.get() + Tavrisk::VXL2Volume::HeaderSize);
        glFinish();
        bytes.reset();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double peak = PeakMiB();
        if (done != size || glGetError() != GL_NO_ERROR)
            state.SkipWithError("the floor's read or upload failed");
        glDeleteTextures(1, &texture);
        gFloorSeconds = seconds;
        Report(state, seconds, baseline, peak);
    }
}

// ---- The load: VXL2Volume::LoadFile ----

class Host : public Engine::Component {};

void BM_VXL2VolumeLoadFile(benchmark::State& state) {
    const Fixture& f = TheFixture();
    Engine::Scene scene;
    Engine::Handle<Host> host = scene.CreateObject("Loader")->AddComponent<Host>();
    scene.Begin();
    for (auto _ : state) {
        const double baseline = ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        {
            Tavrisk::VXL2Volume reader;
            Tavrisk::Ref<bool> completed;
            Tavrisk::Ref<int> returned;
            host->StartRoutine(reader.LoadFile(f.file.string(), Tavrisk::VolumeTextureFormat::Native, nullptr,
                                               Tavrisk::PlanarConfiguration::Native, completed, returned));
            glFinish();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double peak = PeakMiB();
            if (returned.value != 1 || !reader.Volume.texture || reader.Volume.texture->hasCpuCopy())
                state.SkipWithError("the load failed or kept a CPU copy");
            Report(state, seconds, baseline, peak);
            if (gFloorSeconds > 0)
                state.counters["time_per_floor"] = seconds / gFloorSeconds;
            if (gCatSeconds > 0)
                state.counters["time_per_cat"] = seconds / gCatSeconds;
        }
    }
}

// ---- tavrisk view, end to end ----

void BM_TavriskView(benchmark::State& state) {
    const Fixture& f = TheFixture();
    const fs::path tavrisk = fs::read_symlink("/proc/self/exe").parent_path() / "tavrisk";
    if (!fs::exists(tavrisk)) {
        state.SkipWithError("no tavrisk executable beside the bench");
        return;
    }
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        const Bench::Run run =
            Bench::Tool({"sh", "-c", "\"$0\" view \"$1\" --out \"$2\" > /dev/null", tavrisk.string(),
                         f.file.string(), (f.folder / "views").string()});
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peak = std::max(peak, run.peakMiB);
    }
    seconds /= static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = peak;
    state.counters["peak_per_voxel_data"] = peak * kMiB / kVoxelBytes;
    if (gCatSeconds > 0)
        state.counters["time_per_cat"] = seconds / gCatSeconds;
}

BENCHMARK(BM_CatOfTheFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadWholeThenTexImage3D)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VXL2VolumeLoadFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TavriskView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
