// ConnectionCheck: can the device reach the internet at all? Asked by the call wrapper before each call it
// carries.
//
// One GET to Settings::ConnectionSettings::ProbeAddress() on a new HTTP client with the default settings
// (whose time-outs are finite, so a probe that hangs ends as false). Any success status (200 to 299) counts
// as online, also a captive network's own page; the body is never read. Nothing is kept between probes.
//
// Threads: called on the main thread (the address is read there); the request runs off it, and an awaiting
// caller continues on its own thread.
#pragma once

#include "engine/async/Task.h"

namespace Tavrisk {

class ConnectionCheck {
public:
    ConnectionCheck() = delete;

    // True when the probe got a success status; false on any other status and on every failure. Never fails.
    static Engine::Task<bool> InternetAvailable();
};

}  // namespace Tavrisk
