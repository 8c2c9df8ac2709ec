// Downloading a scan package of 200 MB from the service stand-in on 127.0.0.1, with progress, beside its
// floor measured in the same run: `curl -s -o` of the same address. Into a null sink (/dev/null) the
// figures are the transport's own: time and CPU against curl's, in rounds that take turns with curl (the
// machine may be shared; a ratio of medians of interleaved runs stands, absolute times do not); into a file
// they add the writes. A 20 MB package is fetched into a file too, to show that the peak memory of a download
// does not grow with the package.
//
// The stand-in runs in a child process of its own (it holds the bodies in memory); each measured download
// runs in a fresh child too, so that its peak resident memory and CPU time (from wait4) are its own. The
// main thread runs the app's frame loop shape: it sleeps until the dispatcher has work or a frame (60 Hz) is
// due, instead of polling.
// Goals, into the null sink: at least curl's throughput with at most 1.1 times its CPU; a peak that stays
// flat from 20 MB to 200 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/StandInProcess.h"
#include "engine/async/Dispatcher.h"
#include "engine/async/Progress.h"
#include "engine/http/HttpClient.h"
#include "service/core/HttpClientProgressExtensions.h"
#include "support/ServiceStandIn.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::Answer;
using Tavrisk::Support::ServiceStandIn;

constexpr std::size_t kLarge = 200'000'000;
constexpr std::size_t kSmall = 20'000'000;

using Bench::InChild;
using Bench::kMiB;
using Bench::Median;
using Bench::Run;
using Bench::Tool;

