// What a REST call costs in memory when its answer is large: a JSON record whose one text member holds the
// bulk of the body, decoded by a client operation from the service stand-in on 127.0.0.1.
//
//   - 200 MB, announced and chunked: refused at the cap of bodies read whole (64 MiB by default) with the
//   kind
//     "body too large"; goal: the peak of the process below twice the cap.
//   - 50 MB: decoded; goal: a peak below twice the body's size.
//   - a body of a few bytes: the baseline of a process that makes one call.
//
// The stand-in runs in a process of its own (it holds the bodies); each measured call runs in a fresh child,
// so that its peak resident memory (ru_maxrss from wait4) is its own. Figures: peak_MiB, and peak_per_body
// (the peak over the body's size) or peak_per_cap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/BenchProcess.h"
#include "bench/StandInProcess.h"
#include "engine/async/Dispatcher.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpError.h"
#include "service/core/ApiSettings.h"
#include "service/core/ClientBase.h"
#include "service/records/UserDto.h"

namespace {

using Tavrisk::ApiResponse;
using Tavrisk::Operation;
using Tavrisk::UserDto;
using Tavrisk::Support::Answer;
using Tavrisk::Support::BodyMode;
using Tavrisk::Support::ServiceStandIn;

constexpr std::size_t kLarge = 200'000'000;
constexpr std::size_t kMedium = 50'000'000;

// {"FirstName":"xxx...","LastName":"L"} of `size` bytes in all.
std::string Record(std::size_t size) {
    const std::string head = R"({"FirstName":")";
    const std::string tail = R"(","LastName":"L"})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

const Bench::StandInProcess& TheServer() {
    static Bench::StandInProcess server([](ServiceStandIn& s) {
        const std::string large = Record(kLarge);
        s.On("GET", "/large", Answer::Json(200, large));
        s.On("GET", "/large-chunked", Answer::Json(200, large).WithMode(BodyMode::Chunked, 1 << 20));
        s.On("GET", "/medium", Answer::Json(200, Record(kMedium)));
        s.On("GET", "/small", Answer::Json(200, Record(64)));
    });
    return server;
}

// A client of one operation, as the service's clients are made.
class BodyApi : public Tavrisk::ClientBase {
public:
    Engine::Task<ApiResponse<std::shared_ptr<UserDto>>> Get(std::string path) {
        return Send(Operation<ApiResponse<std::shared_ptr<UserDto>>>("GET", std::move(path))
                        .Accept("application/json")
                        .On({200}, Decoded<std::shared_ptr<UserDto>>()),
                    {});
    }
};

// One call on the main thread's frame loop, as the app makes it; the length of FirstName, or -1 for "body
// too large". Any other outcome fails the child.
long long Call(const std::string& base, const std::string& path) {
    Engine::Dispatcher::BindMainThread();
    Tavrisk::Settings::ApiSettings::ActiveUrl() = base;
    auto task = BodyApi().Get(path);
    while (!task.IsCompleted()) {
        Engine::Dispatcher::WaitForWork(std::chrono::milliseconds(100));
        Engine::Dispatcher::DrainMain();
    }
    try {
        return static_cast<long long>(task.Result().Result()->FirstName->size());
    } catch (const Engine::Http::HttpError& e) {
        if (e.kind() == Engine::Http::HttpErrorKind::BodyTooLarge) {
            return -1;
        }
        throw;
    }
}

void Measure(benchmark::State& state, const std::string& path, bool refused, double size) {
    const auto& server = TheServer();
    const double cap = static_cast<double>(Engine::Http::HttpSettings{}.maxBodyBytes);
    double peak = 0;
    for (auto _ : state) {
        const Bench::Run run = Bench::InChild([&] {
            const long long got = Call(server.base, path);
            if ((got < 0) != refused) {
                throw std::runtime_error(refused ? "the body was not refused" : "the body was refused");
            }
        });
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
    if (refused) {
        state.counters["peak_per_cap"] = peak * Bench::kMiB / cap;
    } else if (size > 0) {
        state.counters["peak_per_body"] = peak * Bench::kMiB / size;
    }
}

void BM_Refused200MB(benchmark::State& state) {
    Measure(state, "/large", true, kLarge);
}
void BM_Refused200MBChunked(benchmark::State& state) {
    Measure(state, "/large-chunked", true, kLarge);
}
void BM_Decoded50MB(benchmark::State& state) {
    Measure(state, "/medium", false, kMedium);
}
void BM_Baseline(benchmark::State& state) {
    Measure(state, "/small", false, 0);
}

BENCHMARK(BM_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Refused200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Refused200MBChunked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Decoded50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
