/*
 * Runs a scripted HTTP/1.x server on the loopback address, with real sockets and one thread per
 * connection, and plays back the answers or faults its routes hold. Start binds a port and
 * launches AcceptLoop, which hands each connection to Serve; Serve reads a request, logs it, looks
 * up the answer and sends it, until the connection ends. Routes, log and release counter are
 * shared under State::mutex. Stop reaches threads in two ways, a pipe for those in poll and a
 * condition variable for those in a stall or pause, and joins them before closing the shared
 * descriptors.
 */
#include "support/ServiceStandIn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/http/TextRules.h"

namespace Tavrisk::Support {

namespace {

// Largest request head, counting the blank line that ends it; a longer one is answered with 400.
constexpr std::size_t kMaxHead = 64 * 1024;
// Bounds the search for the end of a chunk-size line and of a trailer line alike.
constexpr std::size_t kMaxChunkLine = 4096;
constexpr std::size_t kReadBlock = 16 * 1024;
// After the last answer on a connection, unread client bytes are drained this long before the socket closes,
// so that the kernel sends a clean end of stream rather than a reset that could discard our answer.
constexpr auto kLinger = std::chrono::milliseconds(500);

using Engine::Http::TextRules::EqualsNoCase;
using Engine::Http::TextRules::IsToken;
using Engine::Http::TextRules::Trim;

// ASCII only, so the result doesn't depend on the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Serve asks this before adding a framing header of its own, so an answer can carry a deliberately
// wrong Content-Length, for example, without a second one beside it.
bool HasHeader(const std::vector<HeaderField>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const HeaderField& h) { return EqualsNoCase(h.name, name); });
}

