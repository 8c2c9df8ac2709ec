/*
 * Runs HTTP requests through libcurl's multi interface on one background thread and completes the
 * callers' tasks on the thread pool. StartTransfer wraps a request in a Transfer and queues it;
 * the Transport loop begins it, services it and handles its end, while libcurl's callbacks parse
 * the head, judge redirects and fill a bounded buffer that ReadBody drains. Other threads leave
 * their wishes (abort, release, resume) in fields under the transfer's mutex_ and wake the loop,
 * which acts on them. An error goes to the send task before the head is delivered and to the body
 * reads afterwards.
 */
#include "engine/http/detail/HttpTransport.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/async/ThreadPool.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Engine::Http::Detail {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The reader may fall this far behind before the transfer pauses; it resumes once half of it is read.
constexpr std::size_t kBodyBufferLimit = 1 << 20;
// Counts hops of one transfer, so the 50th redirect is followed and the 51st refused. The error
// text in OnHeadEnd spells the number out and has to change with it.
constexpr int kMaxRedirects = 50;

// Called from each entry point that may be the first to touch libcurl. If the initialisation
// throws, call_once leaves the flag unset, so the next caller tries again.
void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not be initialised.");
    });
}

// ---- Text rules
// ---------------------------------------------------------------------------------------------

bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty text is refused explicitly, because all_of is true for an empty range.
bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// The length 3 is given because the set itself holds a NUL; built from the bare literal, the view
// would stop after CR and LF and miss it.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Folds ASCII letters only, so the result does not depend on the locale. The sizes are compared
// first, which keeps std::equal from reading past the end of b.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Strips spaces and tabs, no other white space. The result is a view into the argument, so it must
// not outlive that text.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Decides whether OnHeadEnd files a reply header under contentHeaders or under headers.
// Transfer-Encoding is not in the list, so it stays with the general headers although it marks the
// reply as having content.
bool IsContentHeader(std::string_view name) {
    static constexpr std::array<std::string_view, 11> kNames = {"Allow",
                                                                "Content-Disposition",
                                                                "Content-Encoding",
                                                                "Content-Language",
                                                                "Content-Length",
                                                                "Content-Location",
                                                                "Content-MD5",
                                                                "Content-Range",
                                                                "Content-Type",
                                                                "Expires",
                                                                "Last-Modified"};
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](std::string_view n) { return EqualsNoCase(n, name); });
}

// Accepts plain digits only: no sign, no blanks, no empty text. The 19-digit cap makes overflow
// impossible, since 9999999999999999999 still fits in 64 bits; a 20-digit text is refused even if
// it is mostly leading zeros.
std::optional<std::uint64_t> ParseLength(std::string_view text) {
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// ---- URLs
// ---------------------------------------------------------------------------------------------------

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Copies one part out of the handle and frees libcurl's own string. A part that is absent and a
// part that can't be read both come back as an empty string.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    std::string result(text);
    curl_free(text);
    return result;
}

bool IsWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

[[noreturn]] void ThrowInvalidAddress(const std::string& why) {
    throw HttpError(HttpErrorKind::InvalidAddress, why);
}

// ---- Errors
// -------------------------------------------------------------------------------------------------

std::exception_ptr CurlError(CURLcode code) {
    return std::make_exception_ptr(HttpError(KindOfCurlCode(code), curl_easy_strerror(code)));
}

// For replies and transfers that fail on a rule of this transport rather than on a libcurl code;
// CurlError covers the latter.
std::exception_ptr Broken(const char* why) {
    return std::make_exception_ptr(HttpError(HttpErrorKind::TransferBroken, why));
}

// ---- Transport thread
// ---------------------------------------------------------------------------------------

class Transport {
public:
    // The first call starts the transport thread; the static's initialisation is thread-safe, so
    // concurrent first callers share one transport.
    static Transport& Instance() {
        static Transport transport;
        return transport;
    }

    void Submit(std::shared_ptr<Transfer> transfer);
    // Makes the loop look at its transfers again (an abort, a reader that made room). Any thread.
    void Wake() { curl_multi_wakeup(multi_); }
    std::size_t ActiveCount() const { return active_.load(); }

private:
    Transport();
    ~Transport();
    void Loop();

    // Used by the loop thread for everything except the wake-up, which libcurl allows from other
    // threads.
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    // Set under mutex_, so a Submit either queues its transfer before the loop's last look at
    // incoming_ or sees the flag and fails the transfer itself.
    bool stopping_ = false;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    // Kept atomic so that ActiveCount needs no lock. Submit raises it at once and the loop
    // recomputes it after each pass.
    std::atomic<std::size_t> active_{0};
    std::thread thread_;
};

}  // namespace

// ---- Transfer
// -----------------------------------------------------------------------------------------------

