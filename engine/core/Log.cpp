/*
 * Sends each line to every live capture and then, unless silenced, to standard error. One mutex
 * covers the capture list, the captured lines and the output, so lines from different threads do
 * not mix.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace Engine::Log {
namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::vector<Capture*>& Captures() {
    static std::vector<Capture*> c;
    return c;
}
// A count rather than a flag, so nested `Quiet` objects keep the output silent until the last one
// ends.
std::atomic<int> quietDepth{0};
}  // namespace

void Write(std::string_view line) {
    std::lock_guard lock(Mutex());
    for (Capture* c : Captures())
        c->Add(line);
    if (quietDepth.load() == 0) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

Capture::Capture() {
    std::lock_guard lock(Mutex());
    Captures().push_back(this);
}

// The list holds plain pointers, so a capture must leave it before its memory goes.
Capture::~Capture() {
    std::lock_guard lock(Mutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// Takes no lock because `Write` already holds the mutex, and locking it again on the same thread
// would not work.
void Capture::Add(std::string_view line) {
    lines_.emplace_back(line);
}

std::vector<std::string> Capture::Lines() const {
    std::lock_guard lock(Mutex());
    return lines_;
}

bool Capture::Contains(std::string_view text) const {
    std::lock_guard lock(Mutex());
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void Capture::Clear() {
    std::lock_guard lock(Mutex());
    lines_.clear();
}

Quiet::Quiet() {
    ++quietDepth;
}
Quiet::~Quiet() {
    --quietDepth;
}

}  // namespace Engine::Log
