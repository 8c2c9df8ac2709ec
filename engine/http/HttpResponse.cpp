#include "engine/http/HttpResponse.h"

#include "engine/http/HttpError.h"
#include "engine/http/detail/HttpTransport.h"
#include "engine/async/ThreadPool.h"

#include <algorithm>
#include <utility>

namespace Engine::Http {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Bytes asked for per read while reading a whole body; a length announced beyond this cap is not reserved
// up front, so that a hostile Content-Length cannot make the reader allocate it.
constexpr std::size_t kReadStep = 64 * 1024;
constexpr std::uint64_t kReserveCap = 64ull << 20;

}  // namespace

HttpResponse::HttpResponse(Head head, std::shared_ptr<Detail::Transfer> transfer)
    : head_(std::move(head)), transfer_(std::move(transfer)) {
}

HttpResponse::~HttpResponse() {
    if (transfer_)
        Detail::ReleaseBody(*transfer_);
}

std::vector<std::string> HttpResponse::HeaderValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto* list : {&head_.headers, &head_.contentHeaders}) {
        for (const auto& h : *list) {
            if (EqualsNoCase(h.name, name))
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

template <typename Bytes>
Task<Bytes> HttpResponse::ReadAll(std::shared_ptr<HttpResponse> self) {
    Bytes out;
    if (self->head_.contentLength)
        out.reserve(static_cast<std::size_t>(std::min(*self->head_.contentLength, kReserveCap)));
    for (;;) {
        const std::size_t had = out.size();
        out.resize(had + kReadStep);
        const std::size_t got = co_await self->ReadAsync(out.data() + had, kReadStep).ConfigureAwait(false);
        out.resize(had + got);
        if (got == 0)
            break;
    }
    co_return out;
}

Task<std::string> HttpResponse::ReadAsStringAsync() {
    return ThreadPool::Run([self = shared_from_this()] { return ReadAll<std::string>(self); });
}

Task<std::vector<std::uint8_t>> HttpResponse::ReadAsBytesAsync() {
    return ThreadPool::Run([self = shared_from_this()] { return ReadAll<std::vector<std::uint8_t>>(self); });
}

}  // namespace Engine::Http