class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    Transfer(HttpRequest request, const HttpSettings& settings);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Task<std::shared_ptr<HttpResponse>> SendTask() const { return send_->Task(); }
    void Watch(const CancellationToken& token);

    // Any thread.
    void Cancel();
    // Declares that nobody will read the body any more. From then on OnBody refuses data, even if
    // another abort reason was recorded first.
    void Release();
    // Aborts the body with OperationCanceledException (a reader's token fired).
    void CancelBody();
    Task<std::size_t> Read(void* buffer, std::size_t size);

    // Transport thread only. Each returns false once the transfer has ended (and left the multi handle).
    bool Begin(CURLM* multi);
    // One look at the transfer per pass of the loop: aborts, the resume wish, and both time
    // limits.
    bool Service(CURLM* multi, SteadyClock::time_point now);
    // Handles libcurl's report that the attempt has ended. True means a redirect has started a new
    // attempt under a new easy handle.
    bool Done(CURLM* multi, CURLcode code);
    // Ends the transfer for good and completes whichever task is still waiting. A null error means
    // a complete body.
    void Finish(CURLM* multi, std::exception_ptr error);
    CURL* Easy() const { return easy_.get(); }
    // When the loop must look again: the response-header time-out, then the end of the low-speed span.
    SteadyClock::time_point Deadline() const {
        return delivered_ ? speedSpanStart_ + SpeedSpan() : deadline_;
    }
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
        TaskCompletionSource<std::size_t> done;
    };

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
    bool OnHeaderLine(std::string_view line);
    bool OnHeadEnd();
    size_t OnBody(const char* data, size_t size);
    bool Configure(CURL* easy);
    void Detach(CURLM* multi);
    std::size_t BufferedLocked() const { return buffer_.size() - readAt_; }
    // At least one second: a span of zero would put the deadline in the past on each pass and
    // demand zero bytes, so the loop would spin and the rule would mean nothing.
    std::chrono::seconds SpeedSpan() const {
        return std::max(settings_.lowSpeedTime, std::chrono::seconds(1));
    }
    // Notes the running total instead of zeroing it, so the bytes of a span are the difference of
    // two readings of receivedBytes_.
    void RestartSpeedSpan(SteadyClock::time_point now) {
        speedSpanStart_ = now;
        speedSpanBytes_ = receivedBytes_;
    }
    // Refuses the reply (returning false from a header callback aborts the attempt; Done reports `why`).
    bool RefuseReply(const char* why);

    // The request, as the current attempt sends it.
    std::string method_;
    std::string url_;
    std::vector<HttpHeader> headers_;
    bool hasBody_ = false;
    // libcurl reads the body from here without copying it, so the string has to stay in place
    // while an easy handle is sending it.
    std::string bodyBytes_;
    std::optional<std::string> contentType_;
    HttpSettings settings_;
    // Let go once it is completed: its task holds the response, which holds this transfer.
    std::optional<TaskCompletionSource<std::shared_ptr<HttpResponse>>> send_{std::in_place};
    // Ties the caller's token to Cancel. It is disposed of once the head is delivered or the
    // transfer finishes.
    CancellationRegistration registration_;

    // Transport thread only.
    std::unique_ptr<CURL, EasyDeleter> easy_;
    // libcurl keeps a pointer to this list, so it is freed after the easy handle, see Detach.
    std::unique_ptr<curl_slist, ListDeleter> headerList_;
    SteadyClock::time_point deadline_{};
    // Not reset by Begin, so it counts over all the attempts of a transfer.
    int redirects_ = 0;
    // Set in the header callback and consumed by Done, because the easy handle can't be replaced
    // while libcurl is still inside it.
    std::optional<std::string> redirectTo_;
    std::exception_ptr redirectError_;  // also a reply refused while its head was read
    bool statusLineSeen_ = false;
    // The low-speed rule, over the body only: bytes received, and the span being measured.
    std::uint64_t receivedBytes_ = 0;
    SteadyClock::time_point speedSpanStart_{};
    std::uint64_t speedSpanBytes_ = 0;
    // The transport thread's own copy of headersDelivered_, readable without the lock.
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
    // paused_ says that OnBody told libcurl to hold the data back. resumeWanted_ is the reader's
    // request to lift that, taken up by Service on the transport thread.
    bool paused_ = false;
    bool resumeWanted_ = false;
    // Reported by Read once the buffered bytes are used up; null stands for a normal end.
    std::exception_ptr bodyError_;
    // Unread bytes run from readAt_ to the end. Advancing an index spares a move of the whole
    // remainder on each small read.
    std::string buffer_;
    std::size_t readAt_ = 0;
    // Set only while the buffer is empty and the transfer is unfinished; OnBody or Finish takes it
    // out and completes it.
    std::optional<PendingRead> pending_;
};

Transfer::Transfer(HttpRequest request, const HttpSettings& settings)
    : method_(std::move(request.method)),
      url_(std::move(request.url)),
      headers_(std::move(request.headers)),
      settings_(settings) {
    if (auto* bytes = std::get_if<BytesBody>(&request.body)) {
        hasBody_ = true;
        bodyBytes_ = std::move(bytes->bytes);
        contentType_ = std::move(bytes->contentType);
    } else if (auto* form = std::get_if<MultipartBody>(&request.body)) {
        // The form is encoded in full up front, so a redirect that keeps the body can send the
        // same bytes again.
        hasBody_ = true;
        bodyBytes_ = EncodeMultipart(*form);
        contentType_ = "multipart/form-data; boundary=" + form->boundary;
    }
}

// Needs a shared_ptr to this transfer to exist already, so it can't be part of the constructor.
// The callback holds a weak pointer, so a long-lived token does not keep a finished transfer in
// memory.
void Transfer::Watch(const CancellationToken& token) {
    std::weak_ptr<Transfer> weak = weak_from_this();
    registration_ = token.Register([weak] {
        if (auto transfer = weak.lock())
            transfer->Cancel();
    });
}

