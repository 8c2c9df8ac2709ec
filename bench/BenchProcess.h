// BenchProcess: measured runs in child processes, so that each run's peak resident memory (ru_maxrss from
// wait4) is its own and not the bench's.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Bench {

inline constexpr double kMiB = 1024.0 * 1024.0;

struct Run {
    double seconds;
    double peakMiB;
    double cpuSeconds;  // user and system time of the child (and of the children it waited for)
};

inline Run Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("a measured child failed");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds, static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB,
            cpu(usage.ru_utime) + cpu(usage.ru_stime)};
}

// The median of a run's figures: what interleaved rounds on a shared machine are compared by.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs `work` in a forked child.
inline Run InChild(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            work();
            std::_Exit(0);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            std::_Exit(1);
        }
    }
    return Finish(pid, start);
}

// Runs a command-line tool. fork and exec rather than posix_spawn: a spawned child shares its parent's memory
// until it execs, and then reports the parent's peak as its own.
inline Run Tool(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    return Finish(pid, start);
}

}  // namespace Bench
