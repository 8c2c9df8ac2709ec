// Log: the engine's diagnostics, plain text lines of a single level written to standard error.
//
// Any thread may write. Tests read what was written through a Log::Capture, which collects every line written
// while it lives (captures nest; each sees the lines written during its own life).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Log {

// Writes one line (a trailing newline is added). Thread-safe.
void Write(std::string_view line);

// Collects the lines written while it exists. Create and destroy it on one thread; reads are thread-safe.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> Lines() const;
    // True when some line contains `text`.
    bool Contains(std::string_view text) const;
    void Clear();

private:
    friend void Write(std::string_view line);
    void Add(std::string_view line);
    mutable std::vector<std::string> lines_;
};

// Silences standard error while it lives (lines still reach captures); for tests that log on purpose.
class Quiet {
public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

}  // namespace Engine::Log