void Transfer::Cancel() {
    {
        std::lock_guard lock(mutex_);
        // After the head is delivered the send token has no effect; a body read is stopped through
        // CancelBody. The first abort reason recorded is the one that is kept.
        if (headersDelivered_ || finished_ || abort_)
            return;
        abort_ = std::make_exception_ptr(OperationCanceledException());
    }
    // Woken after the lock is released, so the loop does not run straight into a mutex_ that is
    // still held.
    Transport::Instance().Wake();
}

void Transfer::Release() {
    {
        std::lock_guard lock(mutex_);
        // Set before the early return, so that OnBody rejects further bytes even when CancelBody
        // already supplied the reason.
        released_ = true;
        if (finished_ || abort_)
            return;
        abort_ = std::make_exception_ptr(
            HttpError(HttpErrorKind::Cancelled, "the response was released before its body was read."));
    }
    Transport::Instance().Wake();
}

void Transfer::CancelBody() {
    {
        std::lock_guard lock(mutex_);
        if (finished_ || abort_)
            return;
        abort_ = std::make_exception_ptr(OperationCanceledException());
    }
    Transport::Instance().Wake();
}

// Completes at once when bytes are buffered or the transfer has ended; otherwise it leaves a
// pending read for the transport thread. It may return fewer bytes than asked for, and 0 for a
// nonzero size means the end of the body.
Task<std::size_t> Transfer::Read(void* buffer, std::size_t size) {
    if (size == 0)
        return Task<std::size_t>::FromResult(std::size_t{0});
    std::unique_lock lock(mutex_);
    // One read at a time: pending_ has room for a single destination.
    if (pending_) {
        return Task<std::size_t>::FromException(
            std::make_exception_ptr(std::logic_error("A body read is already pending.")));
    }
    const std::size_t buffered = BufferedLocked();
    if (buffered > 0) {
        const std::size_t count = std::min(size, buffered);
        std::memcpy(buffer, buffer_.data() + readAt_, count);
        readAt_ += count;
        if (readAt_ == buffer_.size()) {
            buffer_.clear();
            readAt_ = 0;
        } else if (readAt_ >= kBodyBufferLimit / 2) {
            // Drops the part already read once it reaches half a MiB. Without this a reader that
            // never quite catches up would make the string grow with the whole body.
            buffer_.erase(0, readAt_);
            readAt_ = 0;
        }
        // The gap between the pause at 1 MiB and the resume at half of it prevents a switch on
        // each read. With 1 MiB buffered and reads of 256 KiB, the first leaves 768 KiB and does
        // nothing; the second leaves 512 KiB and asks to resume. resumeWanted_ keeps later reads
        // from asking again.
        const bool resume = paused_ && !resumeWanted_ && BufferedLocked() <= kBodyBufferLimit / 2;
        if (resume)
            resumeWanted_ = true;
        lock.unlock();
        if (resume)
            Transport::Instance().Wake();
        return Task<std::size_t>::FromResult(count);
    }
    // Checked after the buffer, so bytes that arrived before a failure are still handed out before
    // the error is.
    if (finished_) {
        if (bodyError_)
            return Task<std::size_t>::FromException(bodyError_);
        return Task<std::size_t>::FromResult(std::size_t{0});
    }
    // OnBody writes straight into the caller's buffer from the transport thread, so that memory
    // must stay valid until the task completes.
    pending_.emplace(PendingRead{static_cast<unsigned char*>(buffer), size, {}});
    return pending_->done.Task();
}

// Starts one attempt, the first or the one after a redirect. On failure it has already called
// Finish, so the caller just drops the transfer.
bool Transfer::Begin(CURLM* multi) {
    std::exception_ptr abort;
    {
        std::lock_guard lock(mutex_);
        abort = abort_;
    }
    // A cancellation that came while the transfer was queued, or between two redirects, ends it
    // here before a connection is made.
    if (abort) {
        Finish(multi, abort);
        return false;
    }
    easy_.reset(curl_easy_init());
    if (!easy_ || !Configure(easy_.get())) {
        Finish(multi, Broken("the transfer could not be set up."));
        return false;
    }
    status_ = 0;
    reason_.clear();
    head_.clear();
    statusLineSeen_ = false;
    // Each attempt gets the full time for its headers, so a chain of redirects may take several
    // times this long.
    deadline_ = SteadyClock::now() + settings_.responseHeadersTimeout;
    if (curl_multi_add_handle(multi, easy_.get()) != CURLM_OK) {
        Finish(multi, Broken("the transfer could not be started."));
        return false;
    }
    return true;
}