// Splits a header value list ("a, b") into trimmed items.
std::vector<std::string_view> SplitList(std::string_view value) {
    // Empty items are kept: "" gives one empty item and "a,,b" gives three. Callers have to cope
    // with them, as ParseDecimal does by refusing empty text.
    std::vector<std::string_view> items;
    while (true) {
        const auto comma = value.find(',');
        items.push_back(Trim(value.substr(0, comma)));
        if (comma == std::string_view::npos) {
            break;
        }
        value.remove_prefix(comma + 1);
    }
    return items;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view s) {
    if (s.empty()) {
        return std::nullopt;
    }
    std::uint64_t n = 0;
    for (char c : s) {
        // The bound is tested before multiplying, so n * 10 + 9 always fits. It also turns away
        // the six largest 64-bit values, those ending in 610 to 615. Signs and blanks are refused
        // as non-digits.
        if (c < '0' || c > '9' || n > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
            return std::nullopt;
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

std::optional<std::uint64_t> ParseHex(std::string_view s) {
    // Fifteen hex digits are 60 bits, so the sum below cannot overflow. Leading zeros count
    // towards the fifteen.
    if (s.empty() || s.size() > 15) {
        return std::nullopt;
    }
    std::uint64_t n = 0;
    for (char c : s) {
        const char l = Lower(c);
        int digit = 0;
        if (l >= '0' && l <= '9') {
            digit = l - '0';
        } else if (l >= 'a' && l <= 'f') {
            digit = l - 'a' + 10;
        } else {
            return std::nullopt;
        }
        n = n * 16 + static_cast<std::uint64_t>(digit);
    }
    return n;
}

std::string Hex(std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    // Digits come out lowest first and are put in front: 26 gives "a", then "1a". The loop runs at
    // least once, so 0 becomes "0" and not an empty text.
    do {
        s.insert(s.begin(), kDigits[n % 16]);
        n /= 16;
    } while (n != 0);
    return s;
}

// Sole owner of one file descriptor, with -1 for none. Declaring the moves removes copying, so a
// descriptor has one owner and is closed once.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    // The source is emptied so that its destructor cannot close the number again, which the system
    // may by then have given to another file.
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// Reads errno, so call it straight after the failing call. Descriptors held by the caller are
// closed only afterwards, as the stack unwinds.
[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Holds either a handler or a list of answers. Without a handler the list must not be empty,
// because Lookup takes the last index from its size; On and OnTarget enforce this.
struct Route {
    std::vector<Answer> answers;
    std::size_t next = 0;
    ServiceStandIn::Handler handler;
};

using RouteKey = std::pair<std::string, std::string>;  // method, path or target

}  // namespace

// ---- Request and Answer ----

std::optional<std::string> Request::Header(std::string_view name) const {
    // The first match wins, ignoring case. A header that is present but empty gives an empty text,
    // not none.
    for (const auto& h : headers) {
        if (EqualsNoCase(h.name, name)) {
            return h.value;
        }
    }
    return std::nullopt;
}

// Keeps the order received. ReadRequest depends on seeing repeats, since conflicting lengths make
// a request invalid.
std::vector<std::string> Request::HeaderValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& h : headers) {
        if (EqualsNoCase(h.name, name)) {
            values.push_back(h.value);
        }
    }
    return values;
}

Answer Answer::Json(int status, std::string text) {
    Answer a;
    a.status = status;
    a.headers.push_back({"Content-Type", "application/json; charset=utf-8"});
    a.body = std::move(text);
    return a;
}

Answer Answer::Text(int status, std::string text) {
    Answer a;
    a.status = status;
    a.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    a.body = std::move(text);
    return a;
}

Answer Answer::Empty(int status) {
    Answer a;
    a.status = status;
    // In this mode Serve writes no Content-Length, and it closes the connection afterwards unless
    // the status is 1xx, 204 or 304, which never have a body.
    a.mode = BodyMode::NoBody;
    return a;
}

Answer& Answer::WithHeader(std::string name, std::string value) {
    // Adds without replacing, so calling it twice with one name sends two header lines.
    headers.push_back({std::move(name), std::move(value)});
    return *this;
}

Answer& Answer::WithMode(BodyMode bodyMode, std::size_t chunk) {
    mode = bodyMode;
    // Matters only in chunked mode, where 0 sends each segment as a single chunk.
    chunkSize = chunk;
    return *this;
}

Answer& Answer::WithFault(Fault what, std::size_t dropAfterBytes) {
    fault = what;
    // Read only for DropMidBody and StallMidBody: the number of body bytes sent before the fault,
    // capped at the body's length.
    dropAfter = dropAfterBytes;
    return *this;
}

Answer& Answer::Slow(std::size_t segments, std::chrono::milliseconds pause) {
    // Counts of 0 and 1 both send the body in one go. The pause falls between segments, not before
    // the first.
    slowSegments = segments;
    slowPause = pause;
    return *this;
}

Answer& Answer::After(std::chrono::milliseconds delay) {
    answerDelay = delay;
    return *this;
}

Answer& Answer::ThenStray(std::string bytes, std::chrono::milliseconds delay) {
    // Sent after a complete answer, so the bytes belong to no response the client is waiting for.
    // The delay runs on the connection's thread, before the next request is read.
    stray = std::move(bytes);
    strayDelay = delay;
    return *this;
}

Answer Answer::Raw(std::string bytes) {
    Answer a;
    // Serve sends these bytes exactly as given and then ends the connection; status, headers and
    // body are ignored, while a delay or a fault before the answer still applies.
    a.raw = std::move(bytes);
    return a;
}

// Used when an answer brings no reason of its own; a status not listed here is sent as "Unknown".
std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Unknown";
    }
}

// ---- Server state ----

struct ServiceStandIn::State {
    // Separate from `mutex` because Stop holds it while joining threads that themselves need
    // `mutex` to finish.
    std::mutex lifecycle;  // serialises Start and Stop

    mutable std::mutex mutex;  // everything below
    mutable std::condition_variable logChanged;
    std::condition_variable wake;  // stalls and slow pauses wait here for release or stop
    bool stopping = false;
    // A counter and not a flag: a release frees requests logged before it, while later ones wait
    // for the next release. Nobody has to reset it.
    std::uint64_t releaseGeneration = 0;
    std::vector<Request> log;
    std::map<RouteKey, Route> pathRoutes;
    std::map<RouteKey, Route> targetRoutes;

    // Atomic so that Running and Port can read without taking a lock.
    std::atomic<bool> running{false};
    std::atomic<std::uint16_t> port{0};
    std::atomic<std::uint64_t> connectionCount{0};
    // The three descriptors need no lock: Start sets them before the acceptor exists, and Stop
    // closes them after the last thread is joined.
    UniqueFd listener;
    UniqueFd wakeRead;  // becomes readable (and stays so) when Stop begins
    UniqueFd wakeWrite;
    std::thread acceptor;

    struct Connection {
        std::thread thread;
        // Set by the thread as its last act, so the acceptor can join it without waiting on a live
        // connection. The thread holds its own reference.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Connection> connections;  // touched by the acceptor while running, by Stop after it

