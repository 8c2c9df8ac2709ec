/*
 * Gives callers the parts of an HTTP answer: header lookup and the status check work on the stored
 * head, while the body comes through the shared Detail::Transfer. Single reads and lends go
 * straight to the transfer; the whole-body reads run on the thread pool and loop over ReadAsync
 * until the body ends or a size limit is met. A token given to a read or lend aborts the transfer
 * itself, not just the wait.
 */
#include "engine/http/HttpResponse.h"

#include <algorithm>
#include <utility>

#include "engine/async/ThreadPool.h"
#include "engine/http/HttpError.h"
#include "engine/http/TextRules.h"
#include "engine/http/detail/HttpTransport.h"

namespace Engine::Http {
namespace {

// Bytes asked for per read while reading a whole body, and the size of a piece of ReadAsPiecesAsync.
constexpr std::size_t kReadStep = 64 * 1024;
constexpr std::size_t kPieceSize = 1 << 20;

HttpError TooLarge(std::uint64_t cap) {
    return HttpError(HttpErrorKind::BodyTooLarge,
                     "the body is longer than the " + std::to_string(cap) + " bytes allowed.");
}

// Aborts the body of `transfer` when `token` fires, so that a read or lend waiting on a stalled server ends.
CancellationRegistration CancelBodyWhen(const CancellationToken& token,
                                        const std::shared_ptr<Detail::Transfer>& transfer) {
    // Held weakly, so that a registration on a long-lived token does not keep the transfer and its
    // buffer alive.
    std::weak_ptr<Detail::Transfer> weak = transfer;
    return token.Register([weak] {
        if (auto alive = weak.lock())
            Detail::CancelBody(*alive);
    });
}

}  // namespace

HttpResponse::HttpResponse(Head head, std::shared_ptr<Detail::Transfer> transfer)
    : head_(std::move(head)), transfer_(std::move(transfer)) {
}

// After a finished body the release aborts nothing; before that it makes the transport drop the
// transfer instead of holding it for a reader who is gone.
HttpResponse::~HttpResponse() {
    if (transfer_)
        Detail::ReleaseBody(*transfer_);
}

std::vector<std::string> HttpResponse::HeaderValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto* list : {&head_.headers, &head_.contentHeaders}) {
        for (const auto& h : *list) {
            if (TextRules::EqualsNoCase(h.name, name))
                values.push_back(h.value);
        }
    }
    return values;
}

void HttpResponse::EnsureSuccessStatusCode() const {
    if (IsSuccessStatusCode())
        return;
    std::string detail =
        "the response status code does not indicate success: " + std::to_string(head_.status);
    if (!head_.reason.empty())
        detail += " (" + head_.reason + ")";
    throw HttpError(HttpErrorKind::UnsuccessfulStatus, detail + ".", head_.status);
}

Task<std::size_t> HttpResponse::ReadAsync(void* buffer, std::size_t size) {
    return Detail::ReadBody(*transfer_, buffer, size);
}

Task<std::size_t> HttpResponse::ReadAsync(void* buffer, std::size_t size,
                                          CancellationToken cancellationToken) {
    cancellationToken.ThrowIfCancellationRequested();
    // The registration lives in the coroutine frame until the read completes. A cancel ends the
    // transfer with OperationCanceledException, which the read gets unless bytes had already
    // reached its buffer: then it returns those.
    const CancellationRegistration registration = CancelBodyWhen(cancellationToken, transfer_);
    co_return co_await Detail::ReadBody(*transfer_, buffer, size).ConfigureAwait(false);
}

Task<std::span<const char>> HttpResponse::LendAsync(std::size_t size, CancellationToken cancellationToken) {
    cancellationToken.ThrowIfCancellationRequested();
    // The lend is asked for before any registration, so that a piece already buffered, or a token
    // that can never fire, costs none.
    auto lend = Detail::LendBody(*transfer_, size);
    if (lend.IsCompleted() || !cancellationToken.CanBeCanceled())
        co_return co_await lend.ConfigureAwait(false);
    const CancellationRegistration registration = CancelBodyWhen(cancellationToken, transfer_);
    co_return co_await lend.ConfigureAwait(false);
}

template <typename Bytes>
Task<Bytes> HttpResponse::ReadAll(std::shared_ptr<HttpResponse> self) {
    // One byte past the cap (or past the announced length) is asked for, to tell a body that ends there from
    // a longer one.
    const std::uint64_t cap = Detail::MaxBodyBytes(*self->transfer_);
    const auto& length = self->head_.contentLength;
    if (length && *length > cap)
        throw TooLarge(cap);
    const std::uint64_t limit = length ? *length : cap;
    Bytes out;
    if (length)
        out.reserve(static_cast<std::size_t>(limit) + 1);
    for (;;) {
        const std::size_t had = out.size();
        // Never 0, as the loop ends once out holds more than limit bytes; a read of 0 bytes would
        // look like the end of the body. With a length of 10 the first step is 11; after 10 bytes
        // the next is 1, whose read gives 0 and ends the loop.
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadStep, limit + 1 - had));
        // Growth by doubling, but never past the limit: a reallocation's copy stays below the limit's size.
        if (out.capacity() < had + step)
            out.reserve(static_cast<std::size_t>(
                std::min<std::uint64_t>(limit + 1, std::max<std::uint64_t>(out.capacity() * 2, had + step))));
        out.resize(had + step);
        const std::size_t got = co_await self->ReadAsync(out.data() + had, step).ConfigureAwait(false);
        out.resize(had + got);
        if (out.size() > cap)
            throw TooLarge(cap);
        if (got == 0 || out.size() > limit)
            break;
    }
    co_return std::move(out);  // a named local is not moved by itself here
}

Task<std::deque<std::string>> HttpResponse::ReadPieces(std::shared_ptr<HttpResponse> self) {
    const std::uint64_t cap = Detail::MaxBodyBytes(*self->transfer_);
    if (self->head_.contentLength && *self->head_.contentLength > cap)
        throw TooLarge(cap);
    std::deque<std::string> pieces;
    std::uint64_t total = 0;
    for (;;) {
        std::string piece(kPieceSize, '\0');
        std::size_t filled = 0;
        while (filled < piece.size()) {
            const std::size_t got =
                co_await self->ReadAsync(piece.data() + filled, piece.size() - filled).ConfigureAwait(false);
            if (got == 0)
                break;
            filled += got;
        }
        total += filled;
        if (total > cap)
            throw TooLarge(cap);
        if (filled == 0)
            break;
        piece.resize(filled);
        pieces.push_back(std::move(piece));
        // A short piece means the end was met. A body of 2.5 MiB gives pieces of 1, 1 and 0.5 MiB;
        // one of exactly 2 MiB gives two, as the third round reads nothing and adds none.
        if (filled < kPieceSize)
            break;
    }
    co_return std::move(pieces);
}

Task<std::deque<std::string>> HttpResponse::ReadAsPiecesAsync() {
    // The handle is copied into the coroutine's own parameter, which keeps the response alive
    // across its suspensions. shared_from_this needs the response to be owned by a shared_ptr.
    return ThreadPool::Run([self = shared_from_this()] { return ReadPieces(self); });
}

Task<std::string> HttpResponse::ReadAsStringAsync() {
    return ThreadPool::Run([self = shared_from_this()] { return ReadAll<std::string>(self); });
}

Task<std::vector<std::uint8_t>> HttpResponse::ReadAsBytesAsync() {
    return ThreadPool::Run([self = shared_from_this()] { return ReadAll<std::vector<std::uint8_t>>(self); });
}

}  // namespace Engine::Http
