// Decrypting and unpacking scan packages beside their floor, the same work streamed through the command-line
// tools, `openssl enc -d | bsdtar -xf -`, measured in the same run: a package of about 100 MB (a 210 MB
// phantom that compresses to roughly half, archived by ScanPackageMaker) and one of a 1 GiB phantom archived
// by bsdtar to a stream (data descriptors, extra fields, block padding) and encrypted by openssl.
//
// Each run happens in a child process, so that its peak resident memory (ru_maxrss from wait4: for the
// pipeline, its largest process) is its own: ours both forked from the bench and as a process of its own
// (this program run again with "--unpack", as the app's worker would start from nothing); the parent has
// released the phantoms before the first child starts. The three take turns in rounds, so that a shared
// machine's load falls on each alike. Goals: at most half the floor's time as a process of its own, and a
// peak of at most 32 MiB whatever the package's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
using Bench::Median;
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

void Report(benchmark::State& state, const Fixture& f, double peakMiB) {
    state.counters["peak_MiB"] = peakMiB;
    state.counters["package_MiB"] = f.packageMiB;
    state.counters["phantom_MiB"] = f.phantomMiB;
    state.counters["budget_MiB"] = 32.0;
}

// The ways of one package, in rounds that take turns (each way goes first in one round of each turn): the
// floor, `openssl enc -d | bsdtar -xf -`; ours forked from the bench; ours as a process of its own; and, when
// TAVRISK_PACKAGE_BEFORE names another build of this bench, that build's unpacking as a process of its own
// (a change measured against what it replaces in the same run). The machine may be shared: the ratios of
// the medians stand, absolute times do not.
void BM_AgainstThePipe(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const auto rounds = static_cast<int>(state.range(1));
    const Fixture& f = TheFixture(kind);
    const char* before = std::getenv("TAVRISK_PACKAGE_BEFORE");
    const int ways = before != nullptr ? 4 : 3;
    const fs::path tools = f.folder / "tools";
    const fs::path ours = f.folder / "ours";
    std::vector<double> seconds[4];
    double peak[4] = {0, 0, 0, 0};
    const auto once = [&](int way) {
        // Every way starts from the same state: no earlier output, and its write-back done, so that no way
        // pays for the one before it (the way after another took its turn at the disk otherwise).
        fs::remove_all(tools);
        fs::remove_all(ours);
        {
            const int folder = ::open(f.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool synced = folder >= 0 && ::syncfs(folder) == 0;
            if (folder >= 0) {
                ::close(folder);
            }
            if (!synced) {
                throw std::runtime_error("the bench's folder cannot be synced");
            }
        }
        Run run{};
        if (way == 0) {
            fs::create_directories(tools);
            const std::string pipeline = "openssl enc -d -aes-256-cbc -K " + f.keyHex + " -iv " + f.ivHex +
                                         " -in '" + f.package.string() + "' | bsdtar -xf - -C '" +
                                         tools.string() + "'";
            run = Tool({"sh", "-c", pipeline});
        } else {
            run = way >= 2
                      ? Tool({way == 2 ? "/proc/self/exe" : before, "--unpack", f.package.string(), f.key,
                              f.iv, ours.string()})
                      : InChild([&] {
                            Tavrisk::Api::Compression::DecryptDecompressFolder(f.package, f.key, f.iv, ours);
                        });
        }
        const fs::path unpacked = (way == 0 ? tools : ours) / "scan.vxl";
        if (fs::file_size(unpacked) != f.scanBytes) {
            throw std::runtime_error("an unpacked scan has the wrong size");
        }
        seconds[way].push_back(run.seconds);
        peak[way] = std::max(peak[way], run.peakMiB);
    };
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < ways; ++turn) {
                once((turn + round) % ways);
            }
        }
        state.SetIterationTime(Median(seconds[2]));
    }
    fs::remove_all(tools);
    fs::remove_all(ours);
    Report(state, f, peak[2]);
    state.counters["floor_ms"] = Median(seconds[0]) * 1000;
    state.counters["forked_ms"] = Median(seconds[1]) * 1000;
    state.counters["own_process_ms"] = Median(seconds[2]) * 1000;
    state.counters["forked_per_floor"] = Median(seconds[1]) / Median(seconds[0]);
    state.counters["own_process_per_floor"] = Median(seconds[2]) / Median(seconds[0]);
    state.counters["forked_peak_MiB"] = peak[1];
    state.counters["floor_peak_MiB"] = peak[0];
    if (before != nullptr) {
        state.counters["before_per_floor"] = Median(seconds[3]) / Median(seconds[0]);
        state.counters["own_process_per_before"] = Median(seconds[2]) / Median(seconds[3]);
        state.counters["before_peak_MiB"] = peak[3];
    }
}

BENCHMARK(BM_AgainstThePipe)
    ->Args({0, 6})
    ->Args({1, 3})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
