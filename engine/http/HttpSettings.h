// HttpSettings: the time-outs and the body cap of an HttpClient. Every time-out is finite, so that a transfer
// that neither answers nor fails ends with the time-out kind.
//
// Each time-out governs one stage of a transfer and only that one: the connection, then the wait for the
// final response headers, then the body. Defaults: connect 30 s; final response headers 100 s after the
// attempt starts; a body that brings less than 1 KiB/s over the last 60 s, a window that slides (so a
// stall fails 60 s after the last byte; the time the reader holds the transfer back does not count); a body
// read whole of at most 64 MiB. Tests set tiny values. A plain value; any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Engine::Http {

struct HttpSettings {
    // Time allowed to set up the connection (name lookup, TCP and TLS handshakes).
    std::chrono::milliseconds connectTimeout{30'000};
    // Time from the start of an attempt (each redirect is one) until its final response headers.
    std::chrono::milliseconds responseHeadersTimeout{100'000};
    // Once the headers have come, a body that brought fewer than lowSpeedLimit bytes per second over the last
    // lowSpeedTime fails with the time-out kind (a window below one second counts as one second).
    std::size_t lowSpeedLimit = 1024;
    std::chrono::seconds lowSpeedTime{60};
    // The most bytes that ReadAsStringAsync and ReadAsBytesAsync gather; a longer body (or a longer announced
    // Content-Length) fails with the kind BodyTooLarge. Reads through ReadAsync are not capped.
    std::uint64_t maxBodyBytes = 64ull << 20;
    // A PEM file of the certificates to trust in place of the system's store; none: the system's store, or
    // what SSL_CERT_FILE (a PEM file) and SSL_CERT_DIR (a hashed folder) name in place of its two halves.
    // Verification itself is never switched off.
    std::optional<std::string> trustedCertificatesFile;
};

}  // namespace Engine::Http