    void AcceptLoop();
    void Serve(UniqueFd fd, std::uint64_t id);
    bool Stopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }
    std::uint64_t Log(Request request);
    Answer Lookup(const Request& request);
    // Holds until ReleaseStalled moves past `generation` (true) or Stop begins (false).
    bool WaitForRelease(std::uint64_t generation);
    // Real-time pause that Stop cuts short (false when it did).
    bool Pause(std::chrono::milliseconds pause);
    void SetRoute(bool byTarget, std::string method, std::string key, Route route);
};

std::uint64_t ServiceStandIn::State::Log(Request request) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex);
        log.push_back(std::move(request));
        // Taken under the same lock as the log entry. A test that sees the request in the log and
        // calls ReleaseStalled therefore moves past this number, even if Serve has not begun to
        // wait: logged at 0, released to 1, the later wait returns at once.
        generation = releaseGeneration;
    }
    logChanged.notify_all();
    return generation;
}

Answer ServiceStandIn::State::Lookup(const Request& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex);
        // The exact target, query included, is tried before the path alone, so one query can have
        // its own answer beside a general route.
        auto it = targetRoutes.find({request.method, request.target});
        if (it == targetRoutes.end()) {
            it = pathRoutes.find({request.method, request.path});
            if (it == pathRoutes.end()) {
                Answer notFound;
                notFound.status = 404;
                return notFound;
            }
        }
        Route& route = it->second;
        if (!route.handler) {
            // The last answer repeats: with answers A and B, requests get A, B, B and so on.
            // `next` is advanced under the lock, so parallel connections draw from one sequence.
            const std::size_t index = std::min(route.next, route.answers.size() - 1);
            route.next = index + 1;
            return route.answers[index];
        }
        // The handler is copied and called after the lock is released. It may then use methods
        // that take the mutex, such as Requests or On, and a slow one does not hold up other
        // connections.
        handler = route.handler;
    }
    // An exception leaving a connection's thread would end the whole process, so it becomes a 500
    // answer.
    try {
        return handler(request);
    } catch (const std::exception& e) {
        return Answer::Text(500, e.what());
    } catch (...) {
        return Answer::Text(500, "route handler failed");
    }
}

bool ServiceStandIn::State::WaitForRelease(std::uint64_t generation) {
    std::unique_lock lock(mutex);
    wake.wait(lock, [&] { return stopping || releaseGeneration > generation; });
    // Stopping takes precedence, even when a release arrived as well.
    return !stopping;
}

bool ServiceStandIn::State::Pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex);
    // wait_for returns the condition's final value, so a pause that runs its full time gives false
    // here and true to the caller. ReleaseStalled also notifies `wake`, but the condition keeps
    // the pause going for the time left.
    return !wake.wait_for(lock, pause, [&] { return stopping; });
}

void ServiceStandIn::State::SetRoute(bool byTarget, std::string method, std::string key, Route route) {
    std::lock_guard lock(mutex);
    auto& routes = byTarget ? targetRoutes : pathRoutes;
    // Replaces the whole route, so registering the same key again restarts its sequence at the
    // first answer.
    routes[{std::move(method), std::move(key)}] = std::move(route);
}

