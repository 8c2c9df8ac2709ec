// Transfer: the shared state of one request (internal to the engine's HTTP files): its attempts (one per
// redirect), the parse of each response head, the bounded body buffer between the curl write callback and the
// reader, and the tasks it completes. Tasks are always completed from the thread pool, never on the transport
// thread, so that no caller code runs there.
//
// The body buffer is a ring that the transport thread fills at its tail and the reader empties at its head.
// Each side copies outside the lock (the two never touch the same bytes), so neither waits on the other's
// copy; the lock guards only the positions and the pending read. A reader that borrows (Lend) writes its
// bytes straight from the ring: a body then costs one copy, out of libcurl's buffer.
#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpSettings.h"

namespace Engine::Http::Detail {

using SteadyClock = std::chrono::steady_clock;

class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    Transfer(HttpRequest request, const HttpSettings& settings);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Task<std::shared_ptr<HttpResponse>> SendTask() const { return send_->Task(); }
    void Watch(const CancellationToken& token);

    // Any thread.
    void Cancel();
    void Release();
    // Aborts the body with OperationCanceledException (a reader's token fired).
    void CancelBody();
    Task<std::size_t> Read(void* buffer, std::size_t size);
    // The next `size` bytes, in place; see HttpResponse::LendAsync.
    Task<std::span<const char>> Lend(std::size_t size);

    // Transport thread only. Each returns false once the transfer has ended (and left the multi handle).
    bool Begin(CURLM* multi);
    // Takes up an abort and a reader's wish to resume; before the round's reads.
    bool Service(CURLM* multi, SteadyClock::time_point now);
    // Judges the time-outs; after the round's reads, so that what has arrived counts first (a loop held up
    // past a deadline does not fail an answer that came in time).
    bool Judge(CURLM* multi, SteadyClock::time_point now);
    bool Done(CURLM* multi, CURLcode code);
    void Finish(CURLM* multi, std::exception_ptr error);
    // Ends the transfer with the abort that Cancel, CancelBody or Release asked for, if there is one.
    bool EndIfAborted(CURLM* multi);
    // Completes a pending read with the bytes that reached it in this round of the loop, and a pending lend
    // whose bytes have waited long enough.
    void FlushRead(SteadyClock::time_point now);
    CURL* Easy() const { return easy_.get(); }
    // When the loop must look again: the response-header time-out, then the next moment the low-speed
    // window could fail (when its oldest bytes leave it), or a pending lend is due.
    SteadyClock::time_point Deadline() const;
    std::uint64_t MaxBodyBytes() const { return settings_.maxBodyBytes; }

private:
    struct EasyDeleter {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct ListDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    struct PendingRead {
        unsigned char* data;
        std::size_t size;
        std::size_t filled;
        TaskCompletionSource<std::size_t> done;
    };
    struct PendingLend {
        std::size_t size;
        TaskCompletionSource<std::span<const char>> done;
    };

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
    bool OnHeaderLine(std::string_view line);
    bool OnHeadEnd();
    size_t OnBody(const char* data, size_t size);
    bool Configure(CURL* easy);
    void Detach(CURLM* multi);
    std::size_t BufferedLocked() const { return static_cast<std::size_t>(ringTail_ - ringHead_); }
    // Copies `size` bytes of the ring from position `at` out to `to`, or `from` in at position `at`.
    void CopyOut(std::uint64_t at, char* to, std::size_t size) const;
    void CopyIn(std::uint64_t at, const char* from, std::size_t size);
    // Frees `count` bytes at the head (read, or lent and given back); true when the transfer is to be
    // resumed (the caller wakes the loop).
    bool ConsumeLocked(std::size_t count);
    // The next `size` bytes as one span: in place, or gathered into lendSpill_ where the ring wraps.
    std::span<const char> LendLocked(std::size_t size);
    // Whether a pending lend is to be completed now, on the transport thread.
    bool LendDueLocked(SteadyClock::time_point now) const;
    // Ends the pending lend with its bytes (or, at a failed end short of them, the failure): the job that
    // completes its task, to be posted once the lock is let go.
    std::function<void()> CompleteLendLocked();
    std::chrono::seconds SpeedSpan() const {
        return std::max(settings_.lowSpeedTime, std::chrono::seconds(1));
    }
    void RestartSpeedWindow(SteadyClock::time_point now);
    void NoteBytes(SteadyClock::time_point now);
    // Refuses the reply (returning false from a header callback aborts the attempt; Done reports `why`).
    bool RefuseReply(const char* why);
    // The failure of a refused secure connection, by its reason; also logged.
    std::exception_ptr TlsError(CURLcode code);

    // The request, as the current attempt sends it.
    std::string method_;
    std::string url_;
    std::vector<HttpHeader> headers_;
    bool hasBody_ = false;
    std::string bodyBytes_;
    std::optional<std::string> contentType_;
    HttpSettings settings_;
    // Let go once it is completed: its task holds the response, which holds this transfer.
    std::optional<TaskCompletionSource<std::shared_ptr<HttpResponse>>> send_{std::in_place};
    CancellationRegistration registration_;

    // Transport thread only.
    std::unique_ptr<CURL, EasyDeleter> easy_;
    std::unique_ptr<curl_slist, ListDeleter> headerList_;
    std::array<char, CURL_ERROR_SIZE> errorText_{};
    SteadyClock::time_point deadline_{};
    int redirects_ = 0;
    std::optional<std::string> redirectTo_;
    std::exception_ptr redirectError_;  // also a reply refused while its head was read
    bool statusLineSeen_ = false;
    // The low-speed rule, over the body only, in a window that slides: bytes received, when the window was
    // last restarted (the headers, a resume), and the running count at moments of arrival, each stamped
    // with the time of the last byte it counts, so that a window never counts fewer bytes than came in it.
    std::uint64_t receivedBytes_ = 0;
    SteadyClock::time_point windowStart_{};
    SteadyClock::time_point bucketStart_{};
    std::deque<std::pair<SteadyClock::time_point, std::uint64_t>> samples_;
    bool delivered_ = false;
    int status_ = 0;
    std::string reason_;
    std::vector<HttpHeader> head_;

    // Shared, under mutex_.
    std::mutex mutex_;
    std::exception_ptr abort_;  // set by Cancel (before the headers) or Release
    bool released_ = false;
    bool headersDelivered_ = false;
    bool finished_ = false;
    bool paused_ = false;
    bool resumeWanted_ = false;
    std::exception_ptr bodyError_;
    // The ring, made at the first body byte; ringHead_ and ringTail_ count bytes from the body's start, and
    // the first lent_ bytes from the head are the reader's until its next call.
    std::unique_ptr<char[]> ring_;
    std::size_t ringSize_ = 0;  // set with the final head
    std::uint64_t ringHead_ = 0;
    std::uint64_t ringTail_ = 0;
    std::size_t lent_ = 0;
    std::unique_ptr<char[]> lendSpill_;
    std::optional<PendingRead> pending_;
    std::optional<PendingLend> pendingLend_;
    // Transport thread only: since when a pending lend could have been completed.
    std::optional<SteadyClock::time_point> lendReadySince_;
};

}  // namespace Engine::Http::Detail
