#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

#include "engine/async/ThreadPool.h"
#include "engine/core/Log.h"
#include "engine/http/HttpError.h"
#include "engine/http/TextRules.h"
#include "engine/http/detail/HttpTransport.h"
#include "engine/http/detail/Transfer.h"
#include "engine/http/detail/TransportThread.h"

namespace Engine::Http::Detail {
namespace {

using namespace TextRules;

// The ring: the reader may fall this far behind before the transfer pauses; it resumes once half of it is
// read. A body of a known smaller length gets a ring of its length, which it never fills. libcurl hands
// over at most CURL_MAX_WRITE_SIZE bytes a call, so an empty ring always takes a call.
constexpr std::size_t kRingBytes = 4 << 20;
static_assert(kRingBytes >= 2 * HttpResponse::kMaxLendSize &&
              HttpResponse::kMaxLendSize >= CURL_MAX_WRITE_SIZE);
// A reader that waits to borrow is woken once half the ring is filled (so that it takes many pieces a
// wake-up instead of one), once the transfer pauses or ends, or when its piece has waited kLendLatency.
constexpr auto kLendLatency = std::chrono::milliseconds(10);
// Measured on loopback: 64 KiB receives cost less CPU per byte than 256 KiB ones, and no more wake-ups.
constexpr long kReceiveBuffer = 64 * 1024;
constexpr int kMaxRedirects = 50;
// Samples of the low-speed window per window length; a window may count bytes up to this fraction older.
constexpr int kWindowSamples = 32;

std::exception_ptr CurlError(CURLcode code) {
    return std::make_exception_ptr(HttpError(KindOfCurlCode(code), curl_easy_strerror(code)));
}

std::exception_ptr Broken(const char* why) {
    return std::make_exception_ptr(HttpError(HttpErrorKind::TransferBroken, why));
}

}  // namespace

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
        hasBody_ = true;
        bodyBytes_ = EncodeMultipart(*form);
        contentType_ = "multipart/form-data; boundary=" + form->boundary;
    }
}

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
        if (headersDelivered_ || finished_ || abort_)
            return;
        abort_ = std::make_exception_ptr(OperationCanceledException());
    }
    Transport::Instance().Wake();
}

