// FifoWatchdog: keeps a test from hanging on a FIFO. Should the code under test still wait on the FIFO
// after a long while (it opened it for reading and waits for a writer), the watchdog opens the writing end,
// which lets the wait end, and records that it had to; a test that finishes in time never waits on it.
// Construct before the call that must not block, call Finish() after it. Any thread.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Tavrisk::Testing {

class FifoWatchdog {
public:
    explicit FifoWatchdog(std::filesystem::path fifo)
        : fifo_(std::move(fifo)), thread_([this] { Watch(); }) {}
    ~FifoWatchdog() { Finish(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Ends the watch; true when the watchdog had to release a wait on the FIFO.
    bool Finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        if (thread_.joinable())
            thread_.join();
        return rescued_;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        if (done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; }))
            return;
        rescued_ = true;
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    std::filesystem::path fifo_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool rescued_ = false;
    std::thread thread_;
};

}  // namespace Tavrisk::Testing
