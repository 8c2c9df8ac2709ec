// Downloading a scan package of 200 MB from the service stand-in on 127.0.0.1 into a file, with progress,
// beside `curl -s -o` of the same address. A 20 MB package is fetched the same way, to show that the peak
// memory of a download does not grow with the package.
//
// The stand-in runs in a child process of its own (it holds the bodies in memory); each measured download
// runs in a fresh child too, so that its peak resident memory (ru_maxrss from wait4) is its own. Goal: at
// least 0.8 times curl's throughput, and a peak that stays flat from 20 MB to 200 MB.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "bench/BenchProcess.h"
#include "bench/StandInProcess.h"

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
    // The main thread's frame loop, as the app runs it.
    while (!task.IsCompleted()) {
        Engine::Dispatcher::DrainMain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Engine::Dispatcher::DrainMain();
    task.Result();
    out.close();
    if (reports->last != 100.0f) {
        throw std::runtime_error("the last report was not 100");
    }
}

void Count(benchmark::State& state, std::size_t bytes, double seconds, double peakMiB) {
    state.counters["MiB_per_s"] = static_cast<double>(bytes) / kMiB / seconds;
    state.counters["peak_MiB"] = peakMiB;
}

void Check(benchmark::State& state, const fs::path& file, std::size_t bytes) {
    if (!fs::exists(file) || fs::file_size(file) != bytes) {
        state.SkipWithError("the downloaded file has the wrong size");
    }
}

void BM_DownloadDataAsync(benchmark::State& state) {
    const Server& server = TheServer();
    const std::size_t bytes = state.range(0) == 200 ? kLarge : kSmall;
    const std::string url = server.base + "/package-" + std::to_string(state.range(0));
    const fs::path file = server.folder / "ours";
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        const Run run = InChild([&] { Ours(url, file); });
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peak = std::max(peak, run.peakMiB);
    }
    Check(state, file, bytes);
    Count(state, bytes * static_cast<std::size_t>(state.iterations()), seconds, peak);
}

void BM_CurlToFile(benchmark::State& state) {
    const Server& server = TheServer();
    const std::size_t bytes = state.range(0) == 200 ? kLarge : kSmall;
    const std::string url = server.base + "/package-" + std::to_string(state.range(0));
    const fs::path file = server.folder / "curl";
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        const Run run = Tool({"curl", "-s", "-f", "-o", file.string(), url});
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peak = std::max(peak, run.peakMiB);
    }
    Check(state, file, bytes);
    Count(state, bytes * static_cast<std::size_t>(state.iterations()), seconds, peak);
}

BENCHMARK(BM_DownloadDataAsync)
    ->Arg(200)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_CurlToFile)->Arg(200)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
