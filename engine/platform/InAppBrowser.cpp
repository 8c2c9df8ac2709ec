/*
 * Records each requested address, then checks its form, the opener switch and the desktop session
 * in that order before starting xdg-open as a child process. The record and the switch share one
 * mutex-guarded state, which the static reset empties and switches off. The mutex is held only to
 * record and to copy the switch, so the process is started outside it.
 */
#include "engine/platform/InAppBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"

extern char** environ;

namespace Engine {
namespace {

struct BrowserState {
    std::mutex mutex;
    std::vector<std::string> record;
    bool openerEnabled = true;
};

BrowserState& State() {
    static BrowserState state;
    return state;
}

void Reset() {
    BrowserState& state = State();
    std::lock_guard lock(state.mutex);
    state.record.clear();
    // Not the initial value: a fresh program starts with the opener on, a reset leaves it off.
    state.openerEnabled = false;
}

// Registered when the program starts, so that the first test reset already switches the opener off, even
// before anything asked for an address.
const bool kResetRegistered = [] {
    StaticState::Register(Reset);
    return true;
}();

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast is needed because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool HasDesktop() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no desktop.
    return (x11 && *x11) || (wayland && *wayland);
}

// Starts the opener with the address as its one argument, and reaps it when it exits.
InAppBrowser::Outcome Spawn(const std::string& url) {
    // argv wants writable char pointers, hence the local strings; they need to live only until
    // posix_spawnp returns.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // Returns the error number itself and does not report through errno.
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Write(std::string("InAppBrowser: could not start xdg-open: ") + std::strerror(error));
        return InAppBrowser::Outcome::Failed;
    }
    // An exited child stays a zombie until it is waited for; the detached thread does that without
    // blocking the caller, and retries when a signal interrupts it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // Says only that the process started; its exit status is not looked at.
    return InAppBrowser::Outcome::Opened;
}

}  // namespace

bool InAppBrowser::IsOpenable(std::string_view url) {
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up, such as UTF-8 text, pass this check.
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    // A host must follow: not empty, and not a space or a path at once.
    return !rest.empty() && rest.front() != '/' && rest.front() != ' ' && rest.front() != '?' &&
           rest.front() != '#';
}

InAppBrowser::Outcome InAppBrowser::OpenURL(std::string_view url) {
    (void)kResetRegistered;
    BrowserState& state = State();
    bool enabled = false;
    {
        std::lock_guard lock(state.mutex);
        // Before the checks, so that refused addresses are in the record too.
        state.record.emplace_back(url);
        enabled = state.openerEnabled;
    }
    // Checked first: a bad address reports Refused even with the opener off.
    if (!IsOpenable(url))
        return Outcome::Refused;
    if (!enabled)
        return Outcome::OpenerOff;
    if (!HasDesktop())
        return Outcome::NoDesktop;
    return Spawn(std::string(url));
}

std::vector<std::string> InAppBrowser::OpenedUrls() {
    BrowserState& state = State();
    std::lock_guard lock(state.mutex);
    return state.record;
}

void InAppBrowser::ClearRecord() {
    BrowserState& state = State();
    std::lock_guard lock(state.mutex);
    state.record.clear();
}

void InAppBrowser::SetOpenerEnabled(bool enabled) {
    BrowserState& state = State();
    std::lock_guard lock(state.mutex);
    state.openerEnabled = enabled;
}

bool InAppBrowser::openerEnabled() {
    BrowserState& state = State();
    std::lock_guard lock(state.mutex);
    return state.openerEnabled;
}

}  // namespace Engine
