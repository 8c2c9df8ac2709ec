/*
 * Runs HTTP transfers on one background thread around a libcurl multi handle. Callers queue work
 * under the mutex and wake the loop, which takes the queue, begins the transfers, lets curl move
 * data, settles what has ended and sleeps until the next event or deadline. The set of running
 * transfers is local to the loop and needs no lock; the queues and the stop flag are shared.
 */
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "engine/async/ThreadPool.h"
#include "engine/http/HttpError.h"
#include "engine/http/detail/HttpTransport.h"
#include "engine/http/detail/Transfer.h"
#include "engine/http/detail/TransportThread.h"

namespace Engine::Http::Detail {

void InitialiseCurl() {
    static std::once_flag once;
    // An exception leaves the flag unset, so the next caller tries the start again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not be initialised.");
    });
}

Transport::Transport() {
    InitialiseCurl();
    // The pool must outlive the transport: it completes the tasks of transfers still running at exit.
    ThreadPool::ThreadCount();
    multi_ = curl_multi_init();
    if (multi_ == nullptr)
        throw std::runtime_error("libcurl could not make a transfer set.");
    thread_ = std::thread([this] { Loop(); });
}

Transport::~Transport() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    // The loop uses multi_ until it returns, so the join must come before the cleanup.
    thread_.join();
    curl_multi_cleanup(multi_);
}

void Transport::Submit(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        // The loop may have taken its last look at the queue, where a late transfer would wait for
        // ever.
        if (stopping_) {
            transfer->Finish(multi_, std::make_exception_ptr(
                                         HttpError(HttpErrorKind::Cancelled, "the transport has stopped.")));
            return;
        }
        incoming_.push_back(std::move(transfer));
        // Counted under the same lock as the push, so the loop's recount cannot fall between the
        // two.
        active_.fetch_add(1);
    }
    Wake();
}

void Transport::Loop() {
    std::vector<std::shared_ptr<Transfer>> running;
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> fresh;
        std::vector<std::function<void()>> holds;
        bool stop = false;
        {
            std::lock_guard lock(mutex_);
            stop = stopping_;
            // Swapping empties the shared queues quickly, so holds and Begin run without blocking
            // Submit.
            fresh.swap(incoming_);
            holds.swap(holds_);
        }
        for (auto& hold : holds)
            hold();
        if (stop) {
            // Transfers that never began must be finished too, or their tasks would stay open.
            running.insert(running.end(), fresh.begin(), fresh.end());
            for (auto& transfer : running) {
                transfer->Finish(multi_, std::make_exception_ptr(HttpError(HttpErrorKind::Cancelled,
                                                                           "the transport has stopped.")));
            }
            active_.store(0);
            return;
        }
        for (auto& transfer : fresh) {
            if (transfer->Begin(multi_))
                running.push_back(std::move(transfer));
        }
        const auto now = SteadyClock::now();
        std::erase_if(running, [&](const std::shared_ptr<Transfer>& t) { return !t->Service(multi_, now); });

        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Both values are copied before Done, because the message does not survive the removal
            // of its handle from the set.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const std::shared_ptr<Transfer>& t) { return t->Easy() == easy; });
            if (it != running.end() && !(*it)->Done(multi_, code))
                running.erase(it);
        }
        const auto judged = SteadyClock::now();
        for (auto& transfer : running)
            transfer->FlushRead(judged);
        std::erase_if(running, [&](const std::shared_ptr<Transfer>& t) { return !t->Judge(multi_, judged); });
        {
            std::lock_guard lock(mutex_);
            // Transfers queued since the swap count as well: 3 running and 2 queued store 5.
            active_.store(running.size() + incoming_.size());
        }

        // Sleep until a socket is ready, curl's own timer, the earliest deadline of a transfer, or a wake-up.
        auto wait = std::chrono::milliseconds(1000);
        const auto after = SteadyClock::now();
        for (const auto& transfer : running) {
            // Rounding up turns 0.4 ms into 1 ms, so the loop does not spin just before a
            // deadline. A past deadline gives 0, and wait can only shrink: 400 ms, then 250 ms,
            // leaves 250.
            const auto until = std::chrono::ceil<std::chrono::milliseconds>(transfer->Deadline() - after);
            wait = std::clamp(until, std::chrono::milliseconds(0), wait);
        }
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
}

Task<std::shared_ptr<HttpResponse>> StartTransfer(HttpRequest request, const HttpSettings& settings,
                                                  CancellationToken token) {
    auto transfer = std::make_shared<Transfer>(std::move(request), settings);
    // The task is taken and the token watched first, since Submit gives the pointer away and the
    // loop may begin at once.
    auto task = transfer->SendTask();
    transfer->Watch(token);
    Transport::Instance().Submit(std::move(transfer));
    return task;
}

// The hold runs on the loop thread, so no transfer advances until it returns.
void Transport::Hold(std::function<void()> hold) {
    {
        std::lock_guard lock(mutex_);
        holds_.push_back(std::move(hold));
    }
    Wake();
}

void HoldTransportForTesting(std::function<void()> hold) {
    Transport::Instance().Hold(std::move(hold));
}

std::size_t ActiveTransferCount() {
    return Transport::Instance().ActiveCount();
}

}  // namespace Engine::Http::Detail
