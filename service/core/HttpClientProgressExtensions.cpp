#include "service/core/HttpClientProgressExtensions.h"

#include <algorithm>
#include <ios>
#include <optional>
#include <span>
#include <utility>

#include "engine/http/HttpRequest.h"
#include "service/core/ArgumentNullException.h"

namespace Tavrisk {

Engine::Task<void> HttpClientProgressExtensions::DownloadDataAsync(
    Engine::Http::HttpClient client, std::string requestUrl, std::ostream& destination,
    std::shared_ptr<Engine::IProgress<float>> progress, Engine::CancellationToken cancellationToken) {
    std::shared_ptr<Engine::Http::HttpResponse> response =
        co_await client.SendAsync(Engine::Http::HttpRequest("GET", std::move(requestUrl)), cancellationToken);
    response->EnsureSuccessStatusCode();
    const std::optional<std::uint64_t> length = response->ContentLength();

    if (!progress || !length) {
        co_await CopyToAsync(std::move(response), &destination, kBufferSize, nullptr,
                             Engine::CancellationToken::None());
        co_return;
    }
    // Made here, so that its reports come back to this thread.
    const float total = static_cast<float>(*length);
    auto bytes =
        std::make_shared<Engine::Progress<std::int64_t>>([progress, total](const std::int64_t& done) {
            progress->Report(static_cast<float>(done) / total * 100);
        });
    co_await CopyToAsync(std::move(response), &destination, kBufferSize, std::move(bytes),
                         std::move(cancellationToken));
}

Engine::Task<void> HttpClientProgressExtensions::CopyToAsync(
    std::shared_ptr<Engine::Http::HttpResponse> source, std::ostream* destination, std::int32_t bufferSize,
    std::shared_ptr<Engine::IProgress<std::int64_t>> progress, Engine::CancellationToken cancellationToken) {
    // A buffer of no bytes would read nothing and end as if the body were empty.
    if (bufferSize <= 0) {
        throw std::out_of_range("The buffer size must be positive. (Parameter 'bufferSize')");
    }
    if (!source) {
        throw ArgumentNullException("source");
    }
    if (destination == nullptr) {
        throw ArgumentNullException("destination");
    }
    if (!destination->good()) {
        throw InvalidOperationException("'destination' is not writable.");
    }

    // Each buffer's worth is written from where the transport holds it: its bytes are not copied again
    // on the way to the destination.
    const auto size =
        std::min(static_cast<std::size_t>(bufferSize), Engine::Http::HttpResponse::kMaxLendSize);
    std::int64_t written = 0;
    for (;;) {
        // The token reaches the read itself, so a cancel also ends a read that waits on a stalled server.
        const std::span<const char> piece =
            co_await source->LendAsync(size, cancellationToken).ConfigureAwait(false);
        if (piece.empty()) {
            break;
        }
        cancellationToken.ThrowIfCancellationRequested();
        destination->write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!*destination) {
            throw std::ios_base::failure("Writing to the destination failed.");
        }
        written += static_cast<std::int64_t>(piece.size());
        if (progress) {
            progress->Report(written);
        }
    }
}

}  // namespace Tavrisk
