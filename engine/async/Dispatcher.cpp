#include "engine/async/Dispatcher.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace Engine {
namespace {
std::mutex queueMutex;
std::condition_variable queued;
std::deque<std::function<void()>> queue;
bool wakeWanted = false;   // work posted with a wake-up waits in the queue
bool wakerCalled = false;  // the waker ran for work posted since the last drain
// Held while the waker runs, so that replacing it waits for a call in progress.
std::mutex wakerMutex;
std::function<void()> waker;
std::mutex threadMutex;
std::thread::id mainId = std::this_thread::get_id();
}  // namespace

void Dispatcher::BindMainThread() {
    std::lock_guard lock(threadMutex);
    mainId = std::this_thread::get_id();
}

bool Dispatcher::IsMainThread() {
    std::lock_guard lock(threadMutex);
    return std::this_thread::get_id() == mainId;
}

namespace {
// Calls the waker once per drain: the drain it leads to takes every later item too.
void Wake(bool first) {
    if (!first)
        return;
    std::lock_guard lock(wakerMutex);
    if (waker)
        waker();
}
}  // namespace

void Dispatcher::PostToMain(std::function<void()> work) {
    bool woken = false;
    bool first = false;
    {
        std::lock_guard lock(queueMutex);
        woken = wakeWanted;
        wakeWanted = true;
        first = !std::exchange(wakerCalled, true);
        queue.push_back(std::move(work));
    }
    // Once one wake-up is on its way, the drain it leads to takes this item too.
    if (!woken)
        queued.notify_one();
    Wake(first);
}

void Dispatcher::PostToMainQuietly(std::function<void()> work) {
    bool first = false;
    {
        std::lock_guard lock(queueMutex);
        first = !std::exchange(wakerCalled, true);
        queue.push_back(std::move(work));
    }
    Wake(first);
}

bool Dispatcher::HasWork() {
    assert(IsMainThread());
    std::lock_guard lock(queueMutex);
    return !queue.empty();
}

void Dispatcher::SetWaker(std::function<void()> newWaker) {
    assert(IsMainThread());
    std::function<void()> old;
    std::lock_guard lock(wakerMutex);
    old = std::exchange(waker, std::move(newWaker));
}

bool Dispatcher::WaitForWork(std::chrono::steady_clock::duration timeout) {
    assert(IsMainThread());
    std::unique_lock lock(queueMutex);
    return queued.wait_for(lock, timeout, [] { return wakeWanted; });
}

std::size_t Dispatcher::DrainMain() {
    assert(IsMainThread());
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        batch.swap(queue);
        wakeWanted = false;
        wakerCalled = false;
    }
    for (auto& w : batch) {
        // One failing item must not take the rest of the frame's work with it.
        try {
            w();
        } catch (const std::exception& e) {
            Log::Write(std::string("Unhandled exception in main-thread work: ") + e.what());
        } catch (...) {
            Log::Write("Unhandled exception in main-thread work.");
        }
    }
    return batch.size();
}

void Dispatcher::ClearMain() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(queueMutex);
    dropped.swap(queue);
    wakeWanted = false;
    wakerCalled = false;
}

}  // namespace Engine
