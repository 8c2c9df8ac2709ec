// IProgress<T> and Progress<T>: progress reports from work on any thread, delivered where the reporter was
// made.
//
// Long operations (a download's copy loop) take an IProgress<T> and call Report from their worker. A
// Progress<T> made on the main thread delivers every report, in order, on the main thread through its queue
// (the next `Dispatcher::DrainMain`, which a report does not hasten: it waits for the frame rather than wake
// the main thread); one made on another thread, which has no queue, delivers inline on the reporting thread.
// Handlers are read at delivery, so a handler removed before a queued report is delivered does not get it.
// Report may be called from any thread; the handlers are added and removed on the creating thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/async/Dispatcher.h"

namespace Engine {

template <typename T>
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void Report(T value) = 0;
};

template <typename T>
class Progress final : public IProgress<T> {
public:
    using Handler = std::function<void(const T&)>;

    Progress() : shared_(std::make_shared<Shared>()), onMain_(Dispatcher::IsMainThread()) {}
    explicit Progress(Handler handler) : Progress() { AddHandler(std::move(handler)); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Adds a handler and gives the id that removes it.
    int AddHandler(Handler handler) {
        std::lock_guard lock(shared_->mutex);
        const int id = shared_->nextId++;
        shared_->handlers.emplace_back(id, std::move(handler));
        return id;
    }
    void RemoveHandler(int id) {
        std::lock_guard lock(shared_->mutex);
        std::erase_if(shared_->handlers, [id](const auto& entry) { return entry.first == id; });
    }

    void Report(T value) override {
        if (onMain_) {
            // Queued reports keep the handlers' list alive, so this object may go before they are delivered.
            // They wait for the next frame's drain rather than wake the main thread one by one.
            Dispatcher::PostToMainQuietly(
                [shared = shared_, value = std::move(value)] { shared->Deliver(value); });
        } else {
            shared_->Deliver(value);
        }
    }

private:
    struct Shared {
        void Deliver(const T& value) {
            std::vector<Handler> snapshot;
            {
                std::lock_guard lock(mutex);
                for (const auto& entry : handlers)
                    snapshot.push_back(entry.second);
            }
            for (const auto& handler : snapshot)
                handler(value);
        }
        std::mutex mutex;
        std::vector<std::pair<int, Handler>> handlers;
        int nextId = 1;
    };

    std::shared_ptr<Shared> shared_;
    bool onMain_;
};

}  // namespace Engine