void Transfer::Release() {
    {
        std::lock_guard lock(mutex_);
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

Task<std::size_t> Transfer::Read(void* buffer, std::size_t size) {
    if (size == 0)
        return Task<std::size_t>::FromResult(std::size_t{0});
    std::unique_lock lock(mutex_);
    if (pending_ || pendingLend_) {
        return Task<std::size_t>::FromException(
            std::make_exception_ptr(std::logic_error("A body read is already pending.")));
    }
    bool resume = ConsumeLocked(std::exchange(lent_, 0));
    const std::size_t buffered = BufferedLocked();
    if (buffered > 0) {
        const std::size_t count = std::min(size, buffered);
        CopyOut(ringHead_, static_cast<char*>(buffer), count);
        resume = ConsumeLocked(count) || resume;
        lock.unlock();
        if (resume)
            Transport::Instance().Wake();
        return Task<std::size_t>::FromResult(count);
    }
    Task<std::size_t> result;
    if (finished_) {
        result = bodyError_ ? Task<std::size_t>::FromException(bodyError_)
                            : Task<std::size_t>::FromResult(std::size_t{0});
    } else {
        pending_.emplace(PendingRead{static_cast<unsigned char*>(buffer), size, 0, {}});
        result = pending_->done.Task();
    }
    lock.unlock();
    if (resume)
        Transport::Instance().Wake();
    return result;
}

Task<std::span<const char>> Transfer::Lend(std::size_t size) {
    using Result = Task<std::span<const char>>;
    size = std::min(size, HttpResponse::kMaxLendSize);
    std::unique_lock lock(mutex_);
    if (pending_ || pendingLend_)
        return Result::FromException(
            std::make_exception_ptr(std::logic_error("A body read is already pending.")));
    const bool resume = ConsumeLocked(std::exchange(lent_, 0));
    const std::size_t buffered = BufferedLocked();
    Result result;
    if (size == 0) {
        result = Result::FromResult(std::span<const char>());
    } else if (buffered >= size || (finished_ && !bodyError_)) {
        result = Result::FromResult(LendLocked(std::min(size, buffered)));
    } else if (finished_) {
        // Bytes short of a whole piece before a failure are not lent: the failure is the answer.
        result = Result::FromException(bodyError_);
    } else {
        pendingLend_.emplace(PendingLend{size, {}});
        result = pendingLend_->done.Task();
    }
    lock.unlock();
    if (resume)
        Transport::Instance().Wake();
    return result;
}

void Transfer::CopyOut(std::uint64_t at, char* to, std::size_t size) const {
    const std::size_t offset = static_cast<std::size_t>(at % ringSize_);
    const std::size_t first = std::min(size, ringSize_ - offset);
    std::memcpy(to, ring_.get() + offset, first);
    std::memcpy(to + first, ring_.get(), size - first);
}

void Transfer::CopyIn(std::uint64_t at, const char* from, std::size_t size) {
    const std::size_t offset = static_cast<std::size_t>(at % ringSize_);
    const std::size_t first = std::min(size, ringSize_ - offset);
    std::memcpy(ring_.get() + offset, from, first);
    std::memcpy(ring_.get(), from + first, size - first);
}

bool Transfer::ConsumeLocked(std::size_t count) {
    ringHead_ += count;
    if (!paused_ || resumeWanted_ || BufferedLocked() > ringSize_ / 2)
        return false;
    resumeWanted_ = true;
    return true;
}

std::span<const char> Transfer::LendLocked(std::size_t size) {
    lent_ = size;
    if (size == 0)
        return {};
    const std::size_t offset = static_cast<std::size_t>(ringHead_ % ringSize_);
    if (offset + size <= ringSize_)
        return {ring_.get() + offset, size};
    // Where the ring wraps, the piece is gathered: at most one piece in each pass over the ring.
    if (!lendSpill_)
        lendSpill_.reset(new char[HttpResponse::kMaxLendSize]);
    CopyOut(ringHead_, lendSpill_.get(), size);
    return {lendSpill_.get(), size};
}

bool Transfer::LendDueLocked(SteadyClock::time_point now) const {
    if (!pendingLend_)
        return false;
    const std::size_t buffered = BufferedLocked();
    if (buffered < pendingLend_->size)
        return false;
    return buffered >= ringSize_ / 2 || paused_ ||
           (lendReadySince_ && now - *lendReadySince_ >= kLendLatency);
}

std::function<void()> Transfer::CompleteLendLocked() {
    if (!pendingLend_)
        return {};
    auto done = std::move(pendingLend_->done);
    const std::size_t want = pendingLend_->size;
    pendingLend_.reset();
    lendReadySince_.reset();
    const std::size_t buffered = BufferedLocked();
    if (buffered < want && bodyError_)
        return [done, error = bodyError_] { done.TrySetException(error); };
    return [done, bytes = LendLocked(std::min(want, buffered))] { done.TrySetResult(bytes); };
}

bool Transfer::EndIfAborted(CURLM* multi) {
    std::exception_ptr abort;
    {
        std::lock_guard lock(mutex_);
        abort = abort_;
    }
    if (!abort)
        return false;
    Finish(multi, abort);
    return true;
}

bool Transfer::Begin(CURLM* multi) {
    if (EndIfAborted(multi))
        return false;
    easy_.reset(curl_easy_init());
    if (!easy_ || !Configure(easy_.get())) {
        Finish(multi, Broken("the transfer could not be set up."));
        return false;
    }
    status_ = 0;
    reason_.clear();
    head_.clear();
    statusLineSeen_ = false;
    deadline_ = SteadyClock::now() + settings_.responseHeadersTimeout;
    if (curl_multi_add_handle(multi, easy_.get()) != CURLM_OK) {
        Finish(multi, Broken("the transfer could not be started."));
        return false;
    }
    return true;
}

bool Transfer::Configure(CURL* easy) {
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url_.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);  // redirects are judged here, see OnHeadEnd
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_NOSIGNAL, 1L);
    errorText_[0] = '\0';
    set(CURLOPT_ERRORBUFFER, errorText_.data());
    // Every attempt on a connection of its own, closed after it: bytes a server sends after its answer
    // (a second answer to one request, a late body) must never be taken as the answer to another request.
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_BUFFERSIZE, kReceiveBuffer);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(std::max<std::int64_t>(settings_.connectTimeout.count(), 1)));
    // No low-speed rule of libcurl's: it would also run during the wait for the headers. See Service.
    if (settings_.trustedCertificatesFile) {
        set(CURLOPT_CAINFO, settings_.trustedCertificatesFile->c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    } else {
        // As programs on OpenSSL do: each variable replaces only its own half of the system's store.
        if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0')
            set(CURLOPT_CAINFO, file);
        if (const char* folder = std::getenv("SSL_CERT_DIR"); folder != nullptr && *folder != '\0')
            set(CURLOPT_CAPATH, folder);
    }
    set(CURLOPT_HEADERFUNCTION, &Transfer::HeaderCallback);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &Transfer::WriteCallback);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));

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
        add(Trim(h.value).empty() ? h.name + ";" : h.name + ": " + h.value);
    }
    if (sendsBody) {
        if (!contentType_)
            add("Content-Type:");  // no form-urlencoded default of libcurl's own
        else if (contentType_->empty())
            add("Content-Type;");
        else
            add("Content-Type: " + *contentType_);
    }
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
    if (delivered_ && (paused || resume))
        RestartSpeedWindow(now);  // the time the reader holds the transfer back does not count
    // May deliver the held-back bytes at once, through the write callback.
    if (resume)
        curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
    return true;
}