bool Transfer::Configure(CURL* easy) {
    bool ok = true;
    // After the first option that fails, the rest are skipped and Configure returns false, which
    // makes Begin end the transfer.
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url_.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);  // redirects are judged here, see OnHeadEnd
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(std::max<std::int64_t>(settings_.connectTimeout.count(), 1)));
    // No low-speed rule of libcurl's: it would also run during the wait for the headers. See Service.
    if (settings_.trustedCertificatesFile) {
        set(CURLOPT_CAINFO, settings_.trustedCertificatesFile->c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_HEADERFUNCTION, &Transfer::HeaderCallback);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &Transfer::WriteCallback);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));

    // A GET or DELETE that carries a body takes this path too; CUSTOMREQUEST then puts its own
    // name in place of the POST that libcurl assumes for POSTFIELDS. The explicit size lets the
    // body contain NUL bytes.
    const bool sendsBody = hasBody_ || method_ == "POST" || method_ == "PUT" || method_ == "PATCH";
    if (sendsBody) {
        // Without a body these methods still say "Content-Length: 0".
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyBytes_.size()));
        set(CURLOPT_POSTFIELDS, bodyBytes_.c_str());
        if (method_ != "POST")
            set(CURLOPT_CUSTOMREQUEST, method_.c_str());
    } else if (method_ == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else {
        set(CURLOPT_CUSTOMREQUEST, method_.c_str());
    }

    // libcurl drops "Name:" with nothing after it (that form removes a header) and sends "Name;" as "Name:".
    curl_slist* list = nullptr;
    // A failed append leaves the old list intact. Keeping that pointer means headerList_ still
    // owns and frees the lines added so far.
    auto add = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            ok = false;
            return;
        }
        list = grown;
    };
    bool hasAccept = false;
    for (const auto& h : headers_) {
        hasAccept = hasAccept || EqualsNoCase(h.name, "Accept");
        // An empty or blank value needs the semicolon form to be sent at all: "X-A" with " "
        // becomes "X-A;", whereas "X-A" with "1" becomes "X-A: 1".
        add(Trim(h.value).empty() ? h.name + ";" : h.name + ": " + h.value);
    }
    // No content type, an empty one and a real one are three different cases: the header is left
    // out, sent with no value, or sent as given.
    if (sendsBody) {
        if (!contentType_)
            add("Content-Type:");  // no form-urlencoded default of libcurl's own
        else if (contentType_->empty())
            add("Content-Type;");
        else
            add("Content-Type: " + *contentType_);
    }
    // Removes the "Expect: 100-continue" that libcurl may add for larger bodies, which would hold
    // the body back while it waits for an interim answer. The bare "Accept:" below likewise
    // removes libcurl's default.
    add("Expect:");
    if (!hasAccept)
        add("Accept:");
    headerList_.reset(list);
    set(CURLOPT_HTTPHEADER, headerList_.get());
    return ok;
}

bool Transfer::Service(CURLM* multi, SteadyClock::time_point now) {
    std::exception_ptr abort;
    bool resume = false;
    bool paused = false;
    {
        std::lock_guard lock(mutex_);
        abort = abort_;
        // Both flags are settled before curl_easy_pause runs below. That call may enter OnBody and
        // pause again; clearing paused_ afterwards would wipe out the new pause and the reader
        // would never ask to resume.
        if (resumeWanted_) {
            resumeWanted_ = false;
            paused_ = false;
            resume = true;
        }
        paused = paused_;
    }
    if (abort) {
        Finish(multi, abort);
        return false;
    }
    if (!delivered_) {
        // The header time-out applies until the head is delivered; after that the low-speed rule
        // takes over.
        if (now >= deadline_) {
            Finish(multi, std::make_exception_ptr(HttpError(HttpErrorKind::Timeout,
                                                            "no response headers within the time allowed.")));
            return false;
        }
    } else if (paused || resume) {
        RestartSpeedSpan(now);  // the time the reader holds the transfer back does not count
    } else if (now >= speedSpanStart_ + SpeedSpan()) {
        // The rule looks at whole spans, not at single moments. With a limit of 1000 bytes per
        // second and a span of 30 seconds, fewer than 30000 new bytes end the transfer. A limit of
        // 0 can't fail, as no unsigned count is below it.
        const auto seconds = static_cast<std::uint64_t>(SpeedSpan().count());
        if (receivedBytes_ - speedSpanBytes_ < settings_.lowSpeedLimit * seconds) {
            Finish(multi, std::make_exception_ptr(HttpError(
                              HttpErrorKind::Timeout, "the body came slower than the low-speed limit.")));
            return false;
        }
        RestartSpeedSpan(now);
    }
    // May deliver the held-back bytes at once, through the write callback.
    if (resume)
        curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
    return true;
}

// The recorded reasons are checked before libcurl's code. When a callback stops an attempt,
// libcurl reports just a write error, while abort_, redirectError_ or redirectTo_ tells why.
bool Transfer::Done(CURLM* multi, CURLcode code) {
    std::exception_ptr abort;
    {
        std::lock_guard lock(mutex_);
        abort = abort_;
    }
    if (abort) {
        Finish(multi, abort);
        return false;
    }
    if (redirectError_) {
        Finish(multi, redirectError_);
        return false;
    }
    if (redirectTo_) {
        // The old handle has to leave the multi handle before Begin replaces easy_, since
        // destroying a handle that is still attached is not allowed.
        Detach(multi);
        url_ = std::move(*redirectTo_);
        redirectTo_.reset();
        return Begin(multi);
    }
    if (code != CURLE_OK && !delivered_ &&
        (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY)) {
        // Only http and https are ever asked for, so this is the reply itself (HTTP/0.9, a strange status).
        Finish(multi, Broken("the reply is not HTTP."));
    } else if (code == CURLE_OUT_OF_MEMORY && !delivered_) {
        Finish(multi, Broken("the response header is too large."));  // libcurl's limit on a header line
    } else if (code != CURLE_OK) {
        Finish(multi, CurlError(code));
    } else {
        // A clean end counts as success only if a final head was delivered; otherwise the send
        // task would be left without a result.
        Finish(multi, delivered_ ? nullptr : Broken("the server ended the exchange without an answer."));
    }
    return false;
}