void ServiceStandIn::State::AcceptLoop() {
    while (true) {
        // Waits without a time limit for a client or for Stop. The pipe is tested first below, so
        // a pending client cannot delay the end.
        pollfd fds[2] = {{listener.Get(), POLLIN, 0}, {wakeRead.Get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        // The listener is non-blocking, so a client that vanished between poll and this call gives
        // an error, not a blocked thread that Stop could not wake.
        const int fd = ::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        UniqueFd conn(fd);
        const int one = 1;
        // Slow answers rely on each segment leaving at once.
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

        // Finished threads are collected whenever a new client arrives; those left over are joined
        // by Stop.
        connections.remove_if([](Connection& c) {
            if (c.done->load()) {
                c.thread.join();
                return true;
            }
            return false;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        const std::uint64_t id = ++connectionCount;
        try {
            // The socket moves into the thread, and Serve takes it by value, so it is already
            // closed when `done` is set.
            std::thread thread([this, done, id, c = std::move(conn)]() mutable {
                Serve(std::move(c), id);
                done->store(true);
            });
            connections.push_back({std::move(thread), done});
        } catch (const std::system_error&) {
            // Out of threads: the connection is dropped (closed by the lambda's destruction).
        }
    }
}

// ---- One connection ----

namespace {

// Reads and writes one non-blocking socket; every wait also watches the stop signal.
class Channel {
public:
    // Borrows both descriptors: Serve's UniqueFd owns the socket and State owns the pipe. Both
    // must outlive the channel.
    Channel(int fd, int wakeFd) : fd_(fd), wake_(wakeFd) {}

    // Makes at least one more byte available in `in`; false at end of stream, on error or on stop.
    bool Fill() {
        char block[kReadBlock];
        while (true) {
            const ssize_t n = ::recv(fd_, block, sizeof block, 0);
            if (n > 0) {
                in.append(block, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0) {
                return false;
            }
            if (errno == EINTR) {
                continue;
            }
            // An empty socket leads to a wait with no time limit: a silent client keeps its thread
            // until it sends, hangs up or Stop begins.
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(POLLIN, -1)) {
                return false;
            }
        }
    }

    bool Send(std::string_view data) {
        while (!data.empty()) {
            // MSG_NOSIGNAL turns writing to a closed connection into an error return; otherwise
            // SIGPIPE would by default kill the process. A partial write just shortens `data` and
            // the loop goes on.
            const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n >= 0) {
                data.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(POLLOUT, -1)) {
                return false;
            }
        }
        return true;
    }

    // Takes `n` bytes off the front of the input, reading more as needed.
    bool Take(std::uint64_t n, std::string& out) {
        while (n > 0) {
            if (in.empty() && !Fill()) {
                return false;
            }
            // The minimum is taken in 64 bits, before narrowing, because `n` comes from the
            // client's own length field. `out` is appended to, which lets ReadChunkedBody collect
            // all chunks in one string.
            const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, in.size()));
            out.append(in, 0, k);
            in.erase(0, k);
            n -= k;
        }
        return true;
    }

    // Takes one CRLF-terminated line (without the CRLF); none when it is too long or the stream ends first.
    std::optional<std::string> Line(std::size_t limit) {
        std::size_t scanned = 0;
        while (true) {
            const auto end = in.find("\r\n", scanned);
            if (end != std::string::npos) {
                std::string line = in.substr(0, end);
                in.erase(0, end + 2);
                return line;
            }
            // Bounds what is buffered while the line's end has not been found; bytes beyond the
            // line may already be part of it.
            if (in.size() > limit) {
                return std::nullopt;
            }
            // Steps back one byte because a read can end between CR and LF: after "5\r" the search
            // must start at the CR again.
            scanned = in.empty() ? 0 : in.size() - 1;
            if (!Fill()) {
                return std::nullopt;
            }
        }
    }

    // Ends the connection politely: our side first, then the client's unread bytes for a short while.
    void Linger() {
        ::shutdown(fd_, SHUT_WR);
        const auto until = std::chrono::steady_clock::now() + kLinger;
        char block[kReadBlock];
        while (true) {
            // The time left is worked out anew in each round against a fixed deadline, so a client
            // that keeps sending cannot stretch the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !WaitFor(POLLIN, static_cast<int>(left.count()))) {
                return;
            }
            const ssize_t n = ::recv(fd_, block, sizeof block, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                return;
            }
        }
    }

    std::string in;  // bytes read and not yet consumed (a following request may already be here)

private:
    // True when the socket is ready for `events`; false on stop, time-out or error.
    bool WaitFor(short events, int timeoutMs) {
        while (true) {
            pollfd fds[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
            const int r = ::poll(fds, 2, timeoutMs);
            if (r < 0 && errno == EINTR) {
                continue;
            }
            // The stop signal outranks readiness, so a busy connection ends too once it has to
            // wait.
            if (r <= 0 || fds[1].revents != 0) {
                return false;
            }
            return true;  // ready, or an error the next call will report
        }
    }

    int fd_;
    int wake_;
};

// Closed ends the connection without a word, while Bad earns a 400 first. Neither reaches the log.
enum class ReadResult { Ok, Closed, Bad };

// Parses the head in `raw` (which ends with the blank line) into `request`.
bool ParseHead(std::string_view raw, Request& request) {
    if (raw.find('\0') != std::string_view::npos) {
        return false;
    }
    std::vector<std::string_view> lines;
    // Drops the closing CRLF CRLF. The caller must pass a head that ends with it, as ReadRequest
    // does, or the subtraction would wrap.
    std::string_view rest = raw.substr(0, raw.size() - 4);
    while (true) {
        const auto end = rest.find("\r\n");
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 2);
    }
    // The split used up every CRLF, so any CR or LF still inside a line stands alone.
    for (auto line : lines) {
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            return false;  // a bare CR or LF
        }
    }

    const std::string_view start = lines.front();
    const auto sp1 = start.find(' ');
    // Passes npos on when there is no first space, so the one test below covers both. Exactly two
    // spaces are allowed: "GET /a b HTTP/1.1" is refused.
    const auto sp2 = sp1 == std::string_view::npos ? sp1 : start.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || start.find(' ', sp2 + 1) != std::string_view::npos) {
        return false;
    }
    const auto method = start.substr(0, sp1);
    const auto target = start.substr(sp1 + 1, sp2 - sp1 - 1);
    const auto version = start.substr(sp2 + 1);
    if (!IsToken(method) || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return false;
    }
    // Refuses control characters, blanks and DEL. The cast makes bytes from 0x80 up count as
    // large, not negative, so they pass.
    if (std::any_of(target.begin(), target.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return false;
    }
    request.method = method;
    request.target = target;
    std::string_view path = target;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (path.substr(0, scheme.size()) == scheme) {  // absolute form: drop scheme and authority
            const auto slash = path.find('/', scheme.size());
            path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
        }
    }
    const auto question = path.find('?');
    request.path = path.substr(0, question);
    request.query = question == std::string_view::npos ? std::string_view() : path.substr(question + 1);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto line = lines[i];
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
            return false;  // also rejects folded continuation lines
        }
        // Only leading blanks go; trailing ones stay in the stored value, which is why later
        // readers trim it.
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        request.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    return true;
}

