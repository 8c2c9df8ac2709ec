// ServiceStandIn: a small HTTP/1.1 server on 127.0.0.1 that stands in for the REST service in tests, bench
// and the demo.
//
// It listens on an ephemeral port, logs every request it reads (the raw head exactly as received, the parsed
// parts and the body) and answers from scripted routes, including faults that a real server would never
// produce on purpose: closing before answering, answering late, stalling (before the head or mid-body),
// dropping mid-body, sending slowly, and replies of raw bytes (not HTTP at all, or with contradicting
// framing headers). Unmatched
// requests get 404 with an empty body; a malformed request, or a head over 64 KiB, gets 400 and the
// connection closes.
//
// Threads: one thread accepts, one thread serves each connection (requests on a keep-alive connection are
// served one after another). Every public member may be called from any thread, also while requests are being
// served; route handlers run on the connection's thread. `Stop` (also run by the destructor) closes every
// connection, releases every stalled answer and joins every thread; a route handler must not call it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrisk::Support {

// One header line: name and value as sent. The value starts after the spaces that follow the colon and keeps
// whatever trails it ("Authorization: Bearer " gives "Bearer "), so that tests see what the client wrote.
struct HeaderField {
    std::string name;
    std::string value;
    bool operator==(const HeaderField&) const = default;
};

// One request as the server read it.
struct Request {
    std::string rawHead;               // bytes up to and including the blank line, exactly as received
    std::string method;                // "GET"
    std::string target;                // "/api/Cadro/V2?scanId=7"
    std::string path;                  // "/api/Cadro/V2"
    std::string query;                 // "scanId=7" (no "?"; empty when there is none)
    std::vector<HeaderField> headers;  // in order, duplicates kept
    std::string body;                  // by Content-Length, or de-chunked
    bool expectContinue = false;       // the request carried "Expect: 100-continue" (and got 100 Continue)
    std::uint64_t connection = 0;  // which connection it came on (1 for the first accepted), for reuse checks

    // First value of the header `name` (case-insensitive), or none.
    std::optional<std::string> Header(std::string_view name) const;
    // Every value of the header `name` (case-insensitive), in order.
    std::vector<std::string> HeaderValues(std::string_view name) const;
    bool HasHeader(std::string_view name) const { return Header(name).has_value(); }
};

// How the body of an answer is framed.
enum class BodyMode {
    ContentLength,  // "Content-Length: N" (the default)
    NoLength,       // no length at all; the connection closes after the body
    Chunked,        // "Transfer-Encoding: chunked", chunks of `chunkSize` bytes
    NoBody,         // neither Content-Length nor Content-Type, no body bytes ("no content", not "length 0")
};

// A deliberate misbehaviour of the server.
enum class Fault {
    None,
    CloseBeforeAnswer,   // read the request, then close without sending a byte
    StallBeforeHeaders,  // hold before sending anything until Stop (closes) or ReleaseStalled (answers)
    StallAfterHeaders,   // send the head, then hold until Stop (closes) or ReleaseStalled (sends the body)
    DropMidBody,         // send the head and the first `dropAfter` body bytes, then close
    StallMidBody,        // send the head and the first `dropAfter` body bytes, then hold as StallAfterHeaders
};

// A scripted answer. Headers are sent verbatim in the given order; the server adds only what the framing
// needs (Content-Length, Transfer-Encoding, Connection: close) and only when the answer does not carry that
// header.
struct Answer {
    int status = 200;
    std::string reason;  // empty: the usual phrase for `status`
    std::vector<HeaderField> headers;
    std::string body;
    BodyMode mode = BodyMode::ContentLength;
    std::size_t chunkSize = 0;  // Chunked: bytes per chunk (0: each segment in one chunk)
    Fault fault = Fault::None;
    std::size_t dropAfter = 0;  // DropMidBody: body bytes sent before the close
    // Slow sending: the body leaves in `slowSegments` segments with a real pause of `slowPause` between them
    // (a drip, when the segments are a few bytes each).
    std::size_t slowSegments = 0;
    std::chrono::milliseconds slowPause{0};
    // A late answer: a real pause, after the request has been read, before anything is sent.
    std::chrono::milliseconds answerDelay{0};
    // Sent in place of the whole answer, byte for byte, before the connection closes: a reply that is not
    // HTTP, or framing headers that contradict each other. `status` and the rest are then ignored.
    std::optional<std::string> raw;
    // Bytes sent on the same connection `strayDelay` after the whole answer, which then stays open for the
    // next request: a server that answers twice, as a client that reuses the connection would see it.
    std::optional<std::string> stray;
    std::chrono::milliseconds strayDelay{0};

    // Status with a JSON body ("Content-Type: application/json; charset=utf-8").
    static Answer Json(int status, std::string text);
    // Status with a text body ("Content-Type: text/plain; charset=utf-8").
    static Answer Text(int status, std::string text);
    // Status without any body (BodyMode::NoBody): the 204 of the connectivity check.
    static Answer Empty(int status);

    Answer& WithHeader(std::string name, std::string value);
    Answer& WithMode(BodyMode bodyMode, std::size_t chunk = 0);
    Answer& WithFault(Fault what, std::size_t dropAfterBytes = 0);
    Answer& Slow(std::size_t segments, std::chrono::milliseconds pause);
    Answer& After(std::chrono::milliseconds delay);
    Answer& ThenStray(std::string bytes, std::chrono::milliseconds delay);
    // An answer that is exactly `bytes` on the wire.
    static Answer Raw(std::string bytes);
};

// The usual reason phrase of an HTTP status ("OK", "Not Found"; "Unknown" for one it does not know).
std::string_view ReasonPhrase(int status);

class ServiceStandIn {
public:
    using Handler = std::function<Answer(const Request&)>;

    ServiceStandIn();
    ~ServiceStandIn();  // Stop()
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // Binds 127.0.0.1 on a port the system chooses and starts accepting. Throws std::system_error when the
    // socket cannot be set up, std::logic_error when already running. A stopped server may start again (on a
    // new port).
    void Start();
    // Closes the listening socket and every connection, releases stalled answers, joins every thread.
    // Idempotent.
    void Stop();
    bool Running() const;
    // The bound port (0 before Start).
    std::uint16_t Port() const;
    // "http://127.0.0.1:<port>".
    std::string BaseUrl() const;

    // ---- Routes ----
    // An answer for (method, path), the path without its query. Replaces the route's earlier script.
    void On(std::string method, std::string path, Answer answer);
    // Answers used in turn, one per request; the last one repeats ("first 401, then 200").
    void On(std::string method, std::string path, std::vector<Answer> answers);
    // An answer computed per request.
    void On(std::string method, std::string path, Handler handler);
    // The same three, matched on the exact request target (path and query); they win over path routes.
    void OnTarget(std::string method, std::string target, Answer answer);
    void OnTarget(std::string method, std::string target, std::vector<Answer> answers);
    void OnTarget(std::string method, std::string target, Handler handler);
    void ClearRoutes();

    // Lets every answer that is stalled now (or stalled for a request already logged) go on.
    void ReleaseStalled();

    // ---- Request log ----
    // Every request read so far, in arrival order (a copy).
    std::vector<Request> Requests() const;
    // Waits until at least `count` requests are logged or `timeout` of real time has passed; true when they
    // are. A safety net for tests whose client runs on another thread, not a way of timing things.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void ClearRequests();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Tavrisk::Support
