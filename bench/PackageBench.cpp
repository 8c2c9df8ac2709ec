// Decrypting and unpacking scan packages beside their floor, the same work streamed through the command-line
// tools, `openssl enc -d | bsdtar -xf -`, measured in the same run: a package of about 100 MB (a 210 MB
// phantom that compresses to roughly half, archived by ScanPackageMaker) and one of a 1 GiB phantom archived
// by bsdtar to a stream (data descriptors, extra fields, block padding) and encrypted by openssl.
//
// Each run happens in a child process, so that its peak resident memory (ru_maxrss from wait4: for the
// pipeline, its largest process) is its own: ours both forked from the bench and as a process of its own
// (this program run again with "--unpack", as the app's worker would start from nothing); the parent has
// released the phantoms before the first child starts. Goals: at most half the floor's time, and a peak of
// at most 32 MiB whatever the package's size.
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

// "bench_PackageBench --unpack PACKAGE KEY IV TARGET": the unpacking as a process of its own, before the
// benchmark library starts.
const bool kUnpackOnly = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    if (arguments.size() != 6 || arguments[1] != "--unpack")
        return false;
    try {
        Tavrisk::Api::Compression::DecryptDecompressFolder(arguments[2], arguments[3], arguments[4],
                                                           arguments[5]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::_Exit(1);
    }
    std::_Exit(0);
}();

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

enum class Kind { Ours97MiB, Bsdtar1GiB };

struct Fixture {
    fs::path folder;
    fs::path package;
    std::string key, iv;        // Base64
    std::string keyHex, ivHex;  // for the openssl tool
    std::uint64_t scanBytes = 0;
    double packageMiB = 0, phantomMiB = 0;

    explicit Fixture(Kind kind) {
        std::string pattern = (fs::temp_directory_path() / "package-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        folder = pattern;
        package = folder / "package";
        PhantomScan::Options options;
        options.nx = 512;
        options.ny = 512;
        options.nz = kind == Kind::Ours97MiB ? 400 : 2048;  // 209.7 MB or 1 GiB of voxels
        options.noise = true;
        scanBytes = PhantomScan::HeaderSize + 2ull * options.nx * options.ny * options.nz;
        phantomMiB = static_cast<double>(scanBytes) / kMiB;
        // Made in a child, so that the phantom's memory never counts in the peaks measured later (a child's
        // ru_maxrss starts from what its parent holds when it forks).
        const fs::path keys = folder / "keys";
        InChild([&] {
            if (kind == Kind::Ours97MiB) {
                const ScanPackageMaker::Package made = ScanPackageMaker::Phantom(options, "scan.vxl", 6);
                ScanPackageMaker::WriteFile(package, made);
                std::ofstream(keys) << made.key << "\n" << made.iv << "\n";
                return;
            }
            fs::create_directories(folder / "source");
            {
                const std::vector<std::uint8_t> vxl = PhantomScan::Bytes(options);
                std::ofstream out(folder / "source" / "scan.vxl", std::ios::binary);
                out.write(reinterpret_cast<const char*>(vxl.data()),
                          static_cast<std::streamsize>(vxl.size()));
            }
            const ScanPackageMaker::Package made = ScanPackageMaker::Seal({});  // a fresh key and IV
            std::ofstream(keys) << made.key << "\n" << made.iv << "\n";
        });
        std::ifstream in(keys);
        std::getline(in, key);
        std::getline(in, iv);
        keyHex = Hex(Tavrisk::Api::Encryption::FromBase64(key));
        ivHex = Hex(Tavrisk::Api::Encryption::FromBase64(iv));
        if (kind == Kind::Bsdtar1GiB) {
            const std::string command =
                "cd '" + (folder / "source").string() +
                "' && bsdtar --format zip -cf - scan.vxl | openssl enc -aes-256-cbc -K " + keyHex + " -iv " +
                ivHex + " -out '" + package.string() + "'";
            Tool({"sh", "-c", command});
            fs::remove_all(folder / "source");
        }
        packageMiB = static_cast<double>(fs::file_size(package)) / kMiB;
    }
    ~Fixture() { fs::remove_all(folder); }
};

const Fixture& TheFixture(Kind kind) {
    static Fixture ours(Kind::Ours97MiB);
    if (kind == Kind::Ours97MiB) {
        return ours;
    }
    static Fixture bsdtar(Kind::Bsdtar1GiB);
    return bsdtar;
}

double gFloorSeconds[2] = {0, 0};

void Report(benchmark::State& state, const Fixture& f, double peakMiB) {
    state.counters["peak_MiB"] = peakMiB;
    state.counters["package_MiB"] = f.packageMiB;
    state.counters["phantom_MiB"] = f.phantomMiB;
    state.counters["budget_MiB"] = 32.0;
}

// ---- The floor: openssl enc -d | bsdtar -xf - ----

void BM_OpensslPipedToBsdtar(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const Fixture& f = TheFixture(kind);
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
    if (fs::file_size(target / "scan.vxl") != f.scanBytes) {
        state.SkipWithError("the tools unpacked the wrong size");
    }
    fs::remove_all(target);
    gFloorSeconds[state.range(0)] = seconds / static_cast<double>(state.iterations());
    Report(state, f, peak);
}

// ---- Ours: Compression::DecryptDecompressFolder, forked (range 1 = 0) or as a process of its own (1) ----

void BM_DecryptDecompressFolder(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const bool ownProcess = state.range(1) == 1;
    const Fixture& f = TheFixture(kind);
    const fs::path target = f.folder / "ours";
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        fs::remove_all(target);
        const Run run =
            ownProcess
                ? Tool({"/proc/self/exe", "--unpack", f.package.string(), f.key, f.iv, target.string()})
                : InChild([&] {
                      Tavrisk::Api::Compression::DecryptDecompressFolder(f.package, f.key, f.iv, target);
                  });
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peak = std::max(peak, run.peakMiB);
    }
    if (fs::file_size(target / "scan.vxl") != f.scanBytes) {
        state.SkipWithError("the unpacked scan has the wrong size");
    }
    fs::remove_all(target);
    Report(state, f, peak);
    if (gFloorSeconds[state.range(0)] > 0) {
        state.counters["floor_ms"] = gFloorSeconds[state.range(0)] * 1000;
        state.counters["time_per_floor"] =
            seconds / static_cast<double>(state.iterations()) / gFloorSeconds[state.range(0)];
    }
}

// Each package's floor first, then ours beside it, in one run.
BENCHMARK(BM_OpensslPipedToBsdtar)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecryptDecompressFolder)
    ->Args({0, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_OpensslPipedToBsdtar)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecryptDecompressFolder)
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
