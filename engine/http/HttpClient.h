// HttpClient: the engine's HTTP transport over libcurl, one transfer per request.
//
// `SendAsync` completes when the final response headers have arrived (after redirects and 1xx answers); the
// body is then read from the HttpResponse. Rules every request follows:
//   - HTTP/1.1 only; only http and https, also for redirects (at most 50, never from https to http; a
//     refused redirect fails with InvalidAddress). 301, 302 and 303 turn a POST into a body-less GET (303 any
//     method but HEAD); 307 and 308 keep method and body. "Authorization" is not sent on after a redirect.
//   - TLS verification of peer and host name always on; connect, response-header and low-speed time-outs as
//     in HttpSettings.
//   - Headers and body as described in HttpRequest.h; nothing of the request or the answer is logged.
// Failures: an address that is not absolute http(s) fails with HttpError InvalidAddress, a header name that
// is not a token or a value with CR, LF or NUL (and a bad multipart boundary) with std::invalid_argument,
// both before anything is sent. A transfer that gets no answer fails with HttpError of the matching kind;
// cancelling the token before the final headers fails with OperationCanceledException (see HttpError.h),
// cancelling afterwards does nothing. An unsuccessful status is an answer, not a failure: see
// HttpResponse::EnsureSuccessStatusCode.
//
// Threads: any thread may construct a client and send. Transfers run on the transport's own thread; the
// send's task completes on a pool worker, so that an awaiter on the main thread resumes through its queue.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpSettings.h"

namespace Engine::Http {

class HttpClient {
public:
    // A client with the process's default settings (see SetDefaultSettings).
    HttpClient();
    explicit HttpClient(HttpSettings settings) : settings_(settings) {}

    const HttpSettings& Settings() const noexcept { return settings_; }

    // Sends `request`; the task gives the response once its final headers have arrived.
    Task<std::shared_ptr<HttpResponse>> SendAsync(
        HttpRequest request, CancellationToken cancellationToken = CancellationToken::None());

    // The settings of clients made without settings. Any thread; tests that change them put them back.
    static HttpSettings DefaultSettings();
    static void SetDefaultSettings(const HttpSettings& settings);

private:
    HttpSettings settings_;
};

}  // namespace Engine::Http
