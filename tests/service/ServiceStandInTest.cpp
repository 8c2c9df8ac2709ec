#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/ServiceStandIn.h"

using Tavrisk::Support::Answer;
using Tavrisk::Support::BodyMode;
using Tavrisk::Support::Fault;
using Tavrisk::Support::HeaderField;
using Tavrisk::Support::Request;
using Tavrisk::Support::ServiceStandIn;

namespace {

// Upper limit for waits that should end much sooner. RawClient copies count() straight into the
// seconds field of a timeval, so the unit here has to stay whole seconds.
constexpr auto kSafety = std::chrono::seconds(5);

// A plain socket to the stand-in, so that tests see and send exact bytes.
class RawClient {
public:
    // Connects to the loopback address at once and throws on failure, so an existing RawClient has
    // an open connection.
    explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ < 0) {
            throw std::runtime_error("socket");
        }
        // Only a safety net against a server that never answers; no test waits for it to pass.
        timeval tv{static_cast<time_t>(kSafety.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The destructor does not run for an object whose constructor throws, so the descriptor
        // has to be closed here before the throw.
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            throw std::runtime_error("connect");
        }
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Repeats until all bytes are handed over, since send may take just a part. The assertion
    // leaves this function alone on failure; the calling test goes on.
    void Send(std::string_view data) {
        while (!data.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it,
            // SIGPIPE could end the whole test program.
            const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            data.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Up to `n` bytes; fewer when the server closes first.
    std::string Read(std::size_t n) {
        std::string out;
        char block[4096];
        while (out.size() < n) {
            // Never asks for more than is still wanted, so bytes of a following answer stay in the
            // socket for the next read.
            const ssize_t r = ::recv(fd_, block, std::min(sizeof block, n - out.size()), 0);
            if (r <= 0) {
                // A close with unread bytes in the server's buffer arrives as a reset: closed all the same.
                closed_ = r == 0 || errno == ECONNRESET;
                // When the receive timeout strikes, errno is not ECONNRESET, so closed_ stays
                // false and a silent server is not mistaken for one that closed.
                break;
            }
            out.append(block, static_cast<std::size_t>(r));
        }
        return out;
    }

    // Everything until the server closes.
    std::string ReadToEnd() { return Read(std::string::npos); }

    // True when the server has closed the connection (and sent nothing more).
    bool ServerClosed() {
        // Waits for one more byte. A byte that arrives means the server sent something extra, and
        // a timeout means it kept the connection open; both give false.
        const std::string rest = Read(1);
        return rest.empty() && closed_;
    }

    // One answer framed by Content-Length (the helper reads answers whose length is announced).
    std::string ReadAnswer() {
        std::string head;
        // Goes byte by byte because the end of the head is not known in advance, and a larger read
        // could swallow part of the body or of the next answer.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const std::string byte = Read(1);
            if (byte.empty()) {
                return head;
            }
            head += byte;
        }
        // "Content-Length: " is 16 characters long, hence the offset. The search is
        // case-sensitive, stoul stops at the carriage return, and an answer without the field is
        // taken to have no body.
        const auto at = head.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
        return head + Read(length);
    }

private:
    int fd_;
    bool closed_ = false;
};

// Gives each test its own running server, so routes and logged requests do not carry over between
// tests.
class ServiceStandInTest : public ::testing::Test {
protected:
    void SetUp() override { server.Start(); }

    ServiceStandIn server;
};

// The answer to a request that matches no route. Many tests also use it as proof that a connection
// still works and that no stray bytes came before it.
const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

}  // namespace

// ---- Reading requests ----

TEST_F(ServiceStandInTest, LogsRawHeadExactlyAndPartsAsSent) {
    // The odd spacing is deliberate. Blanks between the colon and the value are dropped from the
    // parsed field, but trailing ones are kept, so "Bearer " keeps its space and "spaced value \t"
    // its tab.
    const std::string head =
        "GET /api/Cadro/V2?scanId=7&x=a%20b HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n"
        "Authorization: Bearer \r\n"
        "X-Empty:\r\n"
        "x-MiXeD-case:   spaced value \t\r\n"
        "X-Twice: one\r\n"
        "x-twice: two\r\n"
        "\r\n";
    RawClient client(server.Port());
    client.Send(head);
    EXPECT_EQ(client.ReadAnswer(), kNotFound);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const Request& r = requests[0];
    EXPECT_EQ(r.rawHead, head);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/api/Cadro/V2?scanId=7&x=a%20b");
    EXPECT_EQ(r.path, "/api/Cadro/V2");
    EXPECT_EQ(r.query, "scanId=7&x=a%20b");
    const std::vector<HeaderField> expected = {{"Host", "127.0.0.1"}, {"Authorization", "Bearer "},
                                               {"X-Empty", ""},       {"x-MiXeD-case", "spaced value \t"},
                                               {"X-Twice", "one"},    {"x-twice", "two"}};
    EXPECT_EQ(r.headers, expected);
    // Lookup ignores case, and a header sent without a value gives an empty string, which differs
    // from a header that was not sent.
    EXPECT_EQ(r.Header("X-EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(r.Header("x-mixed-CASE"), std::optional<std::string>("spaced value \t"));
    EXPECT_EQ(r.HeaderValues("X-TWICE"), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(r.HasHeader("Accept"));
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.expectContinue);
}

TEST_F(ServiceStandInTest, ReadsBodiesByLengthAndChunked) {
    struct Case {
        const char* name;
        std::vector<std::string> writes;  // sent one after another, to split the body across reads
        std::string body;
    };
    // In the chunked case the sizes are hexadecimal: 5 covers "hello" and A covers the ten bytes
    // of " world!!!!", 15 in all, while the chunk extension and the trailer stay out of the body.
    // The binary case contains a zero byte, so its strings need explicit lengths: 40 bytes of head
    // and 6 of body make 46.
    const Case cases[] = {
        {"length", {"POST /up HTTP/1.1\r\nContent-Length: 11\r\n\r\nhello", " world"}, "hello world"},
        {"zero length", {"PUT /up HTTP/1.1\r\nContent-Length: 0\r\n\r\n"}, ""},
        {"chunked",
         {"POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhel",
          "lo\r\nA\r\n world!!!!\r\n", "0\r\nX-Trailer: t\r\n\r\n"},
         "hello world!!!!"},
        {"binary with CRLF inside",
         {std::string("POST /up HTTP/1.1\r\nContent-Length: 6\r\n\r\n\r\n\0\r\n\xff", 46)},
         std::string("\r\n\0\r\n\xff", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by all the cases, so the log is emptied to let the count below be
        // exactly one.
        server.ClearRequests();
        RawClient client(server.Port());
        for (const auto& w : c.writes) {
            client.Send(w);
        }
        EXPECT_EQ(client.ReadAnswer(), kNotFound);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, c.body);
    }
}

TEST_F(ServiceStandInTest, ExpectContinueIsRecordedAndAnsweredBeforeTheBody) {
    server.On("POST", "/up", [](const Request& r) { return Answer::Text(200, r.body); });
    RawClient client(server.Port());
    client.Send("POST /up HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    // The interim answer is read before any body byte is sent. A server that waited for the body
    // first would leave this read to time out.
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    EXPECT_EQ(client.Read(interim.size()), interim);
    client.Send("data");
    EXPECT_EQ(client.ReadAnswer(),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 4\r\n\r\ndata");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].expectContinue);
}

TEST_F(ServiceStandInTest, MalformedOrOversizedHeadGets400AndTheConnectionCloses) {
    struct Case {
        const char* name;
        std::string request;
    };
    // The cases reach beyond the head: the bad chunk size follows a well-formed one. In the last
    // case the 65,536 filler bytes alone equal the limit, so the field name and line ends push the
    // head over it.
    const Case cases[] = {
        {"no version", "GET /\r\n\r\n"},
        {"unknown version", "GET / HTTP/2.0\r\n\r\n"},
        {"space in target", "GET /a b HTTP/1.1\r\n\r\n"},
        {"header without colon", "GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n"},
        {"space before colon", "GET / HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n"},
        {"folded header", "GET / HTTP/1.1\r\nX-A: one\r\n two\r\n\r\n"},
        {"bare LF inside", "GET / HTTP/1.1\r\nX-A: one\ntwo\r\n\r\n"},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n"},
        {"conflicting lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"},
        {"length and chunked",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"unknown coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n"},
        {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
        {"head over 64 KiB", "GET / HTTP/1.1\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(server.Port());
        client.Send(c.request);
        // Reading to the end checks two things at once: the exact 400 answer, and that the server
        // closes instead of looking for another request in the remaining bytes.
        EXPECT_EQ(client.ReadToEnd(),
                  "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    // Rejected requests leave no entry in the log, not even those whose request line was valid.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServiceStandInTest, HeadOfExactlyTheLimitIsAccepted) {
    const std::string start = "GET / HTTP/1.1\r\nX-Big: ";
    // The limit counts the whole head, with the request line and the closing blank line. Here
    // start has 23 bytes and the ending 4, so 65,536 - 23 - 4 = 65,509 filler bytes reach it
    // exactly.
    const std::string head = start + std::string(64 * 1024 - start.size() - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(head.size(), 64u * 1024);
    RawClient client(server.Port());
    client.Send(head);
    EXPECT_EQ(client.ReadAnswer(), kNotFound);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rawHead, head);
}

// ---- Routes ----

TEST_F(ServiceStandInTest, RouteSendsStatusHeadersAndBodyVerbatim) {
    Answer answer;
    answer.status = 201;
    answer.reason = "Made Here";
    // Names go out in the case and order given here, and the server adds its computed
    // Content-Length after them.
    answer.headers = {{"phone_mask", "***-12"}, {"X-Empty", ""}, {"content-type", "application/json"}};
    answer.body = "{\"a\":1}";
    server.On("POST", "/api/Me/AccessToken", answer);

    RawClient client(server.Port());
    // The route was registered by path, so the query string does not keep it from matching.
    client.Send("POST /api/Me/AccessToken?ignored=1 HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(
        client.ReadAnswer(),
        "HTTP/1.1 201 Made Here\r\nphone_mask: ***-12\r\nX-Empty: \r\ncontent-type: application/json\r\n"
        "Content-Length: 7\r\n\r\n{\"a\":1}");
    // Routes are per method: the same path with another verb is unknown.
    client.Send("GET /api/Me/AccessToken HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.ReadAnswer(), kNotFound);
}

TEST_F(ServiceStandInTest, AnswerHelpersAndDefaultReason) {
    server.On("GET", "/json", Answer::Json(200, "{}"));
    server.On("GET", "/text", Answer::Text(503, "down"));
    server.On("GET", "/teapot", Answer::Text(418, ""));
    RawClient client(server.Port());
    // Three requests in one write: the server has to separate them and answer in order. 418 has no
    // built-in reason phrase here, so its answer says "Unknown".
    client.Send("GET /json HTTP/1.1\r\n\r\nGET /text HTTP/1.1\r\n\r\nGET /teapot HTTP/1.1\r\n\r\n");
    EXPECT_EQ(
        client.ReadAnswer(),
        "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(client.ReadAnswer(),
              "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
              "Content-Length: 4\r\n\r\ndown");
    EXPECT_EQ(client.ReadAnswer(),
              "HTTP/1.1 418 Unknown\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 0\r\n\r\n");
}

TEST_F(ServiceStandInTest, AnswerQueueIsUsedInTurnAndItsLastAnswerRepeats) {
    server.On("GET", "/api/Me", std::vector<Answer>{Answer::Text(401, "no"), Answer::Text(200, "yes")});
    RawClient client(server.Port());
    std::vector<std::string> statuses;
    for (int i = 0; i < 3; ++i) {
        client.Send("GET /api/Me HTTP/1.1\r\n\r\n");
        // The first 12 characters are "HTTP/1.1 " and the three-digit status.
        statuses.push_back(client.ReadAnswer().substr(0, 12));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"HTTP/1.1 401", "HTTP/1.1 200", "HTTP/1.1 200"}));
}

TEST_F(ServiceStandInTest, TargetRouteWinsOverPathRouteAndRoutesChangeWhileRunning) {
    server.On("GET", "/api/Cadro/V2", Answer::Text(200, "any"));
    // Matches the full target with its query and takes precedence over the path route, although
    // that one was registered first.
    server.OnTarget("GET", "/api/Cadro/V2?scanId=7", Answer::Text(200, "seven"));
    server.On("POST", "/echo", [](const Request& r) { return Answer::Text(200, r.query + ":" + r.body); });
    auto bodyOf = [&](const std::string& request) {
        RawClient client(server.Port());
        client.Send(request);
        const std::string answer = client.ReadAnswer();
        // Skips the four bytes of the blank line that ends the head.
        return answer.substr(answer.find("\r\n\r\n") + 4);
    };
    EXPECT_EQ(bodyOf("GET /api/Cadro/V2?scanId=7 HTTP/1.1\r\n\r\n"), "seven");
    EXPECT_EQ(bodyOf("GET /api/Cadro/V2?scanId=8 HTTP/1.1\r\n\r\n"), "any");
    EXPECT_EQ(bodyOf("POST /echo?q=1 HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"), "q=1:hi");

    server.On("GET", "/api/Cadro/V2", Answer::Text(200, "changed"));
    EXPECT_EQ(bodyOf("GET /api/Cadro/V2 HTTP/1.1\r\n\r\n"), "changed");
    // This removes both kinds of route: the target below had an exact route and a path route to
    // fall back on, and now gets the 404.
    server.ClearRoutes();
    RawClient client(server.Port());
    client.Send("GET /api/Cadro/V2?scanId=7 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.ReadAnswer(), kNotFound);
}

TEST_F(ServiceStandInTest, FailingHandlerAnswers500) {
    // The exception has to be caught in the server and turned into an answer; escaping a server
    // thread, it would end the process.
    server.On("GET", "/boom", [](const Request&) -> Answer { throw std::runtime_error("handler broke"); });
    RawClient client(server.Port());
    client.Send("GET /boom HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.ReadAnswer().substr(0, 34), "HTTP/1.1 500 Internal Server Error");
}

// ---- Body modes ----

TEST_F(ServiceStandInTest, EachBodyModeFramesTheAnswerAndKeepsOrClosesTheConnection) {
    // One body mode: the answer to register, the exact bytes expected on the wire, and whether the
    // server closes afterwards. Closing is expected where the client has no length or chunk marks
    // to find the end by, or where the answer asks for it.
    struct Case {
        const char* name;
        Answer answer;
        std::string bytes;
        bool closes;
    };
    const Case cases[] = {
        {"length", Answer::Text(200, "abc").WithHeader("X-A", "1"),
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nX-A: 1\r\nContent-Length: "
         "3\r\n\r\nabc",
         false},
        {"no length", Answer::Text(200, "abc").WithMode(BodyMode::NoLength),
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n\r\nabc", true},
        {"chunked", Answer::Text(200, "abcde").WithMode(BodyMode::Chunked, 2),
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\nab\r\n2\r\ncd\r\n1\r\ne\r\n0\r\n\r\n",
         false},
        {"chunked empty", Answer::Text(200, "").WithMode(BodyMode::Chunked, 2),
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nTransfer-Encoding: "
         "chunked\r\n\r\n0\r\n\r\n",
         false},
        {"no content", Answer::Empty(204), "HTTP/1.1 204 No Content\r\n\r\n", false},
        {"length zero is not no content", Answer::Text(204, ""),
         "HTTP/1.1 204 No Content\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 0\r\n\r\n",
         false},
        {"no body on a 200 ends by closing", Answer::Empty(200),
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", true},
        {"answer's own length is not doubled", Answer::Text(200, "abc").WithHeader("Content-Length", "3"),
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 3\r\n\r\nabc", false},
        {"answer asks to close", Answer::Text(200, "x").WithHeader("Connection", "close"),
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: "
         "1\r\n"
         "\r\nx",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        // Registering the same method and path again replaces the previous case's answer.
        server.On("GET", "/mode", c.answer);
        RawClient client(server.Port());
        client.Send("GET /mode HTTP/1.1\r\n\r\n");
        EXPECT_EQ(client.Read(c.bytes.size()), c.bytes);
        if (c.closes) {
            EXPECT_TRUE(client.ServerClosed());
        } else {
            // A second request on the same socket shows that the first answer ended exactly where
            // its framing said; leftover bytes would appear in front of the 404. Equal connection
            // numbers in the log confirm that one connection served both.
            client.Send("GET /next HTTP/1.1\r\n\r\n");
            EXPECT_EQ(client.ReadAnswer(), kNotFound);
            const auto requests = server.Requests();
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[0].connection, requests[1].connection);
        }
    }
}

TEST_F(ServiceStandInTest, HeadRequestGetsTheLengthButNoBody) {
    server.On("HEAD", "/file", Answer::Text(200, "abcdef"));
    RawClient client(server.Port());
    // The second request is sent along so that a body wrongly sent for HEAD would show up between
    // the two heads.
    client.Send("HEAD /file HTTP/1.1\r\n\r\nGET /next HTTP/1.1\r\n\r\n");
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 6\r\n\r\n";
    EXPECT_EQ(client.Read(head.size() + kNotFound.size()), head + kNotFound);
}

TEST_F(ServiceStandInTest, SlowAnswerSendsTheBodyInSegments) {
    // Chunked framing makes the segment boundaries visible: each segment goes out as its own chunk.
    server.On("GET", "/slow",
              Answer::Text(200, "abcdefg").WithMode(BodyMode::Chunked).Slow(3, std::chrono::milliseconds(1)));
    // With a plain length the segments of 4 and 3 bytes leave no trace in the stream, so this part
    // checks that the body arrives whole.
    server.On("GET", "/slow-length", Answer::Text(200, "abcdefg").Slow(4, std::chrono::milliseconds(1)));
    RawClient client(server.Port());
    client.Send("GET /slow HTTP/1.1\r\n\r\n");
    const std::string expected =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3\r\nabc\r\n3\r\ndef\r\n1\r\ng\r\n0\r\n\r\n";
    EXPECT_EQ(client.Read(expected.size()), expected);
    client.Send("GET /slow-length HTTP/1.1\r\n\r\n");
    EXPECT_EQ(
        client.ReadAnswer(),
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 7\r\n\r\nabcdefg");
}

// ---- Faults ----

TEST_F(ServiceStandInTest, CloseBeforeAnsweringReadsTheRequestAndSendsNothing) {
    server.On("POST", "/x", Answer::Text(200, "never").WithFault(Fault::CloseBeforeAnswer));
    RawClient client(server.Port());
    client.Send("POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_EQ(client.ReadToEnd(), "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "abc");
}

TEST_F(ServiceStandInTest, DropMidBodyAnnouncesTheLengthSendsPartAndCloses) {
    // The 4 is the number of body bytes sent before the drop: ten are announced, and "0123"
    // arrives.
    server.On("GET", "/pkg", Answer::Text(200, "0123456789").WithFault(Fault::DropMidBody, 4));
    RawClient client(server.Port());
    client.Send("GET /pkg HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.ReadToEnd(),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 10\r\n"
              "Connection: close\r\n\r\n0123");
}

TEST_F(ServiceStandInTest, StalledAnswersHoldUntilReleased) {
    server.On("GET", "/before", Answer::Text(200, "late").WithFault(Fault::StallBeforeHeaders));
    server.On("GET", "/after", Answer::Text(200, "body").WithFault(Fault::StallAfterHeaders));
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 4\r\n\r\n";

    // Each stalled answer gets its own connection, since answers on a single one go out in order
    // and the first would hold back the second.
    RawClient before(server.Port());
    before.Send("GET /before HTTP/1.1\r\n\r\n");
    RawClient after(server.Port());
    after.Send("GET /after HTTP/1.1\r\n\r\n");
    // Makes sure the server has read both requests before anything is released.
    ASSERT_TRUE(server.WaitForRequests(2, kSafety));
    // The head of the second arrives while its body is held.
    EXPECT_EQ(after.Read(head.size()), head);

    server.ReleaseStalled();
    EXPECT_EQ(before.ReadAnswer(), head + "late");
    EXPECT_EQ(after.Read(4), "body");
}

TEST_F(ServiceStandInTest, StopClosesStalledAndIdleConnectionsWithoutHanging) {
    server.On("GET", "/before", Answer::Text(200, "x").WithFault(Fault::StallBeforeHeaders));
    server.On("GET", "/after", Answer::Text(200, "x").WithFault(Fault::StallAfterHeaders));
    // Segments of two bytes with an hour between them: "ab" goes out at once, and the server is
    // still waiting to send "c" when it is stopped.
    server.On("GET", "/slow", Answer::Text(200, "abc").Slow(2, std::chrono::hours(1)));
    RawClient idle(server.Port());
    RawClient before(server.Port());
    before.Send("GET /before HTTP/1.1\r\n\r\n");
    RawClient after(server.Port());
    after.Send("GET /after HTTP/1.1\r\n\r\n");
    RawClient slow(server.Port());
    slow.Send("GET /slow HTTP/1.1\r\n\r\n");
    // A client that sends half a head and nothing more.
    RawClient partial(server.Port());
    partial.Send("GET /par");
    // Waits for three and not five, because the idle client and the one with half a head never
    // complete a request.
    ASSERT_TRUE(server.WaitForRequests(3, kSafety));

    server.Stop();
    EXPECT_FALSE(server.Running());
    EXPECT_EQ(before.ReadToEnd(), "");
    // The stalled body is left out of the comparison; the status line is enough to show that the
    // head had gone out before the stop.
    EXPECT_EQ(after.ReadToEnd().substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(slow.ReadToEnd(),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 3\r\n\r\nab");
    EXPECT_TRUE(idle.ServerClosed());
    EXPECT_TRUE(partial.ServerClosed());
    server.Stop();  // idempotent
}

// ---- Connections and lifecycle ----

TEST_F(ServiceStandInTest, KeepAliveServesRequestsInTurnAndHonoursConnectionClose) {
    server.On("POST", "/a", [](const Request& r) { return Answer::Text(200, "a:" + r.body); });
    RawClient client(server.Port());
    // The second request is already written when the first is read: it must not be lost or merged.
    client.Send(
        "POST /a HTTP/1.1\r\nContent-Length: 1\r\n\r\n1"
        "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n2\r\n0\r\n\r\n");
    // Ends before the blank line, so that the last answer can add its Connection field behind the
    // length, which is 3 for "a:" plus one character.
    const std::string prefix =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 3\r\n";
    EXPECT_EQ(client.ReadAnswer(), prefix + "\r\na:1");
    EXPECT_EQ(client.ReadAnswer(), prefix + "\r\na:2");
    client.Send("POST /a HTTP/1.1\r\nConnection: close\r\nContent-Length: 1\r\n\r\n3");
    EXPECT_EQ(client.ReadToEnd(), prefix + "Connection: close\r\n\r\na:3");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].connection, requests[2].connection);
    RawClient other(server.Port());
    other.Send("GET / HTTP/1.1\r\n\r\n");
    // Waiting for the answer ensures that this request has been logged before back() looks at the
    // log.
    other.ReadAnswer();
    EXPECT_NE(server.Requests().back().connection, requests[0].connection);
}

TEST_F(ServiceStandInTest, Http10ClosesAfterTheAnswer) {
    RawClient client(server.Port());
    client.Send("GET / HTTP/1.0\r\n\r\n");
    // The status line still says HTTP/1.1; what the older version changes is that the server
    // closes without being asked to.
    EXPECT_EQ(client.ReadToEnd(), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST_F(ServiceStandInTest, LogWaitsAndClears) {
    // Nothing has been sent yet, so the wait has to run out and return false instead of blocking.
    EXPECT_FALSE(server.WaitForRequests(1, std::chrono::milliseconds(1)));
    // Sends from another thread so that the wait below can begin before the requests arrive. The
    // port is copied into the lambda, which keeps the thread from touching the server object.
    std::thread sender([port = server.Port()] {
        RawClient client(port);
        client.Send("GET /one HTTP/1.1\r\n\r\nGET /two HTTP/1.1\r\n\r\n");
        // Reads both answers before the socket closes, so the client does not hang up while the
        // server is still writing.
        client.Read(2 * kNotFound.size());
    });
    EXPECT_TRUE(server.WaitForRequests(2, kSafety));
    sender.join();
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/one");
    EXPECT_EQ(requests[1].path, "/two");
    server.ClearRequests();
    EXPECT_TRUE(server.Requests().empty());
}

TEST(ServiceStandInLifecycleTest, StartsOnAnEphemeralLoopbackPortAndRestarts) {
    ServiceStandIn server;
    // Port 0 means not started; the real port is known after Start, once the system has assigned
    // one.
    EXPECT_EQ(server.Port(), 0);
    EXPECT_FALSE(server.Running());
    server.Start();
    EXPECT_TRUE(server.Running());
    EXPECT_NE(server.Port(), 0);
    EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.Port()));
    // A second Start on a running server is a logic error, whereas a second Stop is harmless. An
    // empty answer list is refused on registration, as it would leave no last answer to repeat.
    EXPECT_THROW(server.Start(), std::logic_error);
    EXPECT_THROW(server.On("GET", "/", std::vector<Answer>{}), std::invalid_argument);

    server.On("GET", "/", Answer::Empty(204));
    server.Stop();
    server.Start();
    // The port is asked for again because a restart may be given a different one.
    RawClient client(server.Port());
    client.Send("GET / HTTP/1.1\r\n\r\n");
    // 27 bytes are the 23 of the status line and two line ends; a 204 from Answer::Empty carries
    // no length field.
    EXPECT_EQ(client.Read(27), "HTTP/1.1 204 No Content\r\n\r\n");  // routes survive a restart
}

TEST(ServiceStandInLifecycleTest, DestructorStopsAStalledServer) {
    // Held by pointer so that reset() can run the destructor at a chosen moment, while the client
    // is still connected.
    auto server = std::make_unique<ServiceStandIn>();
    server->Start();
    server->On("GET", "/", Answer::Empty(204).WithFault(Fault::StallBeforeHeaders));
    RawClient client(server->Port());
    client.Send("GET / HTTP/1.1\r\n\r\n");
    // Without this wait the server could be destroyed before it had read the request, and the
    // stalled state would go untested.
    ASSERT_TRUE(server->WaitForRequests(1, kSafety));
    server.reset();
    EXPECT_EQ(client.ReadToEnd(), "");
}
