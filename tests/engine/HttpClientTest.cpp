#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpError.h"
#include "engine/http/detail/HttpTransport.h"
#include "support/ServiceStandIn.h"
#include "tests/support/AsyncTesting.h"

using namespace Engine;
using namespace Engine::Http;
using Tavrisk::Support::Answer;
using Tavrisk::Support::BodyMode;
using Tavrisk::Support::Fault;
using Tavrisk::Support::HeaderField;
using Tavrisk::Support::ServiceStandIn;
using namespace std::chrono_literals;

namespace {

template <typename T>
T Await(const Task<T>& task) {
    if (!Testing::RunUntilComplete(task))
        throw std::runtime_error("the task did not complete in time");
    return task.Result();
}

bool HasHeaderLine(const std::string& rawHead, const std::string& name) {
    std::string lower;
    for (char c : rawHead)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string wanted = "\r\n";
    for (char c : name)
        wanted += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(wanted + ":") != std::string::npos;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dispatcher::BindMainThread();
        server_.Start();
    }
    void TearDown() override {
        server_.Stop();
        // Every transfer of the test has ended (aborted, failed or read to its end).
        EXPECT_TRUE(Testing::RunUntil([] { return Http::Detail::ActiveTransferCount() == 0; }));
        Dispatcher::ClearMain();
    }

    std::string Url(const std::string& target) const { return server_.BaseUrl() + target; }

    static HttpSettings Quick() {
        HttpSettings settings;
        settings.connectTimeout = 2s;
        settings.responseHeadersTimeout = 5s;
        settings.lowSpeedTime = 5s;
        return settings;
    }

    Task<std::shared_ptr<HttpResponse>> SendAsync(HttpRequest request, CancellationToken token = {},
                                                  HttpSettings settings = Quick()) {
        return HttpClient(settings).SendAsync(std::move(request), token);
    }
    std::shared_ptr<HttpResponse> Send(HttpRequest request, HttpSettings settings = Quick()) {
        return Await(SendAsync(std::move(request), {}, settings));
    }

    // The HttpError the task failed with; its message must not give away the address.
    template <typename T>
    std::optional<HttpError> FailureOf(const Task<T>& task) {
        try {
            Await(task);
        } catch (const HttpError& e) {
            EXPECT_EQ(std::string(e.what()).find(std::to_string(server_.Port())), std::string::npos)
                << e.what();
            EXPECT_EQ(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
            return e;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "failed with another error: " << e.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "the task succeeded";
        return std::nullopt;
    }
    template <typename T>
    void ExpectKind(const Task<T>& task, HttpErrorKind kind) {
        auto error = FailureOf(task);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), kind) << error->what();
    }

    ServiceStandIn server_;
};

// ---- Answers ----