// The order matters: out of the multi handle, then destroy the easy handle, then free the header
// list it points to. Harmless when no attempt was ever set up.
void Transfer::Detach(CURLM* multi) {
    if (easy_) {
        curl_multi_remove_handle(multi, easy_.get());
        easy_.reset();
    }
    headerList_.reset();
}

void Transfer::Finish(CURLM* multi, std::exception_ptr error) {
    Detach(multi);
    std::optional<PendingRead> pending;
    bool failSend = false;
    {
        std::lock_guard lock(mutex_);
        // Set in the same locked section that takes pending_, so a Read either leaves its request
        // in time to be completed here or sees finished_ and answers by itself.
        finished_ = true;
        if (!headersDelivered_) {
            failSend = true;
        } else {
            bodyError_ = error;
            pending = std::move(pending_);
            // A moved-from optional still counts as filled; without the reset the next Read would
            // be turned away as a second pending one.
            pending_.reset();
        }
    }
    if (failSend && send_) {
        auto why = error ? error : Broken("the transfer ended without an answer.");
        // Completed on the pool, so whatever runs on completion neither blocks the transport
        // thread nor holds mutex_.
        ThreadPool::Post([send = std::move(*send_), why] { send.TrySetException(why); });
        send_.reset();
    }
    // A read waiting at a normal end gets 0, the same answer that later reads will get.
    if (pending) {
        ThreadPool::Post([done = pending->done, error] {
            if (error)
                done.TrySetException(error);
            else
                done.TrySetResult(std::size_t{0});
        });
    }
    registration_.Dispose();
}

// libcurl goes on only if the return value equals the number of bytes it passed; 0 aborts the
// attempt.
size_t Transfer::HeaderCallback(char* data, size_t size, size_t count, void* self) {
    const size_t bytes = size * count;
    auto* transfer = static_cast<Transfer*>(self);
    return transfer->OnHeaderLine(std::string_view(data, bytes)) ? bytes : 0;
}

size_t Transfer::WriteCallback(char* data, size_t size, size_t count, void* self) {
    return static_cast<Transfer*>(self)->OnBody(data, size * count);
}

// libcurl passes one header line per call, the status line and the closing empty line included.
// Lines gather in head_ until the empty one calls OnHeadEnd.
bool Transfer::OnHeaderLine(std::string_view line) {
    if (delivered_)
        return true;  // trailers of a chunked body
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (!statusLineSeen_) {
        // "HTTP/1.x", a space, three digits, then a space and the reason or nothing.
        const bool digits = line.size() >= 12 && std::all_of(line.begin() + 9, line.begin() + 12,
                                                             [](char c) { return c >= '0' && c <= '9'; });
        if (!(line.starts_with("HTTP/1.1 ") || line.starts_with("HTTP/1.0 ")) || !digits || line[9] == '0' ||
            (line.size() > 12 && line[12] != ' '))
            return RefuseReply("the reply is not HTTP.");
        statusLineSeen_ = true;
        // The check above has made sure that positions 9 to 11 are digits. "HTTP/1.1 204 No
        // Content" gives 2 * 100 + 0 * 10 + 4 = 204, with the reason taken from position 13.
        status_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
        reason_ = line.size() > 13 ? std::string(line.substr(13)) : std::string();
        head_.clear();
        return true;
    }
    if (line.empty()) {
        statusLineSeen_ = false;  // an interim answer is followed by another status line
        return OnHeadEnd();
    }
    // A line that begins with a blank continues the previous value: "one" followed by a line
    // "\ttwo" becomes "one two". With no header before it the line is ignored.
    if (line.front() == ' ' || line.front() == '\t') {
        if (!head_.empty()) {
            head_.back().value += ' ';
            head_.back().value += Trim(line);
        }
        return true;
    }
    // A line without a colon is skipped rather than failing the reply.
    const auto colon = line.find(':');
    if (colon != std::string_view::npos)
        head_.push_back({std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1)))});
    return true;
}

bool Transfer::RefuseReply(const char* why) {
    redirectError_ = Broken(why);
    return false;
}