// The stand-in in its own process, serving /package-200 and /package-20 until the bench ends, and a folder
// for the downloaded files.
class Server {
public:
    Server() : process_(Routes) {
        std::string pattern = (fs::temp_directory_path() / "download-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        folder = pattern;
        base = process_.base;
    }
    ~Server() { fs::remove_all(folder); }

    std::string base;
    fs::path folder;

private:
    static void Routes(ServiceStandIn& server) {
        std::string body(kLarge, '\0');
        for (std::size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<char>((i * 2654435761u) >> 24);  // not compressible, not all zeros
        }
        Answer small;
        small.headers = {{"Content-Type", "application/octet-stream"}};
        small.body = body.substr(0, kSmall);
        server.On("GET", "/package-20", std::move(small));
        Answer large;
        large.headers = {{"Content-Type", "application/octet-stream"}};
        large.body = std::move(body);
        server.On("GET", "/package-200", std::move(large));
    }

    Bench::StandInProcess process_;
};

const Server& TheServer() {
    static Server server;
    return server;
}

// Counts the reports, as a progress bar would take them.
class Reports : public Engine::IProgress<float> {
public:
    void Report(float value) override {
        last = value;
        ++count;
    }
    float last = 0;
    int count = 0;
};

void Ours(const std::string& url, const fs::path& file) {
    Engine::Dispatcher::BindMainThread();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto reports = std::make_shared<Reports>();
    auto task = Tavrisk::HttpClientProgressExtensions::DownloadDataAsync(Engine::Http::HttpClient(), url, out,
                                                                         reports, {});
    // The main thread's loop: it sleeps until a continuation is posted to it or the next frame is due (the
    // reports wait for the frame).
    while (!task.IsCompleted()) {
        Engine::Dispatcher::WaitForWork(std::chrono::microseconds(16'667));
        Engine::Dispatcher::DrainMain();
    }
    Engine::Dispatcher::DrainMain();
    task.Result();
    out.close();
    if (reports->last != 100.0f) {
        throw std::runtime_error("the last report was not 100");
    }
}

void Count(benchmark::State& state, std::size_t bytes, double seconds, double cpu, double peakMiB) {
    const auto runs = static_cast<double>(state.iterations());
    state.counters["MiB_per_s"] = static_cast<double>(bytes) * runs / kMiB / seconds;
    state.counters["cpu_ms"] = cpu / runs * 1000;
    state.counters["peak_MiB"] = peakMiB;
}

void Check(benchmark::State& state, const fs::path& file, std::size_t bytes) {
    if (file == "/dev/null") {
        return;
    }
    if (!fs::exists(file) || fs::file_size(file) != bytes) {
        state.SkipWithError("the downloaded file has the wrong size");
    }
}

// Ranges: the package (200 or 20 MB), and the sink (0 the null sink, 1 a file).
fs::path Sink(const benchmark::State& state, const char* name) {
    return state.range(1) == 0 ? fs::path("/dev/null") : TheServer().folder / name;
}

void BM_CurlTo(benchmark::State& state) {
    const Server& server = TheServer();
    const std::size_t bytes = state.range(0) == 200 ? kLarge : kSmall;
    const std::string url = server.base + "/package-" + std::to_string(state.range(0));
    const fs::path file = Sink(state, "curl");
    double seconds = 0, cpu = 0, peak = 0;
    for (auto _ : state) {
        const Run run = Tool({"curl", "-s", "-f", "-o", file.string(), url});
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        cpu += run.cpuSeconds;
        peak = std::max(peak, run.peakMiB);
    }
    Check(state, file, bytes);
    Count(state, bytes, seconds, cpu, peak);
}

void BM_DownloadDataAsyncTo(benchmark::State& state) {
    const Server& server = TheServer();
    const std::size_t bytes = state.range(0) == 200 ? kLarge : kSmall;
    const std::string url = server.base + "/package-" + std::to_string(state.range(0));
    const fs::path file = Sink(state, "ours");
    double seconds = 0, cpu = 0, peak = 0;
    for (auto _ : state) {
        const Run run = InChild([&] { Ours(url, file); });
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        cpu += run.cpuSeconds;
        peak = std::max(peak, run.peakMiB);
    }
    Check(state, file, bytes);
    Count(state, bytes, seconds, cpu, peak);
}

// The 200 MB package into the null sink, ours and curl's in turns (each goes first in every other round).
void BM_NullSinkAgainstCurl(benchmark::State& state) {
    const Server& server = TheServer();
    const std::string url = server.base + "/package-200";
    const auto rounds = static_cast<int>(state.range(0));
    std::vector<double> ourSeconds, ourCpu, curlSeconds, curlCpu;
    double peak = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (round % 2 == 0)) {
                    const Run run = InChild([&] { Ours(url, "/dev/null"); });
                    ourSeconds.push_back(run.seconds);
                    ourCpu.push_back(run.cpuSeconds);
                    peak = std::max(peak, run.peakMiB);
                } else {
                    const Run run = Tool({"curl", "-s", "-f", "-o", "/dev/null", url});
                    curlSeconds.push_back(run.seconds);
                    curlCpu.push_back(run.cpuSeconds);
                }
            }
        }
        state.SetIterationTime(Median(ourSeconds));
    }
    state.counters["ours_MiB_per_s"] = static_cast<double>(kLarge) / kMiB / Median(ourSeconds);
    state.counters["curl_MiB_per_s"] = static_cast<double>(kLarge) / kMiB / Median(curlSeconds);
    state.counters["ours_cpu_ms"] = Median(ourCpu) * 1000;
    state.counters["curl_cpu_ms"] = Median(curlCpu) * 1000;
    state.counters["speed_per_curl"] = Median(curlSeconds) / Median(ourSeconds);
    state.counters["cpu_per_curl"] = Median(ourCpu) / Median(curlCpu);
    state.counters["peak_MiB"] = peak;
}

// The downloads into a file of each side, five runs each.
void Downloads(benchmark::internal::Benchmark* bench) {
    bench->Args({200, 1})->Args({20, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(BM_NullSinkAgainstCurl)->Arg(9)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlTo)->Apply(Downloads);
BENCHMARK(BM_DownloadDataAsyncTo)->Apply(Downloads);

}  // namespace
