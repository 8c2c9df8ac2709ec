// HttpClientProgressExtensions: streams the body of one GET into a stream of the caller, reporting the
// percentage done; the scan library fetches scan packages with it.
//
// The answer is taken as soon as its headers arrive; a status outside 200 to 299 fails with the transport's
// HttpError (UnsuccessfulStatus) and writes nothing. The body then moves in buffers of 81,920 bytes, each
// written from where the transport holds it (HttpResponse::LendAsync), so memory does not grow with the
// package and no byte is copied on its way to the destination. With a reporter and an announced
// Content-Length, each buffer written is reported as bytes so far / length x 100 (both as float before the
// division) and the token reaches every read (a cancel ends a read that waits on a stalled server at once)
// and is checked before every write; without either, the body is copied plainly, without reports and without
// the token. Nothing is retried. A failure while copying (the connection drops, the token fires, a write
// fails) passes out unchanged; what was written stays in the destination, whose fate is the caller's.
//
// Threads: start it on the main thread. Its own steps continue there (the reports are delivered there too, in
// order, possibly after the copy has moved on); the copy loop runs on pool workers, each write finished
// before the next read. The destination belongs to the download until the task ends: the caller keeps it
// alive and does not touch it meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/async/Cancellation.h"
#include "engine/async/Progress.h"
#include "engine/async/Task.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpResponse.h"

namespace Tavrisk {

// An operation that the state of its argument does not allow (a destination that cannot be written).
class InvalidOperationException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class HttpClientProgressExtensions {
public:
    HttpClientProgressExtensions() = delete;

    // The copy buffer's size.
    static constexpr std::int32_t kBufferSize = 81920;
    static_assert(kBufferSize <= Engine::Http::HttpResponse::kMaxLendSize);

    // GETs `requestUrl` with the settings of `client` and writes the whole body to `destination`.
    // `progress` may be null. Failures: the transport's errors (HttpError, OperationCanceledException during
    // the send or the copy), InvalidOperationException for a destination that is not good(),
    // std::ios_base::failure when a write fails.
    static Engine::Task<void> DownloadDataAsync(Engine::Http::HttpClient client, std::string requestUrl,
                                                std::ostream& destination,
                                                std::shared_ptr<Engine::IProgress<float>> progress,
                                                Engine::CancellationToken cancellationToken = {});

private:
    // Copies `source` to its end into `destination` in buffers of `bufferSize` bytes (at most the transport's
    // HttpResponse::kMaxLendSize), each filled as far as the body allows, reporting the running total after
    // each write. Checks its arguments before reading anything.
    static Engine::Task<void> CopyToAsync(std::shared_ptr<Engine::Http::HttpResponse> source,
                                          std::ostream* destination, std::int32_t bufferSize,
                                          std::shared_ptr<Engine::IProgress<std::int64_t>> progress,
                                          Engine::CancellationToken cancellationToken);
};

}  // namespace Tavrisk