// Decides what the finished head means: wait for another head, redirect, refuse, or deliver the
// response. False makes libcurl stop the attempt, and Done picks up the reason.
bool Transfer::OnHeadEnd() {
    if (status_ < 200)
        return true;  // an interim answer; the final head follows
    // A redirect status without a Location header is not followed; it is delivered to the caller
    // like any other response.
    const bool redirect = status_ == 300 || status_ == 301 || status_ == 302 || status_ == 303 ||
                          status_ == 307 || status_ == 308;
    auto location = std::find_if(head_.begin(), head_.end(),
                                 [](const HttpHeader& h) { return EqualsNoCase(h.name, "Location"); });
    if (redirect && location != head_.end()) {
        // Returning false aborts this attempt without reading the redirect's body; Done starts the next.
        try {
            if (++redirects_ > kMaxRedirects)
                ThrowInvalidAddress("more than 50 redirects.");
            redirectTo_ = ResolveRedirect(url_, location->value);
        } catch (...) {
            // The exception is stored because it must not travel through libcurl's C code; Done
            // passes it on to the send task.
            redirectError_ = std::current_exception();
            return false;
        }
        // On 303 everything but HEAD turns into GET. On 300, 301 and 302 only POST does, so a PUT
        // answered with 302 is repeated as PUT with its body. 307 and 308 keep method and body.
        const bool toGet =
            (status_ == 303 && method_ != "HEAD") || (status_ != 307 && status_ != 308 && method_ == "POST");
        if (toGet) {
            method_ = "GET";
            hasBody_ = false;
            bodyBytes_.clear();
            contentType_.reset();
        }
        // Dropped on each redirect, even one that stays on the same host, so the credentials go no
        // further than the first address.
        std::erase_if(headers_, [](const HttpHeader& h) { return EqualsNoCase(h.name, "Authorization"); });
        return false;
    }

    HttpResponse::Head head;
    head.status = status_;
    head.reason = reason_;
    bool chunked = false;
    bool lengthsDisagree = false;
    // Headers are moved out one by one, so anything needed from h.value is read before the
    // push_back at the end of its turn.
    for (auto& h : head_) {
        if (EqualsNoCase(h.name, "Transfer-Encoding")) {
            head.hasContent = true;
            chunked = true;
        }
        if (!IsContentHeader(h.name)) {
            head.headers.push_back(std::move(h));
            continue;
        }
        head.hasContent = true;
        if (EqualsNoCase(h.name, "Content-Length")) {
            // Several lengths (in several lines or one list) count only when they all agree.
            std::string_view values = h.value;
            // "5, 5" gives 5. "5, 6" and "5, x" set lengthsDisagree, because the later entry, or
            // its failure to parse, differs from the length already held.
            for (;;) {
                const auto comma = values.find(',');
                const auto length = ParseLength(Trim(values.substr(0, comma)));
                if (head.contentLength && length != head.contentLength)
                    lengthsDisagree = true;
                else if (!head.contentLength)
                    head.contentLength = length;
                if (comma == std::string_view::npos)
                    break;
                values.remove_prefix(comma + 1);
            }
        }
        if (!head.contentType && EqualsNoCase(h.name, "Content-Type"))
            head.contentType = h.value;
        head.contentHeaders.push_back(std::move(h));
    }
    head_.clear();
    // The contradiction is refused only when no Transfer-Encoding was seen, since with one the
    // lengths are discarded anyway.
    if (chunked) {
        head.contentLength.reset();  // the chunks frame the body; a length beside them means nothing
    } else if (lengthsDisagree) {
        return RefuseReply("the reply gives body lengths that contradict each other.");
    }
    // The response holds a shared_ptr to this transfer, which keeps the buffer alive for its
    // reader after the loop has dropped the transfer.
    auto response = std::make_shared<HttpResponse>(std::move(head), shared_from_this());
    {
        std::lock_guard lock(mutex_);
        // Testing abort_ and setting headersDelivered_ under one lock lets exactly one side win:
        // either Cancel came first and the send fails, or the head is delivered and Cancel does
        // nothing.
        if (abort_)
            return false;  // cancelled just now; Done fails the send
        headersDelivered_ = true;
    }
    delivered_ = true;
    // The low-speed span starts with the body, so the wait for the head does not count against it.
    RestartSpeedSpan(SteadyClock::now());
    registration_.Dispose();  // from here on the token has no say
    ThreadPool::Post(
        [send = std::move(*send_), response = std::move(response)] { send.TrySetResult(response); });
    send_.reset();
    return true;
}

// Gives the bytes to a waiting read, stores them, or pauses the transfer. Any return value other
// than size or the pause code would abort it.
size_t Transfer::OnBody(const char* data, size_t size) {
    std::optional<PendingRead> done;
    size_t given = 0;
    {
        std::lock_guard lock(mutex_);
        if (released_ || !headersDelivered_)
            return 0;
        // A waiting read is served directly and the surplus is buffered: 16384 bytes arriving for
        // a read of 4096 give it 4096 and leave 12288 for the next one.
        if (pending_ && BufferedLocked() == 0) {
            given = std::min(size, pending_->size);
            std::memcpy(pending_->data, data, given);
            buffer_.append(data + given, size - given);
            done = std::move(pending_);
            pending_.reset();
        } else if (BufferedLocked() >= kBodyBufferLimit) {
            // libcurl keeps these bytes and offers them again once the transfer is resumed.
            paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        } else {
            // The limit is tested before the append, so the buffer can exceed it by at most the
            // size of one callback.
            buffer_.append(data, size);
        }
    }
    // Counts accepted bytes only. Those turned back by a pause come again and would otherwise be
    // counted twice.
    receivedBytes_ += size;
    if (done)
        ThreadPool::Post([completion = done->done, given] { completion.TrySetResult(given); });
    return size;
}

// ---- Transport
// ----------------------------------------------------------------------------------------------

namespace {

Transport::Transport() {
    InitialiseCurl();
    // The pool must outlive the transport: it completes the tasks of transfers still running at exit.
    ThreadPool::ThreadCount();
    multi_ = curl_multi_init();
    if (multi_ == nullptr)
        throw std::runtime_error("libcurl could not make a transfer set.");
    // Started last, as the loop uses multi_ from its first pass.
    thread_ = std::thread([this] { Loop(); });
}

// The join lets the loop finish all its transfers while multi_ still exists; only then is the
// multi handle freed.
Transport::~Transport() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    thread_.join();
    curl_multi_cleanup(multi_);
}