ReadResult ReadChunkedBody(Channel& channel, std::string& body) {
    while (true) {
        const auto line = channel.Line(kMaxChunkLine);
        if (!line) {
            return ReadResult::Bad;
        }
        std::string_view sizeText = *line;
        // Anything after a semicolon is a chunk extension and is ignored: "1a;x=y" announces 26
        // bytes.
        sizeText = Trim(sizeText.substr(0, sizeText.find(';')));
        const auto size = ParseHex(sizeText);
        if (!size) {
            return ReadResult::Bad;
        }
        if (*size == 0) {
            break;
        }
        std::string crlf;
        // The data goes straight onto the body, and the two bytes after it must be CRLF; anything
        // else means the announced size was wrong.
        if (!channel.Take(*size, body) || !channel.Take(2, crlf) || crlf != "\r\n") {
            return ReadResult::Bad;
        }
    }
    while (true) {  // trailer fields, up to the blank line; not kept
        const auto line = channel.Line(kMaxChunkLine);
        if (!line) {
            return ReadResult::Bad;
        }
        if (line->empty()) {
            return ReadResult::Ok;
        }
    }
}

ReadResult ReadRequest(Channel& channel, Request& request) {
    std::size_t headEnd = std::string::npos;
    std::size_t scanned = 0;
    while ((headEnd = channel.in.find("\r\n\r\n", scanned)) == std::string::npos) {
        if (channel.in.size() >= kMaxHead) {
            return ReadResult::Bad;
        }
        // The four-byte end mark may be split across reads, so the next search starts three bytes
        // before the present end.
        scanned = channel.in.size() < 3 ? 0 : channel.in.size() - 3;
        if (!channel.Fill()) {
            // Also the ordinary end of a kept connection, when the client hangs up between
            // requests.
            return ReadResult::Closed;
        }
    }
    const std::size_t headSize = headEnd + 4;
    // Checked again because the last block read may have brought in an end mark that lies beyond
    // the limit.
    if (headSize > kMaxHead) {
        return ReadResult::Bad;
    }
    request.rawHead = channel.in.substr(0, headSize);
    // What remains in the buffer is the start of the body, or of the next request.
    channel.in.erase(0, headSize);
    if (!ParseHead(request.rawHead, request)) {
        return ReadResult::Bad;
    }

    const auto encodings = request.HeaderValues("Transfer-Encoding");
    const auto lengths = request.HeaderValues("Content-Length");
    bool chunked = false;
    if (!encodings.empty()) {
        // Only plain chunked is understood; with a length beside it the framing would be ambiguous.
        if (!lengths.empty() || encodings.size() != 1 || !EqualsNoCase(Trim(encodings.front()), "chunked")) {
            return ReadResult::Bad;
        }
        chunked = true;
    }
    std::optional<std::uint64_t> length;
    for (const auto& value : lengths) {
        for (auto item : SplitList(value)) {
            const auto n = ParseDecimal(item);
            // Repeated lengths are accepted while they agree: "5, 5" means 5, "5, 6" is refused.
            // An empty item fails as well.
            if (!n || (length && *length != *n)) {
                return ReadResult::Bad;
            }
            length = n;
        }
    }

    for (const auto& value : request.HeaderValues("Expect")) {
        if (EqualsNoCase(Trim(value), "100-continue")) {
            request.expectContinue = true;
        }
    }
    // Sent once the framing is accepted and before the body is read, since a client that asked may
    // hold its body back until then. No route has been consulted yet.
    if (request.expectContinue && !channel.Send("HTTP/1.1 100 Continue\r\n\r\n")) {
        return ReadResult::Closed;
    }

    if (chunked) {
        return ReadChunkedBody(channel, request.body);
    }
    // With neither a length nor chunks the request has no body. A body cut short counts as Closed,
    // so the request is never logged.
    if (length && !channel.Take(*length, request.body)) {
        return ReadResult::Closed;
    }
    return ReadResult::Ok;
}

