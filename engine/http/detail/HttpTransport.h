// HttpTransport: the inner side of HttpClient (not for callers outside the engine's HTTP files).
//
// One thread per process drives every transfer through a libcurl multi handle, so that a transfer waiting for
// its reader (paused) or for the server costs no thread, and an abort takes effect at once. The work is split
// by job: HttpUrls.cpp (what may be sent: the request checks, redirect targets), HttpMultipart.cpp (forms),
// HttpTransfer.cpp with detail/Transfer.h (one request: attempts, heads, body buffer, tasks) and
// HttpTransportThread.cpp with detail/TransportThread.h (the loop); the text rules are TextRules.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/http/HttpError.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpSettings.h"

namespace Engine::Http::Detail {

// Refuses what must never be sent: an address that is not absolute http or https (HttpError InvalidAddress);
// a method or header name that is not a token, a header value or content type with CR, LF or NUL, a bad
// multipart boundary (std::invalid_argument).
void ValidateRequest(const HttpRequest& request);

// Refuses a bad boundary and a part name, file name or type with CR, LF or NUL (std::invalid_argument).
void CheckMultipart(const MultipartBody& form);

// The bytes of a multipart form (checked by ValidateRequest).
std::string EncodeMultipart(const MultipartBody& form);

// The absolute address a redirect from `from` to `location` (as the Location header gives it) leads to.
// Throws HttpError InvalidAddress when the target is malformed, not http or https, or a step down from https
// to http.
std::string ResolveRedirect(const std::string& from, const std::string& location);

// The kind of a libcurl result code (a CURLcode).
HttpErrorKind KindOfCurlCode(int code);

// Starts one request (validated already) on the transport thread.
Task<std::shared_ptr<HttpResponse>> StartTransfer(HttpRequest request, const HttpSettings& settings,
                                                  CancellationToken token);

// How many transfers the transport thread is driving (started and not yet ended); for tests.
std::size_t ActiveTransferCount();
// Runs `hold` on the transport thread at the start of its next round, before it reads anything: a test
// stands in with it for a process that was stopped or starved of time while answers came in.
void HoldTransportForTesting(std::function<void()> hold);

// The body side of one transfer, as HttpResponse uses it.
class Transfer;
Task<std::size_t> ReadBody(Transfer& transfer, void* buffer, std::size_t size);
Task<std::span<const char>> LendBody(Transfer& transfer, std::size_t size);
// The response is gone: abort the transfer unless its body has ended.
void ReleaseBody(Transfer& transfer);
// A reader's token fired: abort the transfer, failing a pending read with OperationCanceledException.
void CancelBody(Transfer& transfer);
// The cap of a body read whole (HttpSettings::maxBodyBytes).
std::uint64_t MaxBodyBytes(const Transfer& transfer);

}  // namespace Engine::Http::Detail
