// HttpSettings: the time-outs of an HttpClient. Every one is finite, so that a transfer that neither answers
// nor fails ends with the time-out kind.
//
// Defaults: connect 30 s, final response headers 100 s after the attempt starts, and a body that moves slower
// than 1 byte/s for 60 s (not counted while the reader holds the transfer back). Tests set tiny values. A
// plain value; any thread.
#pragma once

#include <chrono>
#include <cstddef>

namespace Engine::Http {

struct HttpSettings {
    // Time allowed to set up the connection (name lookup, TCP and TLS handshakes).
    std::chrono::milliseconds connectTimeout{30'000};
    // Time from the start of an attempt (each redirect is one) until its final response headers.
    std::chrono::milliseconds responseHeadersTimeout{100'000};
    // A body slower than lowSpeedLimit bytes per second for lowSpeedTime fails with the time-out kind.
    // libcurl counts this in whole seconds; values below one second count as one.
    std::size_t lowSpeedLimit = 1;
    std::chrono::seconds lowSpeedTime{60};
};

}  // namespace Engine::Http