bool WantsClose(const Request& request) {
    // HTTP/1.0 closes unless asked to keep the connection; the head parsed, so its first line ends with the
    // version.
    const std::string_view firstLine =
        std::string_view(request.rawHead).substr(0, request.rawHead.find("\r\n"));
    bool close = firstLine.ends_with("HTTP/1.0");
    // Later words override earlier ones and the version's default: "close, keep-alive" keeps the
    // connection.
    for (const auto& value : request.HeaderValues("Connection")) {
        for (auto item : SplitList(value)) {
            if (EqualsNoCase(item, "close")) {
                close = true;
            } else if (EqualsNoCase(item, "keep-alive")) {
                close = false;
            }
        }
    }
    return close;
}

// Sends body bytes as they are, or as chunks of `chunkSize` (0: one chunk).
bool SendBody(Channel& channel, std::string_view segment, bool chunked, std::size_t chunkSize) {
    if (!chunked) {
        return channel.Send(segment);
    }
    // A body of 7 bytes with a chunk size of 3 goes out as 3, 3 and 1. An empty segment sends
    // nothing at all, which matters because a chunk of size 0 would end the body.
    const std::size_t chunk = chunkSize == 0 ? segment.size() : chunkSize;
    bool ok = true;
    for (std::size_t c = 0; ok && c < segment.size(); c += chunk) {
        const auto part = segment.substr(c, chunk);
        ok = channel.Send(Hex(part.size()) + "\r\n") && channel.Send(part) && channel.Send("\r\n");
    }
    return ok;
}

