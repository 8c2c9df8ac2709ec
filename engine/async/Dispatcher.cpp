#include "engine/async/Dispatcher.h"

#include "engine/core/Log.h"

#include <cassert>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {
namespace {
std::mutex queueMutex;
std::deque<std::function<void()>> queue;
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

void Dispatcher::PostToMain(std::function<void()> work) {
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(work));
}

std::size_t Dispatcher::DrainMain() {
    assert(IsMainThread());
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        batch.swap(queue);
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
}

}  // namespace Engine