bool Transfer::Judge(CURLM* multi, SteadyClock::time_point now) {
    if (!delivered_) {
        if (now < deadline_)
            return true;
        Finish(multi, std::make_exception_ptr(
                          HttpError(HttpErrorKind::Timeout, "no response headers within the time allowed.")));
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (paused_) {
            return true;
        }
    }
    const auto span = SpeedSpan();
    if (now < windowStart_ + span)
        return true;
    // The window is (now - span, now]: the newest sample at or before its start gives the count then.
    while (samples_.size() >= 2 && samples_[1].first <= now - span)
        samples_.pop_front();
    const std::uint64_t inWindow = receivedBytes_ - samples_.front().second;
    if (inWindow >= settings_.lowSpeedLimit * static_cast<std::uint64_t>(span.count()))
        return true;
    Finish(multi, std::make_exception_ptr(
                      HttpError(HttpErrorKind::Timeout, "the body came slower than the low-speed limit.")));
    return false;
}

SteadyClock::time_point Transfer::Deadline() const {
    if (!delivered_)
        return deadline_;
    // The verdict can turn only when a sample leaves the window.
    const auto next = samples_.size() >= 2 ? samples_[1].first : samples_.front().first;
    const auto judged = std::max(windowStart_, next) + SpeedSpan();
    return lendReadySince_ ? std::min(judged, *lendReadySince_ + kLendLatency) : judged;
}

void Transfer::RestartSpeedWindow(SteadyClock::time_point now) {
    windowStart_ = now;
    bucketStart_ = now;
    samples_.clear();
    samples_.emplace_back(now, receivedBytes_);
}

void Transfer::NoteBytes(SteadyClock::time_point now) {
    // Arrivals close together share one sample, moved on to the latest of them; the first sample (the
    // window's start) stays put.
    if (samples_.size() >= 2 && now - bucketStart_ < SpeedSpan() / kWindowSamples) {
        samples_.back() = {now, receivedBytes_};
        return;
    }
    samples_.emplace_back(now, receivedBytes_);
    bucketStart_ = now;
}

std::exception_ptr Transfer::TlsError(CURLcode code) {
    // libcurl's own words say why (an expired or self-signed certificate, another host's name), which is
    // what someone needs to mend it; quoted parts (the host, a file) are left out.
    std::string reason;
    bool quoted = false;
    for (const char* c = errorText_.data(); *c != '\0' && reason.size() < 200; ++c) {
        if (*c == '\'')
            quoted = !quoted;
        else if (!quoted && *c >= 0x20 && *c < 0x7F)
            reason += *c;
    }
    const std::string text = "the secure connection was refused: " +
                             std::string(Trim(reason.empty() ? curl_easy_strerror(code) : reason));
    Log::Write("HTTPS: " + text);
    return std::make_exception_ptr(HttpError(KindOfCurlCode(code), text + "."));
}