// Looks for a whole item in comma-separated values, so "keep-alive, close" says "close" too.
bool HeaderSays(const std::vector<HeaderField>& headers, std::string_view name, std::string_view word) {
    for (const auto& h : headers) {
        if (EqualsNoCase(h.name, name)) {
            for (auto item : SplitList(h.value)) {
                if (EqualsNoCase(item, word)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

void ServiceStandIn::State::Serve(UniqueFd fd, std::uint64_t id) {
    // One channel serves the whole connection, because bytes of a following request may already
    // sit in its buffer.
    Channel channel(fd.Get(), wakeRead.Get());
    while (!Stopping()) {
        Request request;
        request.connection = id;
        const ReadResult read = ReadRequest(channel, request);
        if (read == ReadResult::Closed) {
            break;
        }
        if (read == ReadResult::Bad) {
            if (channel.Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")) {
                channel.Linger();
            }
            break;
        }
        const bool head = request.method == "HEAD";
        bool close = WantsClose(request);
        // Logged before the answer is looked up, so requests that are then stalled, dropped or
        // unrouted show in the log too.
        const std::uint64_t generation = Log(request);
        const Answer answer = Lookup(request);

        if (answer.fault == Fault::CloseBeforeAnswer) {
            break;
        }
        if (answer.fault == Fault::StallBeforeHeaders && !WaitForRelease(generation)) {
            break;
        }
        if (answer.answerDelay.count() > 0 && !Pause(answer.answerDelay)) {
            break;
        }
        if (answer.raw) {
            if (channel.Send(*answer.raw)) {
                channel.Linger();
            }
            break;
        }

        const bool bodiless = answer.status / 100 == 1 || answer.status == 204 || answer.status == 304;
        // The connection must close where only its end can tell the client that the answer is
        // over, and after a body that was deliberately cut short.
        close = close || answer.mode == BodyMode::NoLength || answer.fault == Fault::DropMidBody ||
                (answer.mode == BodyMode::NoBody && !bodiless) ||
                HeaderSays(answer.headers, "Connection", "close");

        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                          (answer.reason.empty() ? std::string(ReasonPhrase(answer.status)) : answer.reason) +
                          "\r\n";
        for (const auto& h : answer.headers) {
            out += h.name + ": " + h.value + "\r\n";
        }
        // Goes by the full body even for HEAD, where the body itself is left out.
        if (answer.mode == BodyMode::ContentLength && !HasHeader(answer.headers, "Content-Length")) {
            out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        }
        const bool chunked = answer.mode == BodyMode::Chunked;
        if (chunked && !HasHeader(answer.headers, "Transfer-Encoding")) {
            out += "Transfer-Encoding: chunked\r\n";
        }
        if (close && !HasHeader(answer.headers, "Connection")) {
            out += "Connection: close\r\n";
        }
        out += "\r\n";
        // The head goes out by itself, so a stall after the headers leaves the client with a
        // complete head and no body.
        if (!channel.Send(out)) {
            break;
        }
        if (answer.fault == Fault::StallAfterHeaders && !WaitForRelease(generation)) {
            break;
        }

        std::string_view body = (head || answer.mode == BodyMode::NoBody) ? std::string_view() : answer.body;
        const bool drop = answer.fault == Fault::DropMidBody;
        const bool stallMid = answer.fault == Fault::StallMidBody;
        // The point at which the fault strikes. Without one of these two faults it is the end of
        // the body.
        const std::size_t limit = (drop || stallMid) ? std::min(answer.dropAfter, body.size()) : body.size();
        const std::size_t segments = std::max<std::size_t>(answer.slowSegments, 1);
        // Rounds up, so that no more than the requested number of segments results: 10 bytes in 4
        // segments go as 3, 3, 3 and 1. The floor of 1 keeps the loop's step from being zero.
        const std::size_t segmentSize = std::max<std::size_t>((body.size() + segments - 1) / segments, 1);
        bool ok = true;
        for (std::size_t at = 0, i = 0; ok && at < limit; at += segmentSize, ++i) {
            if (i > 0 && answer.slowPause.count() > 0 && !Pause(answer.slowPause)) {
                ok = false;
                break;
            }
            ok = SendBody(channel, body.substr(at, std::min(segmentSize, limit - at)), chunked,
                          answer.chunkSize);
        }
        if (ok && stallMid) {
            // After the release the remainder goes out at once, no longer cut into slow segments.
            ok = WaitForRelease(generation) &&
                 SendBody(channel, body.substr(limit), chunked, answer.chunkSize);
        }
        // A dropped chunked body gets no closing chunk, which is how the client can tell that it
        // was cut.
        if (ok && chunked && !drop) {
            ok = channel.Send("0\r\n\r\n");
        }
        if (ok && answer.stray) {
            ok = Pause(answer.strayDelay) && channel.Send(*answer.stray);
        }
        // Lingering makes sense only when everything was sent; after a failed send or a stop the
        // socket just closes.
        if (!ok || close) {
            if (ok) {
                channel.Linger();
            }
            break;
        }
    }
}

// ---- Public surface ----

ServiceStandIn::ServiceStandIn() : state_(std::make_unique<State>()) {
}

ServiceStandIn::~ServiceStandIn() {
    // Needed because destroying a thread that is still joinable ends the process. Does nothing
    // when the server is not running.
    Stop();
}

void ServiceStandIn::Start() {
    State& s = *state_;
    std::lock_guard life(s.lifecycle);
    if (s.running) {
        throw std::logic_error("ServiceStandIn is already running");
    }
    // Kept in a local until the calls that can fail here are through, so an exception closes the
    // socket and leaves the state as it was.
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0) {
        ThrowErrno("socket");
    }
    const int one = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Loopback only, so other machines cannot connect. Port 0 has the kernel pick a free port,
    // which getsockname reads back below.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        ThrowErrno("bind");
    }
    if (::listen(listener.Get(), SOMAXCONN) < 0) {
        ThrowErrno("listen");
    }
    socklen_t size = sizeof address;
    if (::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) < 0) {
        ThrowErrno("getsockname");
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) < 0) {
        ThrowErrno("pipe2");
    }
    s.wakeRead = UniqueFd(pipeFds[0]);
    s.wakeWrite = UniqueFd(pipeFds[1]);
    s.listener = std::move(listener);
    {
        // Must be cleared before the acceptor starts: after an earlier Stop the flag is still set,
        // and Serve would return at once. Routes and log are kept across a restart, but the port
        // may change.
        std::lock_guard lock(s.mutex);
        s.stopping = false;
    }
    s.port = ntohs(address.sin_port);
    s.acceptor = std::thread([&s] { s.AcceptLoop(); });
    s.running = true;
}

// Must not be called from a route handler: it would wait for the very thread it runs on.
void ServiceStandIn::Stop() {
    State& s = *state_;
    std::lock_guard life(s.lifecycle);
    if (!s.running) {
        return;
    }
    {
        // Set under the mutex, so a thread that has just tested its condition and is about to
        // sleep cannot miss the notification.
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    const char byte = 1;
    // This byte is never read, so the pipe stays readable and wakes every poll, including those
    // that start later.
    while (::write(s.wakeWrite.Get(), &byte, 1) < 0 && errno == EINTR) {
    }
    // The acceptor goes first because it alone changes `connections` while running. After this
    // join the list can be walked without a lock.
    s.acceptor.join();
    for (auto& c : s.connections) {
        c.thread.join();
    }
    s.connections.clear();
    // Closed only now, as the joined threads were polling these descriptors by number.
    s.listener.Reset();
    s.wakeRead.Reset();
    s.wakeWrite.Reset();
    s.running = false;
}

bool ServiceStandIn::Running() const {
    return state_->running;
}

std::uint16_t ServiceStandIn::Port() const {
    // 0 before the first Start; after Stop it still gives the last port used.
    return state_->port;
}

std::string ServiceStandIn::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(Port());
}

void ServiceStandIn::On(std::string method, std::string path, Answer answer) {
    On(std::move(method), std::move(path), std::vector<Answer>{std::move(answer)});
}

void ServiceStandIn::On(std::string method, std::string path, std::vector<Answer> answers) {
    // Lookup takes the last index as size() - 1, which would wrap for an empty list.
    if (answers.empty()) {
        throw std::invalid_argument("a route needs at least one answer");
    }
    state_->SetRoute(false, std::move(method), std::move(path), Route{std::move(answers), 0, {}});
}

void ServiceStandIn::On(std::string method, std::string path, Handler handler) {
    // Lookup tells the two kinds of route apart by whether a handler is set, so an empty one would
    // pass for a route with no answers.
    if (!handler) {
        throw std::invalid_argument("a route needs a handler");
    }
    state_->SetRoute(false, std::move(method), std::move(path), Route{{}, 0, std::move(handler)});
}

void ServiceStandIn::OnTarget(std::string method, std::string target, Answer answer) {
    OnTarget(std::move(method), std::move(target), std::vector<Answer>{std::move(answer)});
}

void ServiceStandIn::OnTarget(std::string method, std::string target, std::vector<Answer> answers) {
    if (answers.empty()) {
        throw std::invalid_argument("a route needs at least one answer");
    }
    // Stored in the table Lookup tries first. The target must match exactly as sent, so "/a?b=1"
    // does not answer "/a".
    state_->SetRoute(true, std::move(method), std::move(target), Route{std::move(answers), 0, {}});
}

void ServiceStandIn::OnTarget(std::string method, std::string target, Handler handler) {
    if (!handler) {
        throw std::invalid_argument("a route needs a handler");
    }
    state_->SetRoute(true, std::move(method), std::move(target), Route{{}, 0, std::move(handler)});
}

// Answers already looked up are copies, so exchanges under way finish undisturbed.
void ServiceStandIn::ClearRoutes() {
    std::lock_guard lock(state_->mutex);
    state_->pathRoutes.clear();
    state_->targetRoutes.clear();
}

void ServiceStandIn::ReleaseStalled() {
    {
        std::lock_guard lock(state_->mutex);
        // Frees every request logged so far, including one whose thread has not reached its stall
        // yet; requests logged later need another call.
        ++state_->releaseGeneration;
    }
    state_->wake.notify_all();
}

std::vector<Request> ServiceStandIn::Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->log;
}

bool ServiceStandIn::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    // `count` is the total in the log since the last ClearRequests, not the number still to come.
    // Gives false when the time runs out first.
    return state_->logChanged.wait_for(lock, timeout, [&] { return state_->log.size() >= count; });
}

void ServiceStandIn::ClearRequests() {
    std::lock_guard lock(state_->mutex);
    // Leaves the release counter alone, so stalled requests stay stalled.
    state_->log.clear();
}

}  // namespace Tavrisk::Support
