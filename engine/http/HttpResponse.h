// HttpResponse: an answer whose final headers have arrived (after redirects and 1xx answers); its body is
// read afterwards, once, as text, as bytes or as a stream.
//
// Headers keep the order and the name spelling of the answer, one entry per header line. They are split as
// the client template merges them: `Headers()` are the response headers, `ContentHeaders()` the headers that
// describe the body (Content-*, Allow, Expires, Last-Modified). An answer "has content" when it carries any
// content header or a Transfer-Encoding; a 204 without either has none, an answer with "Content-Length: 0"
// has empty content.
//
// The body is read to its end whatever became of the send's cancellation token (a read given a token of
// its own ends when that one fires). The transfer waits for the
// reader (the transport buffers at most about 4 MiB), so a large body is never held whole unless the reader
// asks for it, and a body read whole is capped (HttpSettings::maxBodyBytes). Releasing the last handle of a
// response whose body was not read to its end aborts the transfer; ReadAsStringAsync and ReadAsBytesAsync
// keep the response alive until they finish.
//
// Threads: the head accessors may be called from any thread. One body read at a time; its task completes on
// a pool worker (or at once when bytes are already buffered or the body has ended). Failures of
// the body (dropped connection, time-out) surface from the read as HttpError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/http/HttpRequest.h"

namespace Engine::Http {

namespace Detail {
class Transfer;
}

class HttpResponse : public std::enable_shared_from_this<HttpResponse> {
public:
    // What the transport parsed from the final head.
    struct Head {
        int status = 0;
        std::string reason;
        std::vector<HttpHeader> headers;         // response headers, in order
        std::vector<HttpHeader> contentHeaders;  // content headers, in order
        bool hasContent = false;
        std::optional<std::uint64_t> contentLength;
        std::optional<std::string> contentType;
    };

    // Made by the transport.
    HttpResponse(Head head, std::shared_ptr<Detail::Transfer> transfer);
    ~HttpResponse();  // aborts a transfer whose body has not ended
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    // ---- Head (any thread)
    int StatusCode() const noexcept { return head_.status; }
    // The server's reason phrase, cut to its printable ASCII and at most 80 characters: it goes into
    // failure texts and logs.
    const std::string& ReasonPhrase() const noexcept { return head_.reason; }
    const std::vector<HttpHeader>& Headers() const noexcept { return head_.headers; }
    const std::vector<HttpHeader>& ContentHeaders() const noexcept { return head_.contentHeaders; }
    // Every value of the header `name` (case-insensitive) among both lists, response headers first.
    std::vector<std::string> HeaderValues(std::string_view name) const;
    bool HasContent() const noexcept { return head_.hasContent; }
    // The announced Content-Length, when the answer carried a valid one.
    const std::optional<std::uint64_t>& ContentLength() const noexcept { return head_.contentLength; }
    const std::optional<std::string>& ContentType() const noexcept { return head_.contentType; }

    // 200..299.
    bool IsSuccessStatusCode() const noexcept { return head_.status >= 200 && head_.status <= 299; }
    // Throws HttpError (UnsuccessfulStatus, with the status) unless IsSuccessStatusCode().
    void EnsureSuccessStatusCode() const;

    // ---- Body (one read at a time)
    // The rest of the body as text (the bytes as received) / as bytes. Runs on a worker. A body longer than
    // the client's HttpSettings::maxBodyBytes (or announced so) fails with HttpError BodyTooLarge.
    Task<std::string> ReadAsStringAsync();
    Task<std::vector<std::uint8_t>> ReadAsBytesAsync();
    // The rest of the body as pieces of at most 1 MiB each, capped as the two above: for a reader that takes
    // the body in and lets each piece go once it is through (a JSON parse), so that the body is never held
    // whole beside what is made of it.
    Task<std::deque<std::string>> ReadAsPiecesAsync();
    // Up to `size` bytes of the body into `buffer`, which must stay valid until the task completes; 0 at the
    // end of the body (and for size 0). A second read while one is pending fails with std::logic_error.
    Task<std::size_t> ReadAsync(void* buffer, std::size_t size);
    // The same read, which `cancellationToken` ends at once with OperationCanceledException, the transfer
    // aborted with it (a cancel during a read that waits on a stalled server included).
    Task<std::size_t> ReadAsync(void* buffer, std::size_t size, CancellationToken cancellationToken);
    // The next `size` bytes of the body (at most kMaxLendSize), lent where the transport holds them instead
    // of copied out: valid until the next read or lend, or until the response goes. Fewer bytes only at the
    // end of the body (none after it); a failure of the body fails the lend, even when some bytes short of
    // `size` came before it. A lend that has to wait completes once half the transport's buffer is filled
    // or a moment (10 ms) after its bytes are there, so that a reader who takes piece after piece wakes
    // once for many of them. The token ends a lend as it ends a read.
    Task<std::span<const char>> LendAsync(std::size_t size,
                                          CancellationToken cancellationToken = CancellationToken::None());
    static constexpr std::size_t kMaxLendSize = 256 * 1024;

private:
    template <typename Bytes>
    static Task<Bytes> ReadAll(std::shared_ptr<HttpResponse> self);
    static Task<std::deque<std::string>> ReadPieces(std::shared_ptr<HttpResponse> self);

    Head head_;
    std::shared_ptr<Detail::Transfer> transfer_;
};

}  // namespace Engine::Http
