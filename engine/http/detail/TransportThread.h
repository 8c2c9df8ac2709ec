// TransportThread: the one thread of the process that drives every transfer through a libcurl multi handle
// (internal to the engine's HTTP files).
//
// Transfers are submitted from any thread and begin on the loop; the loop sleeps until a socket is ready,
// libcurl's timer, the earliest deadline of a transfer, or a wake-up (an abort, a reader that made room).
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::Http::Detail {

class Transfer;

// Initialises libcurl once per process. Any thread.
void InitialiseCurl();

class Transport {
public:
    static Transport& Instance() {
        static Transport transport;
        return transport;
    }

    void Submit(std::shared_ptr<Transfer> transfer);
    // Makes the loop look at its transfers again (an abort, a reader that made room). Any thread.
    void Wake() { curl_multi_wakeup(multi_); }
    std::size_t ActiveCount() const { return active_.load(); }
    // Runs `hold` on the loop at the start of its next round (see HoldTransportForTesting).
    void Hold(std::function<void()> hold);

private:
    Transport();
    ~Transport();
    void Loop();

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    std::vector<std::function<void()>> holds_;
    std::atomic<std::size_t> active_{0};
    std::thread thread_;
};

}  // namespace Engine::Http::Detail