TEST_F(HttpClientTest, GivesStatusHeadersInOrderAndBody) {
    server_.On("GET", "/scan",
               Answer::Json(201, R"({"id":7})")
                   .WithHeader("X-Trace", "a")
                   .WithHeader("phone_mask", "***12")
                   .WithHeader("X-Trace", "b")
                   .WithHeader("Last-Modified", "Tue, 01 Jul 2025 10:00:00 GMT"));

    auto response = Send({"GET", Url("/scan?x=1")});

    EXPECT_EQ(response->StatusCode(), 201);
    EXPECT_EQ(response->ReasonPhrase(), "Created");
    const std::vector<HttpHeader> expectedHeaders = {
        {"X-Trace", "a"}, {"phone_mask", "***12"}, {"X-Trace", "b"}};
    EXPECT_EQ(response->Headers(), expectedHeaders);
    const std::vector<HttpHeader> expectedContent = {{"Content-Type", "application/json; charset=utf-8"},
                                                     {"Last-Modified", "Tue, 01 Jul 2025 10:00:00 GMT"},
                                                     {"Content-Length", "8"}};
    EXPECT_EQ(response->ContentHeaders(), expectedContent);
    EXPECT_EQ(response->HeaderValues("x-trace"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(response->HasContent());
    EXPECT_EQ(response->ContentLength(), std::optional<std::uint64_t>(8));
    EXPECT_EQ(response->ContentType(), "application/json; charset=utf-8");
    EXPECT_EQ(Await(response->ReadAsStringAsync()), R"({"id":7})");
    // The body has ended: further reads give 0.
    char byte = 0;
    EXPECT_EQ(Await(response->ReadAsync(&byte, 1)), 0u);

    ASSERT_EQ(server_.Requests().size(), 1u);
    const auto request = server_.Requests()[0];
    EXPECT_EQ(request.rawHead.substr(0, request.rawHead.find("\r\n")), "GET /scan?x=1 HTTP/1.1");
    for (const char* absent : {"Accept", "Expect", "User-Agent", "Content-Type", "Content-Length"})
        EXPECT_FALSE(HasHeaderLine(request.rawHead, absent)) << absent << " in\n" << request.rawHead;
}

TEST_F(HttpClientTest, TellsNoContentFromEmptyContent) {
    struct Case {
        const char* name;
        Answer answer;
        bool hasContent;
        std::optional<std::uint64_t> length;
    };
    const Case cases[] = {
        {"204 without content headers", Answer::Empty(204), false, std::nullopt},
        {"200 without anything", Answer::Empty(200), false, std::nullopt},
        {"empty text", Answer::Text(401, ""), true, 0},
        {"chunked", Answer::Text(200, "abc").WithMode(BodyMode::Chunked), true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.On("GET", "/c", c.answer);
        auto response = Send({"GET", Url("/c")});
        EXPECT_EQ(response->HasContent(), c.hasContent);
        EXPECT_EQ(response->ContentLength(), c.length);
        EXPECT_EQ(Await(response->ReadAsStringAsync()), c.answer.status == 200 && c.hasContent ? "abc" : "");
    }
}

TEST_F(HttpClientTest, StreamsABodyThatArrivesBitByBit) {
    const std::string body = "The quick brown fox jumps over the lazy dog, again and again and again.";
    struct Case {
        const char* name;
        Answer answer;
        bool announced;
    };
    const Case cases[] = {
        {"chunked, slow", Answer::Text(200, body).WithMode(BodyMode::Chunked, 7).Slow(5, 10ms), false},
        {"with length, slow", Answer::Text(200, body).Slow(4, 10ms), true},
        {"until close", Answer::Text(200, body).WithMode(BodyMode::NoLength), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.On("GET", "/stream", c.answer);
        auto response = Send({"GET", Url("/stream")});
        EXPECT_EQ(response->ContentLength().has_value(), c.announced);
        std::string got;
        char chunk[5];
        int reads = 0;
        for (std::size_t n; (n = Await(response->ReadAsync(chunk, sizeof chunk))) > 0; ++reads)
            got.append(chunk, n);
        EXPECT_EQ(got, body);
        EXPECT_GE(reads, static_cast<int>(body.size() / sizeof chunk));
    }
}

TEST_F(HttpClientTest, ReadsABodyLargerThanItsBufferIntact) {
    std::string body(24 << 20, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 2654435761u) >> 13);
    server_.On("GET", "/big", Answer::Text(200, body).WithMode(BodyMode::Chunked, 100000));

    auto response = Send({"GET", Url("/big")});
    const auto bytes = Await(response->ReadAsBytesAsync());

    ASSERT_EQ(bytes.size(), body.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), body.begin(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

std::string Patterned(std::size_t n) {
    std::string body(n, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 2654435761u) >> 13);
    return body;
}

TEST_F(HttpClientTest, LendsPiecesOfTheAskedSizeWhereverTheBufferWraps) {
    // Odd sizes and a small read now and then move the pieces across every place in the transport's buffer.
    const std::string body = Patterned(5 << 20);
    server_.On("GET", "/big", Answer::Text(200, body).WithMode(BodyMode::Chunked, 100'003));
    const std::size_t asks[] = {81'920, 1, 70'001, 1 << 20, 262'143};

    auto response = Send({"GET", Url("/big")});
    std::string got;
    for (int turn = 0; got.size() < body.size(); ++turn) {
        if (turn % 7 == 3) {
            char some[777];
            got.append(some, Await(response->ReadAsync(some, sizeof some)));
            continue;
        }
        const std::size_t ask = asks[turn % std::size(asks)];
        const auto piece = Await(response->LendAsync(ask));
        const std::size_t whole = std::min(ask, HttpResponse::kMaxLendSize);
        ASSERT_EQ(piece.size(), std::min(whole, body.size() - got.size())) << "at " << got.size();
        got.append(piece.data(), piece.size());
    }
    EXPECT_TRUE(got == body) << "the lent bytes differ from the body";
    EXPECT_TRUE(Await(response->LendAsync(81'920)).empty());
    EXPECT_TRUE(Await(response->LendAsync(81'920)).empty());
}

TEST_F(HttpClientTest, AHeldLoanKeepsItsBytesWhileItsTransferPausesAndOthersGoOn) {
    // The borrower holds its piece while the transport fills the rest of the buffer and pauses the transfer;
    // other transfers go on meanwhile, and the paused one resumes intact.
    const std::string body = Patterned(8 << 20);
    const std::string other = Patterned(3 << 20);
    server_.On("GET", "/held", Answer::Text(200, body));
    server_.On("GET", "/other", Answer::Text(200, other));

    auto held = Send({"GET", Url("/held")});
    const auto loan = Await(held->LendAsync(HttpResponse::kMaxLendSize));
    ASSERT_EQ(loan.size(), HttpResponse::kMaxLendSize);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Await(Send({"GET", Url("/other")})->ReadAsStringAsync()), other);
    EXPECT_TRUE(std::equal(loan.begin(), loan.end(), body.begin())) << "the loan was written over";

    std::string got(loan.data(), loan.size());
    for (std::span<const char> piece; !(piece = Await(held->LendAsync(100'000))).empty();)
        got.append(piece.data(), piece.size());
    EXPECT_TRUE(got == body) << "the paused transfer did not resume intact";
}

TEST_F(HttpClientTest, ALoanIsWholeOrTheBodysFailure) {
    // A loan whose bytes have come is made at once, though much less than the transport would gather for a
    // waiting borrower follows (the stall); bytes short of a whole piece before a failure are not lent.
    struct Case {
        const char* name;
        Answer answer;
        std::size_t last;  // the size of the second piece; 0: the second loan fails
    };
    const std::string body = Patterned(300'000);
    const Case cases[] = {
        {"ended", Answer::Text(200, body.substr(0, 100'000)), 18'080},
        {"dropped", Answer::Text(200, body).WithFault(Fault::DropMidBody, 100'000), 0},
        {"stalled", Answer::Text(200, body).WithFault(Fault::StallMidBody, 100'000), 0},
    };
    HttpSettings patient = Quick();
    patient.lowSpeedTime = 600s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.On("GET", "/c", c.answer);
        CancellationTokenSource source;
        auto response = Send({"GET", Url("/c")}, patient);
        const auto first = Await(response->LendAsync(81'920, source.Token()));
        ASSERT_EQ(first.size(), 81'920u);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), body.begin()));
        auto second = response->LendAsync(81'920, source.Token());
        if (c.last > 0) {
            EXPECT_EQ(Await(second).size(), c.last);
            EXPECT_TRUE(Await(response->LendAsync(81'920)).empty());
        } else if (c.answer.fault == Fault::DropMidBody) {
            ExpectKind(second, HttpErrorKind::TransferBroken);
        } else {
            EXPECT_FALSE(Testing::RunUntil([&] { return second.IsCompleted(); }, Testing::DrainAndYield, 20));
            source.Cancel();
            ASSERT_TRUE(Testing::RunUntilComplete(second));
            EXPECT_THROW(second.Result(), OperationCanceledException);
            server_.ReleaseStalled();
        }
    }
}

TEST_F(HttpClientTest, ReleasingAnUnreadResponseAbortsItsTransfer) {
    // The body never comes: only the abort can end this transfer (its time-outs are long).
    server_.On("GET", "/held", Answer::Text(200, "late").WithFault(Fault::StallAfterHeaders));
    HttpSettings patient = Quick();
    patient.lowSpeedTime = 600s;

    auto response = Send({"GET", Url("/held")}, patient);
    EXPECT_EQ(response->StatusCode(), 200);
    EXPECT_EQ(Http::Detail::ActiveTransferCount(), 1u);
    response.reset();

    EXPECT_TRUE(Testing::RunUntil([] { return Http::Detail::ActiveTransferCount() == 0; }));
}

TEST_F(HttpClientTest, EnsureSuccessStatusCodeRaisesTheStatus) {
    server_.On("GET", "/missing", Answer::Text(404, "no"));
    server_.On("GET", "/probe", Answer::Empty(204));

    auto missing = Send({"GET", Url("/missing")});
    try {
        missing->EnsureSuccessStatusCode();
        ADD_FAILURE() << "404 passed";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::UnsuccessfulStatus);
        EXPECT_EQ(e.status(), 404);
    }
    EXPECT_NO_THROW(Send({"GET", Url("/probe")})->EnsureSuccessStatusCode());
}

TEST_F(HttpClientTest, AReasonPhraseReachesFailureTextsPrintableAndShort) {
    Answer hostile = Answer::Text(503, "down");
    hostile.reason = "Busy \x1b]0;owned\x07\x1b[2J" + std::string(5000, 'r');
    server_.On("GET", "/hostile", hostile);

    auto response = Send({"GET", Url("/hostile")});
    EXPECT_EQ(response->ReasonPhrase(), "Busy ]0;owned[2J" + std::string(64, 'r'));
    try {
        response->EnsureSuccessStatusCode();
        ADD_FAILURE() << "503 passed";
    } catch (const HttpError& e) {
        const std::string text = e.what();
        EXPECT_EQ(e.status(), 503);
        EXPECT_LT(text.size(), 200u);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            << text;
    }
}

TEST_F(HttpClientTest, BytesLeftOnAConnectionNeverAnswerTheNextRequest) {
    // A server that writes a second, stray answer after each of these: the next request must get its own.
    const std::string strays[] = {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray", "not HTTP at all\r\n"};
    const Answer firsts[] = {Answer::Empty(204), Answer::Empty(304), Answer::Text(200, "first")};
    server_.On("GET", "/next", Answer::Text(200, "mine"));
    for (const auto& stray : strays) {
        for (const auto& first : firsts) {
            SCOPED_TRACE(std::to_string(first.status) + " then " + stray);
            server_.ClearRequests();
            server_.On("GET", "/first", Answer(first).ThenStray(stray, 50ms));
            auto answer = Send({"GET", Url("/first")});
            EXPECT_EQ(answer->StatusCode(), first.status);
            Await(answer->ReadAsStringAsync());

            auto next = Send({"GET", Url("/next")});
            EXPECT_EQ(next->StatusCode(), 200);
            EXPECT_EQ(Await(next->ReadAsStringAsync()), "mine");
            const auto requests = server_.Requests();
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_NE(requests[0].connection, requests[1].connection);
        }
    }
}

// ---- Requests ----

TEST_F(HttpClientTest, SendsHeadersInOrderWithEmptyValuesKept) {
    server_.On("POST", "/api/Me/SSO", Answer::Empty(204));
    HttpRequest request{"POST", Url("/api/Me/SSO")};
    request.AddHeader("Swagger-Origin", "")
        .AddHeader("Authorization", "Bearer ")
        .AddHeader("X-Order", "last");

    Send(request);

    ASSERT_EQ(server_.Requests().size(), 1u);
    const auto got = server_.Requests()[0];
    EXPECT_NE(got.rawHead.find("\r\nSwagger-Origin:\r\n"), std::string::npos) << got.rawHead;
    EXPECT_EQ(got.Header("Swagger-Origin"), "");
    EXPECT_EQ(got.Header("Authorization"), "Bearer ");
    const auto first = got.rawHead.find("Swagger-Origin");
    const auto second = got.rawHead.find("Authorization");
    const auto third = got.rawHead.find("X-Order");
    EXPECT_TRUE(first < second && second < third) << got.rawHead;
}

TEST_F(HttpClientTest, SendsBodiesWithExactlyTheirContentTypeAndNoExpectOrAccept) {
    struct Case {
        const char* name;
        std::string method;
        HttpBody body;
        std::optional<std::string> contentType;  // as it must arrive
        std::string bytes;
    };
    const std::string big(2 << 20, 'x');
    const std::vector<Case> cases = {
        {"JSON patch", "POST", BytesBody{R"({"a":1})", "application/json-patch+json"},
         "application/json-patch+json", R"({"a":1})"},
        {"empty text with charset", "PUT", BytesBody{"", "application/json; charset=utf-8"},
         "application/json; charset=utf-8", ""},
        {"large body", "POST", BytesBody{big, "application/octet-stream"}, "application/octet-stream", big},
        {"POST without a body", "POST", NoBody{}, std::nullopt, ""},
        {"bytes without a type", "PUT", BytesBody{"raw", std::nullopt}, std::nullopt, "raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.ClearRequests();
        server_.On(c.method, "/body", Answer::Empty(204));
        HttpRequest request{c.method, Url("/body")};
        request.body = c.body;

        Send(request);

        ASSERT_EQ(server_.Requests().size(), 1u);
        const auto got = server_.Requests()[0];
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.HeaderValues("Content-Type"),
                  c.contentType ? std::vector<std::string>{*c.contentType} : std::vector<std::string>{});
        EXPECT_EQ(got.Header("Content-Length"), std::to_string(c.bytes.size()));
        EXPECT_FALSE(got.expectContinue);
        EXPECT_FALSE(HasHeaderLine(got.rawHead, "Expect")) << got.rawHead;
        EXPECT_FALSE(HasHeaderLine(got.rawHead, "Accept")) << got.rawHead;
        EXPECT_TRUE(got.body == c.bytes);
    }
}

TEST_F(HttpClientTest, SendsAnAcceptHeaderOnlyWhenTheRequestNamesOne) {
    server_.On("GET", "/a", Answer::Text(200, "true"));
    HttpRequest request{"GET", Url("/a")};
    request.AddHeader("Accept", "text/plain");

    Send(request);

    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].HeaderValues("Accept"), std::vector<std::string>{"text/plain"});
}

TEST_F(HttpClientTest, SendsAMultipartFormWithTheCallersBoundary) {
    server_.On("POST", "/upload", Answer::Empty(204));
    const std::string boundary = "3f2b8c1e-9d4a-4e57-a1b0-6c7d8e9f0a1b";
    HttpRequest request{"POST", Url("/upload")};
    request.SetMultipart(
        {boundary,
         {{"file", "scan \"7\".vxl", "application/octet-stream", std::string("\x00\x01\xff", 3)},
          {"note", std::nullopt, std::nullopt, "hello"}}});

    Send(request);

    ASSERT_EQ(server_.Requests().size(), 1u);
    const auto got = server_.Requests()[0];
    EXPECT_EQ(got.HeaderValues("Content-Type"),
              std::vector<std::string>{"multipart/form-data; boundary=" + boundary});
    const std::string expected =
        "--" + boundary +
        "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"scan %227%22.vxl\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        std::string("\x00\x01\xff", 3) + "\r\n--" + boundary +
        "\r\n"
        "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
        "hello\r\n--" +
        boundary + "--\r\n";
    EXPECT_TRUE(got.body == expected) << got.body;
}

TEST_F(HttpClientTest, RefusesUnsafeHeadersBeforeSending) {
    struct Case {
        const char* name;
        HttpRequest request;
    };
    auto with = [&](std::string name, std::string value) {
        HttpRequest r{"GET", Url("/x")};
        r.AddHeader(std::move(name), std::move(value));
        return r;
    };
    HttpRequest badBoundary{"POST", Url("/x")};
    badBoundary.SetMultipart({"bad\r\nboundary", {}});
    HttpRequest badType{"POST", Url("/x")};
    badType.SetBytes("{}", "application/json\r\nX-Injected: 1");
    const std::vector<Case> cases = {
        {"CR LF in a value", with("X-A", "a\r\nX-Injected: b")},
        {"LF in a value", with("X-A", "a\nb")},
        {"NUL in a value", with("X-A", std::string("a\0b", 3))},
        {"space in a name", with("X A", "v")},
        {"colon in a name", with("X:A", "v")},
        {"empty name", with("", "v")},
        {"multipart boundary", badBoundary},
        {"content type", badType},
        // The transport owns the framing.
        {"a caller's Content-Length", with("Content-Length", "0")},
        {"a caller's Transfer-Encoding", with("transfer-encoding", "chunked")},
        {"a caller's Host", with("HOST", "elsewhere.test")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = SendAsync(c.request);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_THROW(task.Result(), std::invalid_argument);
    }
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpClientTest, RefusesAddressesThatAreNotAbsoluteHttpOrHttps) {
    const std::string port = std::to_string(server_.Port());
    const std::vector<std::string> urls = {
        "file:///etc/hosts",        "ftp://127.0.0.1:" + port + "/x",   "/api/Me", "", "http://",
        "127.0.0.1:" + port + "/x", "http://127.0.0.1:" + port + "/a b"};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        ExpectKind(SendAsync({"GET", url}), HttpErrorKind::InvalidAddress);
    }
    EXPECT_TRUE(server_.Requests().empty());
}

// ---- Redirects ----

TEST_F(HttpClientTest, FollowsRedirectsAsTheStatusSays) {
    struct Case {
        int status;
        std::string method;
        std::string thenMethod;
        bool keepsBody;
    };
    // Only a POST (or, for 303, anything but HEAD) turns into a GET without its body.
    const Case cases[] = {
        {302, "GET", "GET", true},   {301, "POST", "GET", false}, {303, "PUT", "GET", false},
        {307, "POST", "POST", true}, {308, "PUT", "PUT", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server_.ClearRequests();
        server_.On(c.method, "/old", Answer::Empty(c.status).WithHeader("Location", "/new?from=old"));
        server_.On(c.thenMethod, "/new", Answer::Text(200, "moved"));
        HttpRequest request{c.method, Url("/old")};
        request.AddHeader("Authorization", "Bearer secret").AddHeader("X-Keep", "1");
        request.SetBytes("{}", "application/json");

        auto response = Send(request);

        EXPECT_EQ(response->StatusCode(), 200);
        EXPECT_EQ(Await(response->ReadAsStringAsync()), "moved");
        const auto requests = server_.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].method, c.thenMethod);
        EXPECT_EQ(requests[1].target, "/new?from=old");
        EXPECT_EQ(requests[1].body, c.keepsBody ? "{}" : "");
        EXPECT_EQ(requests[1].HasHeader("Content-Type"), c.keepsBody);
        EXPECT_FALSE(requests[1].HasHeader("Authorization"));
        EXPECT_EQ(requests[1].Header("X-Keep"), "1");
    }
}

TEST_F(HttpClientTest, RefusesRedirectsToOtherSchemesAndEndlessRedirects) {
    server_.On("GET", "/ftp", Answer::Empty(302).WithHeader("Location", "ftp://127.0.0.1/x"));
    server_.On("GET", "/loop", Answer::Empty(307).WithHeader("Location", "/loop"));

    ExpectKind(SendAsync({"GET", Url("/ftp")}), HttpErrorKind::InvalidAddress);
    server_.ClearRequests();
    ExpectKind(SendAsync({"GET", Url("/loop")}), HttpErrorKind::InvalidAddress);
    EXPECT_EQ(server_.Requests().size(), 51u) << "the first request and 50 redirects";
}

TEST(HttpRedirectTest, JudgesTheTarget) {
    struct Case {
        const char* from;
        const char* location;
        const char* to;  // nullptr: refused
    };
    const Case cases[] = {
        {"http://a.test/dir/x", "../y?q=1", "http://a.test/y?q=1"},
        {"http://a.test/x", "https://a.test/y", "https://a.test/y"},
        {"https://a.test/x", "https://b.test/y", "https://b.test/y"},
        {"https://a.test/x", "//b.test/y", "https://b.test/y"},
        {"https://a.test/x", "/y", "https://a.test/y"},
        {"https://a.test/x", "http://a.test/y", nullptr},
        {"https://a.test/x", "HTTP://a.test/y", nullptr},
        {"http://a.test/x", "file:///etc/passwd", nullptr},
        {"http://a.test/x", "", nullptr},
        // Credentials that the server chose are never sent.
        {"http://a.test/x", "http://user:secret@b.test/y", nullptr},
        {"https://a.test/x", "https://user@a.test/y", nullptr},
        {"https://a.test/x", "//user:secret@b.test/y", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.location);
        if (c.to != nullptr) {
            EXPECT_EQ(Http::Detail::ResolveRedirect(c.from, c.location), c.to);
            continue;
        }
        try {
            Http::Detail::ResolveRedirect(c.from, c.location);
            ADD_FAILURE() << "accepted";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), HttpErrorKind::InvalidAddress);
        }
    }
}

// ---- Failures ----

TEST_F(HttpClientTest, CancellingBeforeTheHeadersFailsWithCancellation) {
    server_.On("GET", "/stalled", Answer::Text(200, "never").WithFault(Fault::StallBeforeHeaders));
    CancellationTokenSource source;

    auto task = SendAsync({"GET", Url("/stalled")}, source.Token());
    ASSERT_TRUE(server_.WaitForRequests(1, 5s));
    EXPECT_FALSE(task.IsCompleted());
    source.Cancel();

    ASSERT_TRUE(Testing::RunUntilComplete(task));
    try {
        task.Result();
        ADD_FAILURE() << "the send succeeded";
    } catch (const std::exception& e) {
        EXPECT_NE(dynamic_cast<const OperationCanceledException*>(&e), nullptr) << e.what();
        EXPECT_TRUE(IsCancellation(e));
    }

    // A token cancelled already: nothing is sent at all.
    server_.ClearRequests();
    auto early = SendAsync({"GET", Url("/stalled")}, source.Token());
    ASSERT_TRUE(early.IsCompleted());
    EXPECT_THROW(early.Result(), OperationCanceledException);
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpClientTest, CancellingAfterTheHeadersLeavesTheBodyAlone) {
    server_.On("GET", "/slow", Answer::Text(200, "0123456789").Slow(5, 20ms));
    CancellationTokenSource source;

    auto response = Await(SendAsync({"GET", Url("/slow")}, source.Token()));
    source.Cancel();

    EXPECT_EQ(Await(response->ReadAsStringAsync()), "0123456789");
}

TEST_F(HttpClientTest, ReportsEachKindOfMissingAnswer) {
    server_.On("GET", "/close", Answer::Text(200, "x").WithFault(Fault::CloseBeforeAnswer));
    server_.On("GET", "/hang", Answer::Text(200, "x").WithFault(Fault::StallBeforeHeaders));
    HttpSettings impatient = Quick();
    impatient.responseHeadersTimeout = 200ms;

    ExpectKind(SendAsync({"GET", Url("/close")}), HttpErrorKind::TransferBroken);
    ExpectKind(SendAsync({"GET", Url("/hang")}, {}, impatient), HttpErrorKind::Timeout);

    ServiceStandIn gone;
    gone.Start();
    const std::string closedPort = gone.BaseUrl();
    gone.Stop();
    ExpectKind(SendAsync({"GET", closedPort + "/x"}), HttpErrorKind::Connection);
}

TEST_F(HttpClientTest, BodyFailuresSurfaceFromTheRead) {
    struct Case {
        const char* name;
        Answer answer;
        HttpErrorKind kind;
    };
    const std::string body(1000, 'b');
    const Case cases[] = {
        {"dropped, with length", Answer::Text(200, body).WithFault(Fault::DropMidBody, 100),
         HttpErrorKind::TransferBroken},
        {"dropped, chunked",
         Answer::Text(200, body).WithMode(BodyMode::Chunked, 50).WithFault(Fault::DropMidBody, 100),
         HttpErrorKind::TransferBroken},
        {"stalled after the headers", Answer::Text(200, body).WithFault(Fault::StallAfterHeaders),
         HttpErrorKind::Timeout},
    };
    HttpSettings settings = Quick();
    settings.lowSpeedTime = 1s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.On("GET", "/b", c.answer);
        auto response = Send({"GET", Url("/b")}, settings);
        EXPECT_EQ(response->StatusCode(), 200);
        ExpectKind(response->ReadAsStringAsync(), c.kind);
    }
}

// ---- Hostile answers ----

TEST_F(HttpClientTest, ALateAnswerWaitsForTheHeaderTimeOutNotTheLowSpeedTime) {
    server_.On("GET", "/late", Answer::Text(200, "late").After(1200ms));
    HttpSettings settings = Quick();
    settings.responseHeadersTimeout = 3s;
    settings.lowSpeedTime = 1s;

    auto response = Send({"GET", Url("/late")}, settings);
    EXPECT_EQ(Await(response->ReadAsStringAsync()), "late");

    // And the header time-out alone ends a wait that the low-speed time would not.
    server_.On("GET", "/hang", Answer::Text(200, "x").WithFault(Fault::StallBeforeHeaders));
    settings.responseHeadersTimeout = 1s;
    settings.lowSpeedTime = 600s;
    const auto start = std::chrono::steady_clock::now();
    ExpectKind(SendAsync({"GET", Url("/hang")}, {}, settings), HttpErrorKind::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    server_.ReleaseStalled();
}

TEST_F(HttpClientTest, AnAnswerThatCameInTimeIsTakenAfterTheTransportWasHeldUp) {
    // The answer lands while the transport's thread cannot run (a stopped or starved process) and the
    // thread wakes past the header deadline: what arrived is read before the deadline is judged.
    server_.On("GET", "/held", Answer::Text(200, "in time").After(100ms));
    HttpSettings settings = Quick();
    settings.responseHeadersTimeout = 400ms;
    auto task = SendAsync({"GET", Url("/held")}, {}, settings);
    ASSERT_TRUE(server_.WaitForRequests(1, 5s));
    const auto until = std::chrono::steady_clock::now() + 800ms;
    Http::Detail::HoldTransportForTesting([until] { std::this_thread::sleep_until(until); });

    auto response = Await(task);
    EXPECT_EQ(Await(response->ReadAsStringAsync()), "in time");
}

TEST_F(HttpClientTest, AStalledBodyFailsOneWindowAfterItsLastByte) {
    // Plenty of bytes at once, then nothing: the window that slides fails the stall at its own length after
    // the last byte, not at the end of a later fixed span.
    server_.On("GET", "/stall",
               Answer::Text(200, std::string(300'000, 's')).WithFault(Fault::StallMidBody, 200'000));
    HttpSettings settings = Quick();
    settings.lowSpeedTime = 2s;

    auto response = Send({"GET", Url("/stall")}, settings);
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    auto lastByte = std::chrono::steady_clock::now();
    std::optional<HttpError> failure;
    while (!failure) {
        auto read = response->ReadAsync(buffer.data(), buffer.size());
        ASSERT_TRUE(Testing::RunUntilComplete(read));
        try {
            const std::size_t got = read.Result();
            ASSERT_GT(got, 0u) << "the body ended";
            total += got;
            lastByte = std::chrono::steady_clock::now();
        } catch (const HttpError& e) {
            failure = e;
        }
    }
    const auto stalled = std::chrono::steady_clock::now() - lastByte;
    server_.ReleaseStalled();
    EXPECT_EQ(total, 200'000u);
    EXPECT_EQ(failure->kind(), HttpErrorKind::Timeout) << failure->what();
    EXPECT_GE(stalled, 2s - 100ms);  // the last read completes a moment after its bytes came
    EXPECT_LT(stalled, 3s);
}

TEST_F(HttpClientTest, ADripFailsAtTheDefaultLowSpeedLimit) {
    // 20 bytes a second: far below the default limit of 1 KiB/s.
    server_.On("GET", "/drip", Answer::Text(200, std::string(40, 'd')).Slow(20, 100ms));
    HttpSettings settings;  // the default limit
    settings.lowSpeedTime = 1s;

    auto response = Send({"GET", Url("/drip")}, settings);
    ExpectKind(response->ReadAsStringAsync(), HttpErrorKind::Timeout);
}

TEST_F(HttpClientTest, AReplyThatIsNotHttpIsABrokenTransfer) {
    const std::string replies[] = {
        "FOO/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi", "just some text, as HTTP/0.9 would answer\r\n",
        "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n",  "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 99 OK\r\nContent-Length: 0\r\n\r\n",   std::string("\x00\x01\xff\xfe\x80junk\r\n\r\n", 13),
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply);
        server_.On("GET", "/odd", Answer::Raw(reply));
        const auto error = FailureOf(SendAsync({"GET", Url("/odd")}));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), HttpErrorKind::TransferBroken) << error->what();
        EXPECT_NE(std::string(error->what()).find("not HTTP"), std::string::npos) << error->what();
    }
}

TEST_F(HttpClientTest, AHeaderTooLargeIsABrokenTransfer) {
    server_.On("GET", "/big-head",
               Answer::Raw("HTTP/1.1 200 OK\r\nX-Big: " + std::string(200'000, 'h') +
                           "\r\nContent-Length: 0\r\n\r\n"));
    const auto error = FailureOf(SendAsync({"GET", Url("/big-head")}));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), HttpErrorKind::TransferBroken) << error->what();
    EXPECT_NE(std::string(error->what()).find("header is too large"), std::string::npos) << error->what();
}

TEST_F(HttpClientTest, FramingHeadersFollowTheRulesOfHttp11) {
    // A length beside chunked is ignored.
    const std::string body(5000, 'c');
    server_.On("GET", "/both",
               Answer::Text(200, body).WithMode(BodyMode::Chunked, 1000).WithHeader("Content-Length", "100"));
    auto both = Send({"GET", Url("/both")});
    EXPECT_EQ(both->ContentLength(), std::nullopt);
    EXPECT_EQ(Await(both->ReadAsStringAsync()), body);

    // Two equal lengths are one length; two different ones are an error.
    server_.On("GET", "/same",
               Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n"
                           "Connection: close\r\n\r\nhello"));
    auto same = Send({"GET", Url("/same")});
    EXPECT_EQ(same->ContentLength(), std::optional<std::uint64_t>(5));
    EXPECT_EQ(Await(same->ReadAsStringAsync()), "hello");
    for (const char* lengths : {"Content-Length: 5\r\nContent-Length: 6\r\n", "Content-Length: 5, 6\r\n"}) {
        SCOPED_TRACE(lengths);
        server_.On(
            "GET", "/two",
            Answer::Raw(std::string("HTTP/1.1 200 OK\r\n") + lengths + "Connection: close\r\n\r\nhello!"));
        ExpectKind(SendAsync({"GET", Url("/two")}), HttpErrorKind::TransferBroken);
    }
}

TEST_F(HttpClientTest, BodiesReadWholeStopAtTheCapButStreamsDoNot) {
    HttpSettings capped = Quick();
    capped.maxBodyBytes = 1000;
    const std::string body(3000, 'z');
    struct Case {
        const char* name;
        Answer answer;
    };
    const Case cases[] = {
        {"announced", Answer::Text(200, body)},
        {"until close", Answer::Text(200, body).WithMode(BodyMode::NoLength)},
        {"chunked", Answer::Text(200, body).WithMode(BodyMode::Chunked, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.On("GET", "/big", c.answer);
        auto response = Send({"GET", Url("/big")}, capped);
        ExpectKind(response->ReadAsStringAsync(), HttpErrorKind::BodyTooLarge);
        auto again = Send({"GET", Url("/big")}, capped);
        ExpectKind(again->ReadAsBytesAsync(), HttpErrorKind::BodyTooLarge);
        // Read piece by piece, the same body passes.
        auto stream = Send({"GET", Url("/big")}, capped);
        std::size_t total = 0;
        char chunk[512];
        for (std::size_t n; (n = Await(stream->ReadAsync(chunk, sizeof chunk))) > 0;)
            total += n;
        EXPECT_EQ(total, body.size());
    }
    server_.On("GET", "/fits", Answer::Text(200, std::string(1000, 'f')));
    EXPECT_EQ(Await(Send({"GET", Url("/fits")}, capped)->ReadAsStringAsync()).size(), 1000u);
}

TEST_F(HttpClientTest, CancellingAReadEndsItAtOnce) {
    server_.On("GET", "/stall",
               Answer::Text(200, std::string(1000, 's')).WithFault(Fault::StallMidBody, 100));
    HttpSettings patient = Quick();
    patient.lowSpeedTime = 600s;
    CancellationTokenSource source;

    auto response = Send({"GET", Url("/stall")}, patient);
    char chunk[1000];
    std::size_t got = 0;
    while (got < 100)
        got += Await(response->ReadAsync(chunk + got, sizeof chunk - got, source.Token()));
    EXPECT_EQ(got, 100u);
    auto pending = response->ReadAsync(chunk, sizeof chunk, source.Token());
    EXPECT_FALSE(pending.IsCompleted());
    source.Cancel();
    ASSERT_TRUE(Testing::RunUntilComplete(pending));
    EXPECT_THROW(pending.Result(), OperationCanceledException);
    server_.ReleaseStalled();
}

}  // namespace