bool Transfer::Done(CURLM* multi, CURLcode code) {
    if (EndIfAborted(multi))
        return false;
    if (redirectError_) {
        Finish(multi, redirectError_);
        return false;
    }
    if (redirectTo_) {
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
    } else if (code != CURLE_OK && KindOfCurlCode(code) == HttpErrorKind::Tls) {
        Finish(multi, TlsError(code));
    } else if (code != CURLE_OK) {
        Finish(multi, CurlError(code));
    } else {
        Finish(multi, delivered_ ? nullptr : Broken("the server ended the exchange without an answer."));
    }
    return false;
}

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
    std::function<void()> lend;
    bool failSend = false;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        if (!headersDelivered_) {
            failSend = true;
        } else {
            bodyError_ = error;
            pending = std::move(pending_);
            pending_.reset();
            lend = CompleteLendLocked();
        }
    }
    if (lend)
        ThreadPool::Post(std::move(lend));
    if (failSend && send_) {
        auto why = error ? error : Broken("the transfer ended without an answer.");
        ThreadPool::Post([send = std::move(*send_), why] { send.TrySetException(why); });
        send_.reset();
    }
    if (pending) {
        // Bytes already in the reader's buffer are its result; the end or the failure comes with the next
        // read.
        ThreadPool::Post([done = pending->done, error, filled = pending->filled] {
            if (filled > 0)
                done.TrySetResult(filled);
            else if (error)
                done.TrySetException(error);
            else
                done.TrySetResult(std::size_t{0});
        });
    }
    registration_.Dispose();
}

size_t Transfer::HeaderCallback(char* data, size_t size, size_t count, void* self) {
    const size_t bytes = size * count;
    auto* transfer = static_cast<Transfer*>(self);
    return transfer->OnHeaderLine(std::string_view(data, bytes)) ? bytes : 0;
}

size_t Transfer::WriteCallback(char* data, size_t size, size_t count, void* self) {
    return static_cast<Transfer*>(self)->OnBody(data, size * count);
}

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
        status_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
        reason_ = line.size() > 13 ? PrintableReason(line.substr(13)) : std::string();
        head_.clear();
        return true;
    }
    if (line.empty()) {
        statusLineSeen_ = false;  // an interim answer is followed by another status line
        return OnHeadEnd();
    }
    if (line.front() == ' ' || line.front() == '\t') {
        if (!head_.empty()) {
            head_.back().value += ' ';
            head_.back().value += Trim(line);
        }
        return true;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos)
        head_.push_back({std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1)))});
    return true;
}

bool Transfer::RefuseReply(const char* why) {
    redirectError_ = Broken(why);
    return false;
}

bool Transfer::OnHeadEnd() {
    if (status_ < 200)
        return true;  // an interim answer; the final head follows
    const bool redirect = status_ == 300 || status_ == 301 || status_ == 302 || status_ == 303 ||
                          status_ == 307 || status_ == 308;
    auto location = std::find_if(head_.begin(), head_.end(),
                                 [](const HttpHeader& h) { return EqualsNoCase(h.name, "Location"); });
    if (redirect && location != head_.end()) {
        // Returning false aborts this attempt without reading the redirect's body; Done starts the next.
        try {
            if (++redirects_ > kMaxRedirects)
                throw HttpError(HttpErrorKind::InvalidAddress, "more than 50 redirects.");
            redirectTo_ = ResolveRedirect(url_, location->value);
        } catch (...) {
            redirectError_ = std::current_exception();
            return false;
        }
        const bool toGet =
            (status_ == 303 && method_ != "HEAD") || (status_ != 307 && status_ != 308 && method_ == "POST");
        if (toGet) {
            method_ = "GET";
            hasBody_ = false;
            bodyBytes_.clear();
            contentType_.reset();
        }
        std::erase_if(headers_, [](const HttpHeader& h) { return EqualsNoCase(h.name, "Authorization"); });
        return false;
    }

    HttpResponse::Head head;
    head.status = status_;
    head.reason = reason_;
    bool chunked = false;
    bool lengthsDisagree = false;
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
    if (chunked) {
        head.contentLength.reset();  // the chunks frame the body; a length beside them means nothing
    } else if (lengthsDisagree) {
        return RefuseReply("the reply gives body lengths that contradict each other.");
    }
    const std::optional<std::uint64_t> length = head.contentLength;
    auto response = std::make_shared<HttpResponse>(std::move(head), shared_from_this());
    {
        std::lock_guard lock(mutex_);
        if (abort_)
            return false;  // cancelled just now; Done fails the send
        headersDelivered_ = true;
        ringSize_ =
            length && *length > 0 && *length < kRingBytes ? static_cast<std::size_t>(*length) : kRingBytes;
    }
    delivered_ = true;
    RestartSpeedWindow(SteadyClock::now());
    registration_.Dispose();  // from here on the token has no say
    ThreadPool::Post(
        [send = std::move(*send_), response = std::move(response)] { send.TrySetResult(response); });
    send_.reset();
    return true;
}

