// HttpError: the failure of an HTTP transfer that got no usable answer, or of a status check on an answer.
//
// Callers tell failures apart by `kind()`; an unsuccessful status also carries the status. Messages name the
// kind and libcurl's generic text for the failure, never the address, headers or body of the request.
//
// Cancellation: a send cancelled through its token fails with Engine::OperationCanceledException, the one
// cancellation failure of the engine (delays and token checks raise it too), so that one handler catches
// every cancellation. The kind Cancelled is for transfers that the transport itself aborts (the transport
// shutting down with the process). `IsCancellation` recognises both. Any thread.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/async/Cancellation.h"

namespace Engine::Http {

enum class HttpErrorKind {
    InvalidAddress,      // not an absolute http or https address; a refused redirect
    NameResolution,      // the host (or proxy) name could not be resolved
    Connection,          // no connection could be made
    Tls,                 // the secure connection failed (handshake, certificate, host name)
    Timeout,             // connect, response-header or low-speed time-out
    Cancelled,           // aborted by the transport
    TransferBroken,      // the exchange broke off (closed without answering, dropped mid-body, bad reply)
    UnsuccessfulStatus,  // an answer with a status outside 200..299 where success was required
    BodyTooLarge,        // a body read whole is longer than the settings allow
};

// Lower-case name of a kind, for messages ("time-out").
constexpr const char* KindName(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::InvalidAddress:
            return "invalid address";
        case HttpErrorKind::NameResolution:
            return "name resolution";
        case HttpErrorKind::Connection:
            return "connection";
        case HttpErrorKind::Tls:
            return "TLS";
        case HttpErrorKind::Timeout:
            return "time-out";
        case HttpErrorKind::Cancelled:
            return "cancellation";
        case HttpErrorKind::TransferBroken:
            return "transfer broken";
        case HttpErrorKind::UnsuccessfulStatus:
            return "unsuccessful status";
        case HttpErrorKind::BodyTooLarge:
            return "body too large";
    }
    return "unknown";
}

class HttpError : public std::runtime_error {
public:
    // `detail` is appended to the kind's name; it must not hold the address or any header or body text.
    HttpError(HttpErrorKind kind, const std::string& detail, int status = 0)
        : std::runtime_error("HTTP request failed (" + std::string(KindName(kind)) + "): " + detail),
          kind_(kind),
          status_(status) {}

    HttpErrorKind kind() const noexcept { return kind_; }
    // The HTTP status for UnsuccessfulStatus; 0 for every other kind.
    int status() const noexcept { return status_; }

private:
    HttpErrorKind kind_;
    int status_;
};

// True for OperationCanceledException and for an HttpError of kind Cancelled.
inline bool IsCancellation(const std::exception& error) noexcept {
    if (dynamic_cast<const OperationCanceledException*>(&error) != nullptr)
        return true;
    const auto* http = dynamic_cast<const HttpError*>(&error);
    return http != nullptr && http->kind() == HttpErrorKind::Cancelled;
}

}  // namespace Engine::Http
