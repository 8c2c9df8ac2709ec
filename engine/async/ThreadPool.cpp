/*
 * Runs posted functions on a fixed set of threads that share one first-in, first-out queue under
 * one mutex. The first Post or ThreadCount call builds the pool; each worker then loops, taking
 * one item at a time and running it unlocked. Static destruction sets the stop flag, empties the
 * queue and joins the workers once their current items return.
 */
#include "engine/async/ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// Set by each worker as its loop starts, so IsWorkerThread needs no lock and does not start the
// pool.
thread_local bool onWorker = false;

class Workers {
public:
    static Workers& Instance() {
        static Workers workers;
        return workers;
    }

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                queue_.push_back(std::move(work));
                work = nullptr;
            }
        }
        // At exit the work is dropped here, outside the lock (dropping may destroy waiting coroutines).
        wake_.notify_one();
    }

    std::size_t Count() const { return threads_.size(); }

private:
    Workers() {
        const unsigned hardware = std::thread::hardware_concurrency();
        // hardware_concurrency may return 0 when the count is unknown, which becomes 2 here; 16
        // becomes 8.
        const std::size_t count = std::clamp<std::size_t>(hardware, 2, 8);
        threads_.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            threads_.emplace_back([this] { Loop(); });
    }

    ~Workers() {
        // Outlives the locked block, so the items are destroyed after the joins, when their
        // destructors can post without deadlocking on the mutex.
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(queue_);
        }
        wake_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

    void Loop() {
        onWorker = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            try {
                work();
            } catch (const std::exception& e) {
                Log::Write(std::string("Unhandled exception in pool work: ") + e.what());
            } catch (...) {
                Log::Write("Unhandled exception in pool work.");
            }
            // Destroys the captures before relocking, because their destructors may post and the
            // mutex is not recursive.
            work = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

void ThreadPool::Post(std::function<void()> work) {
    Workers::Instance().Post(std::move(work));
}

std::size_t ThreadPool::ThreadCount() {
    return Workers::Instance().Count();
}

bool ThreadPool::IsWorkerThread() {
    return onWorker;
}

}  // namespace Engine