size_t Transfer::OnBody(const char* data, size_t size) {
    // The bytes are copied outside the lock: into the pending read's buffer (which only this thread fills
    // while it is pending) and into the free part of the ring (which the reader does not touch).
    unsigned char* direct = nullptr;
    std::size_t given = 0;
    std::uint64_t at = 0;
    std::function<void()> lend;
    {
        std::unique_lock lock(mutex_);
        if (released_ || !headersDelivered_)
            return 0;
        if (!ring_)
            ring_.reset(new (std::nothrow) char[ringSize_]);
        if (!ring_)
            return 0;  // no memory for the body: the transfer fails as broken
        if (pending_ && BufferedLocked() == 0) {
            // Straight into the reader's buffer. A read completes once it is full, or at the end of the
            // transport's round (FlushRead) with what arrived in it, so it never waits for bytes to come.
            direct = pending_->data + pending_->filled;
            given = std::min(size, pending_->size - pending_->filled);
        }
        if (size - given > ringSize_ - BufferedLocked()) {
            // libcurl keeps these bytes and offers them again once the transfer is resumed.
            paused_ = true;
            lend = CompleteLendLocked();  // a borrower waiting now gets what is there
            lock.unlock();
            if (lend)
                ThreadPool::Post(std::move(lend));
            return CURL_WRITEFUNC_PAUSE;
        }
        at = ringTail_;
    }
    if (given > 0)
        std::memcpy(direct, data, given);
    if (size > given)
        CopyIn(at, data + given, size - given);
    const auto now = SteadyClock::now();
    std::optional<PendingRead> done;
    {
        std::lock_guard lock(mutex_);
        ringTail_ += size - given;
        if (pending_) {
            pending_->filled += given;
            if (given == 0) {
                // The read came while these bytes were on their way into the ring: it takes them from there,
                // so that a pending read never waits beside buffered bytes.
                const std::size_t count = std::min(pending_->size - pending_->filled, BufferedLocked());
                CopyOut(ringHead_, reinterpret_cast<char*>(pending_->data + pending_->filled), count);
                ringHead_ += count;
                pending_->filled += count;
            }
            if (pending_->filled == pending_->size) {
                done = std::move(pending_);
                pending_.reset();
            }
        }
        if (pendingLend_ && !lendReadySince_ && BufferedLocked() >= pendingLend_->size)
            lendReadySince_ = now;
        if (LendDueLocked(now))
            lend = CompleteLendLocked();
    }
    receivedBytes_ += size;
    NoteBytes(now);
    if (done)
        ThreadPool::Post(
            [completion = done->done, filled = done->filled] { completion.TrySetResult(filled); });
    if (lend)
        ThreadPool::Post(std::move(lend));
    return size;
}

void Transfer::FlushRead(SteadyClock::time_point now) {
    std::optional<PendingRead> done;
    std::function<void()> lend;
    {
        std::lock_guard lock(mutex_);
        if (pending_ && pending_->filled > 0) {
            done = std::move(pending_);
            pending_.reset();
        }
        if (LendDueLocked(now))
            lend = CompleteLendLocked();
    }
    if (done)
        ThreadPool::Post(
            [completion = done->done, filled = done->filled] { completion.TrySetResult(filled); });
    if (lend)
        ThreadPool::Post(std::move(lend));
}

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

Task<std::size_t> ReadBody(Transfer& transfer, void* buffer, std::size_t size) {
    return transfer.Read(buffer, size);
}

Task<std::span<const char>> LendBody(Transfer& transfer, std::size_t size) {
    return transfer.Lend(size);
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
