// Decrypting and unpacking a scan package of about 100 MB (a 210 MB phantom that compresses to roughly half),
// beside its floor: the same work streamed through the command-line tools, `openssl enc -d | bsdtar -xf -`,
// measured in the same run.
//
// Each run happens in a child process, so that its peak resident memory (ru_maxrss from wait4: for the
// pipeline, its largest process) is its own; the parent has released the phantom before the first child
// starts. Goals: at most half the floor's time, and a peak of at most 32 MiB whatever the package's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "service/core/ApiEncryption.h"
#include "service/core/Compression.h"
#include "support/PhantomScan.h"
#include "support/ScanPackageMaker.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::PhantomScan;
using Tavrisk::Support::ScanPackageMaker;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

using Bench::InChild;
using Bench::kMiB;
using Bench::Run;
using Bench::Tool;

struct Fixture {
    fs::path folder;
    fs::path package;
    std::string key, iv;        // Base64
    std::string keyHex, ivHex;  // for the openssl tool
    double packageMiB = 0, phantomMiB = 0;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "package-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        folder = pattern;
        package = folder / "package";
        phantomMiB = static_cast<double>(PhantomScan::HeaderSize + 2ull * 512 * 512 * 400) / kMiB;
        // Made in a child, so that the phantom's memory never counts in the peaks measured later (a child's
        // ru_maxrss starts from what its parent holds when it forks).
        const fs::path keys = folder / "keys";
        InChild([&] {
            PhantomScan::Options options;
            options.nx = 512;
            options.ny = 512;
            options.nz = 400;  // 209.7 MB of voxels
            options.noise = true;
            const ScanPackageMaker::Package made = ScanPackageMaker::Phantom(options, "scan.vxl", 6);
            ScanPackageMaker::WriteFile(package, made);
            std::ofstream(keys) << made.key << "\n" << made.iv << "\n";
        });
        std::ifstream in(keys);
        std::getline(in, key);
        std::getline(in, iv);
        packageMiB = static_cast<double>(fs::file_size(package)) / kMiB;
        keyHex = Hex(Tavrisk::Api::Encryption::FromBase64(key));
        ivHex = Hex(Tavrisk::Api::Encryption::FromBase64(iv));
    }
    ~Fixture() { fs::remove_all(folder); }
};

const Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

double gFloorSeconds = 0;

void Report(benchmark::State& state, double peakMiB) {
    const Fixture& f = TheFixture();
    state.counters["peak_MiB"] = peakMiB;
    state.counters["package_MiB"] = f.packageMiB;
    state.counters["phantom_MiB"] = f.phantomMiB;
    state.counters["budget_MiB"] = 32.0;
}

// ---- The floor: openssl enc -d | bsdtar -xf - ----

void BM_OpensslPipedToBsdtar(benchmark::State& state) {
    const Fixture& f = TheFixture();
    const fs::path target = f.folder / "tools";
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        fs::remove_all(target);
        fs::create_directories(target);
        const std::string pipeline = "openssl enc -d -aes-256-cbc -K " + f.keyHex + " -iv " + f.ivHex +
                                     " -in '" + f.package.string() + "' | bsdtar -xf - -C '" +
                                     target.string() + "'";
        const Run run = Tool({"sh", "-c", pipeline});
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peak = std::max(peak, run.peakMiB);
    }
    if (fs::file_size(target / "scan.vxl") != PhantomScan::HeaderSize + 2ull * 512 * 512 * 400) {
        state.SkipWithError("the tools unpacked the wrong size");
    }
    gFloorSeconds = seconds / static_cast<double>(state.iterations());
    Report(state, peak);
}

// ---- Ours: Compression::DecryptDecompressFolder ----

void BM_DecryptDecompressFolder(benchmark::State& state) {
    const Fixture& f = TheFixture();
    const fs::path target = f.folder / "ours";
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        fs::remove_all(target);
        const Run run = InChild(
            [&] { Tavrisk::Api::Compression::DecryptDecompressFolder(f.package, f.key, f.iv, target); });
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peak = std::max(peak, run.peakMiB);
    }
    if (fs::file_size(target / "scan.vxl") != PhantomScan::HeaderSize + 2ull * 512 * 512 * 400) {
        state.SkipWithError("the unpacked scan has the wrong size");
    }
    Report(state, peak);
    if (gFloorSeconds > 0) {
        state.counters["floor_ms"] = gFloorSeconds * 1000;
        state.counters["time_per_floor"] = seconds / static_cast<double>(state.iterations()) / gFloorSeconds;
    }
}

BENCHMARK(BM_OpensslPipedToBsdtar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecryptDecompressFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