void Transport::Submit(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            // Begin has not run for this transfer, so it has no easy handle and Finish does not
            // touch multi_ from this foreign thread.
            transfer->Finish(multi_, std::make_exception_ptr(
                                         HttpError(HttpErrorKind::Cancelled, "the transport has stopped.")));
            return;
        }
        incoming_.push_back(std::move(transfer));
        active_.fetch_add(1);
    }
    Wake();
}

// Each pass takes in new transfers, services the running ones, lets libcurl work, handles the
// ended attempts and then sleeps. Servicing comes before curl_multi_perform, so aborted transfers
// are gone before more work is done for them.
void Transport::Loop() {
    std::vector<std::shared_ptr<Transfer>> running;
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> fresh;
        bool stop = false;
        {
            std::lock_guard lock(mutex_);
            stop = stopping_;
            fresh.swap(incoming_);
        }
        if (stop) {
            // Transfers that were queued but not begun are finished as well, so their tasks do not
            // stay open.
            running.insert(running.end(), fresh.begin(), fresh.end());
            for (auto& transfer : running) {
                transfer->Finish(multi_, std::make_exception_ptr(HttpError(HttpErrorKind::Cancelled,
                                                                           "the transport has stopped.")));
            }
            active_.store(0);
            return;
        }
        for (auto& transfer : fresh) {
            if (transfer->Begin(multi_))
                running.push_back(std::move(transfer));
        }
        const auto now = SteadyClock::now();
        std::erase_if(running, [&](const std::shared_ptr<Transfer>& t) { return !t->Service(multi_, now); });

        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Copied out first, because the message is no longer valid once Done removes its
            // handle from the multi handle.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const std::shared_ptr<Transfer>& t) { return t->Easy() == easy; });
            // A followed redirect returns true and stays in running, where it is found again by
            // its new easy handle.
            if (it != running.end() && !(*it)->Done(multi_, code))
                running.erase(it);
        }
        {
            std::lock_guard lock(mutex_);
            // Computed under mutex_, so a transfer submitted during this pass is still counted: 2
            // running and 1 queued give 3.
            active_.store(running.size() + incoming_.size());
        }

        // Sleep until a socket is ready, curl's own timer, the earliest deadline of a transfer, or a wake-up.
        auto wait = std::chrono::milliseconds(1000);
        const auto after = SteadyClock::now();
        for (const auto& transfer : running) {
            // Rounded up, so 0.4 ms left becomes 1 ms; rounding down would give zero waits and a
            // busy loop until the deadline. A deadline already past is clamped to 0.
            const auto until = std::chrono::ceil<std::chrono::milliseconds>(transfer->Deadline() - after);
            wait = std::clamp(until, std::chrono::milliseconds(0), wait);
        }
        // A wake-up sent while the loop was busy makes this call return at once, so a wish
        // recorded after Service looked is not left until the time-out. With no transfers it still
        // sleeps.
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
}

}  // namespace

// ---- Free functions
// -----------------------------------------------------------------------------------------

void ValidateRequest(const HttpRequest& request) {
    InitialiseCurl();
    if (!IsToken(request.method))
        throw std::invalid_argument("The request method is not a valid token.");
    UrlHandle url(curl_url());
    if (!url)
        throw std::bad_alloc();
    // The text is checked before its c_str is used, since libcurl would stop reading at a NUL.
    // With no flags set, libcurl does not guess a missing scheme, so "host/path" fails here.
    if (HasLineBreakOrNul(request.url) ||
        curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK)
        ThrowInvalidAddress("the address is not an absolute http or https address.");
    if (!IsWebScheme(UrlPart(url.get(), CURLUPART_SCHEME)))
        ThrowInvalidAddress("only http and https addresses are allowed.");
    for (const auto& h : request.headers) {
        if (!IsToken(h.name))
            throw std::invalid_argument("A request header name is not a valid token.");
        // These headers decide where a message ends and which host it is for, and libcurl derives
        // them from the body and the address. The match ignores case, so "host" is refused too.
        for (const char* framing : {"Content-Length", "Transfer-Encoding", "Host"}) {
            if (EqualsNoCase(h.name, framing))
                throw std::invalid_argument("The transport sets the header \"" + std::string(framing) +
                                            "\" itself; a request may not carry it.");
        }
        // A line break in a value would start a new header line in the request.
        if (HasLineBreakOrNul(h.value))
            throw std::invalid_argument("The value of the request header \"" + h.name +
                                        "\" holds CR, LF or NUL.");
    }
    if (const auto* bytes = std::get_if<BytesBody>(&request.body)) {
        if (bytes->contentType && HasLineBreakOrNul(*bytes->contentType))
            throw std::invalid_argument("The content type holds CR, LF or NUL.");
    } else if (const auto* form = std::get_if<MultipartBody>(&request.body)) {
        const std::string_view b = form->boundary;
        // One to 70 characters from a fixed set, and no space at the end. The boundary goes
        // unescaped into both the body and the content type.
        const bool boundaryOk =
            !b.empty() && b.size() <= 70 && b.back() != ' ' && std::all_of(b.begin(), b.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
            });
        if (!boundaryOk)
            throw std::invalid_argument("The multipart boundary is not valid.");
        for (const auto& part : form->parts) {
            if (HasLineBreakOrNul(part.name) || (part.fileName && HasLineBreakOrNul(*part.fileName)) ||
                (part.contentType && HasLineBreakOrNul(*part.contentType)))
                throw std::invalid_argument(
                    "A multipart part's name, file name or type holds CR, LF or NUL.");
        }
    }
}

// Each part is a boundary line, its headers, an empty line and its bytes. The bytes go in
// unchanged, so the form relies on a boundary that does not occur in them. A form without parts
// yields just the closing line, for boundary "b" the text "--b--".
std::string EncodeMultipart(const MultipartBody& form) {
    // A double quote would end the quoted name early; it is written percent-encoded, as browsers do.
    auto quoted = [](std::string_view text) {
        std::string out = "\"";
        for (char c : text)
            out += (c == '"') ? std::string("%22") : std::string(1, c);
        return out + "\"";
    };
    // An estimate to avoid repeated growth, not a limit: file names and content types are not
    // counted, and the string grows if they exceed the allowance.
    std::size_t size = form.boundary.size() + 8;
    for (const auto& part : form.parts)
        size += part.bytes.size() + part.name.size() + form.boundary.size() + 128;
    std::string out;
    out.reserve(size);
    for (const auto& part : form.parts) {
        out += "--" + form.boundary + "\r\n";
        out += "Content-Disposition: form-data; name=" + quoted(part.name);
        if (part.fileName)
            out += "; filename=" + quoted(*part.fileName);
        out += "\r\n";
        if (part.contentType)
            out += "Content-Type: " + *part.contentType + "\r\n";
        out += "\r\n";
        out += part.bytes;
        out += "\r\n";
    }
    out += "--" + form.boundary + "--\r\n";
    return out;
}

// Returns the absolute address for the next attempt or throws HttpError. From a page at "/a/b",
// the location "c" leads to "/a/c" on the same host.
std::string ResolveRedirect(const std::string& from, const std::string& location) {
    InitialiseCurl();
    UrlHandle url(curl_url());
    if (!url)
        throw std::bad_alloc();
    if (curl_url_set(url.get(), CURLUPART_URL, from.c_str(), 0) != CURLUE_OK)
        ThrowInvalidAddress("the address is not an absolute http or https address.");
    // Read before the handle is overwritten by the target; the downgrade check below needs both
    // schemes.
    const std::string fromScheme = UrlPart(url.get(), CURLUPART_SCHEME);
    // Setting a relative address on a handle that holds one resolves it against that one.
    if (HasLineBreakOrNul(location) || Trim(location).empty() ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(Trim(location)).c_str(),
                     CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK)
        ThrowInvalidAddress("the redirect target is not a valid address.");
    const std::string toScheme = UrlPart(url.get(), CURLUPART_SCHEME);
    // The server would choose the credentials that the next request sends.
    if (!UrlPart(url.get(), CURLUPART_USER).empty() || !UrlPart(url.get(), CURLUPART_PASSWORD).empty())
        ThrowInvalidAddress("a redirect target with user information is refused.");
    if (!IsWebScheme(toScheme))
        ThrowInvalidAddress("a redirect may lead only to http or https.");
    // The opposite step, from http to https, is allowed.
    if (fromScheme == "https" && toScheme == "http")
        ThrowInvalidAddress("a redirect from https to http is refused.");
    return UrlPart(url.get(), CURLUPART_URL);
}

// Maps libcurl's codes to the kinds callers can tell apart. While no head has been delivered, Done
// deals with CURLE_UNSUPPORTED_PROTOCOL itself, as there it means a malformed reply, not a bad
// address.
HttpErrorKind KindOfCurlCode(int code) {
    switch (static_cast<CURLcode>(code)) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpErrorKind::InvalidAddress;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
            return HttpErrorKind::NameResolution;
        case CURLE_COULDNT_CONNECT:
            return HttpErrorKind::Connection;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return HttpErrorKind::Tls;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::Timeout;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpErrorKind::Cancelled;
        default:
            // RECV_ERROR, SEND_ERROR, PARTIAL_FILE, GOT_NOTHING, WEIRD_SERVER_REPLY and the rest.
            return HttpErrorKind::TransferBroken;
    }
}

Task<std::shared_ptr<HttpResponse>> StartTransfer(HttpRequest request, const HttpSettings& settings,
                                                  CancellationToken token) {
    auto transfer = std::make_shared<Transfer>(std::move(request), settings);
    // The order matters: after Submit the transport thread may already be using or resetting send_
    // and registration_, so the task is fetched and the token attached before that.
    auto task = transfer->SendTask();
    transfer->Watch(token);
    Transport::Instance().Submit(std::move(transfer));
    return task;
}

std::size_t ActiveTransferCount() {
    return Transport::Instance().ActiveCount();
}

Task<std::size_t> ReadBody(Transfer& transfer, void* buffer, std::size_t size) {
    return transfer.Read(buffer, size);
}

void ReleaseBody(Transfer& transfer) {
    transfer.Release();
}

void CancelBody(Transfer& transfer) {
    transfer.CancelBody();
}

std::uint64_t MaxBodyBytes(const Transfer& transfer) {
    return transfer.MaxBodyBytes();
}

}  // namespace Engine::Http::Detail
