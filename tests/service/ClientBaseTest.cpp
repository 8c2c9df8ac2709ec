#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/http/HttpError.h"
#include "service/core/ApiSettings.h"
#include "service/core/ClientBase.h"
#include "service/core/UserAccount.h"
#include "service/records/GeneratedAccessToken.h"
#include "service/records/Login.h"
#include "service/records/ProblemDetails.h"
#include "service/records/UserDto.h"
#include "support/ServiceStandIn.h"
#include "tests/support/ServiceFixture.h"

namespace {

using Engine::CancellationToken;
using Engine::Task;
using Tavrisk::ApiException;
using Tavrisk::ApiResponse;
using Tavrisk::ArgumentNullException;
using Tavrisk::GeneratedAccessToken;
using Tavrisk::HeaderMap;
using Tavrisk::Login;
using Tavrisk::Operation;
using Tavrisk::Presence;
using Tavrisk::ProblemDetails;
using Tavrisk::UserDto;
using Tavrisk::Support::Answer;
using Tavrisk::Support::BodyMode;
using Tavrisk::Support::Request;
using Tavrisk::Support::ServiceStandIn;

// An enumeration with texts on some members, as the service's enumerations carry them.
enum class Shade { Light = 0, Dark = 1, Unnamed = 7 };
// Covers the three cases that ConvertToString tells apart: Light has a text, Dark has an entry
// without one, and Unnamed has no entry. They convert to "light-shade", "1" and "7".
constexpr EnumHelper::Member<Shade> kShades[] = {
    {Shade::Light, "Light", "light-shade"},
    {Shade::Dark, "Dark", std::nullopt},
};
// The argument's value is ignored; its type alone selects this overload. The span may be returned
// because kShades has static storage and outlives every caller.
constexpr std::span<const EnumHelper::Member<Shade>> EnumMembers(Shade) {
    return kShades;
}

// A client in the shape of the service's clients: each operation in a few lines.
class SampleApi : public Tavrisk::ClientBase {
public:
    using ClientBase::ConvertToString;
    using ClientBase::EscapeDataString;
    using ClientBase::MergeHeaders;

    // GET with an optional query value, Accept and the bearer header.
    Task<ApiResponse<std::shared_ptr<UserDto>>> GetApiMeAsync(std::optional<bool> activeOnly = std::nullopt,
                                                              CancellationToken token = {}) {
        // Presence::Optional makes an absent activeOnly drop out of the address instead of failing
        // the call. Of the success statuses 200 alone is listed, so even a 201 with a good body
        // ends as an unexpected status.
        return Send(Operation<ApiResponse<std::shared_ptr<UserDto>>>("GET", "/api/Me")
                        .Query("activeOnly", activeOnly, Presence::Optional)
                        .Accept("application/json")
                        .Bearer()
                        .On({200}, Decoded<std::shared_ptr<UserDto>>())
                        .On({401}, Fails("OAuth - Unauthorized"))
                        .On({403}, Fails("OAuth - Forbidden")),
                    token);
    }

    // GET with three required query values; success is a 204 without a body.
    Task<ApiResponse<>> GetApiPasswordForgotAsync(std::optional<std::string> email,
                                                  std::optional<std::string> redirectUrl,
                                                  std::optional<std::string> resetPasswordUrl) {
        // The path already ends in '?', and the address test expects just one, so joining the
        // query must not add another. Without a Presence argument a query value is required: an
        // absent one fails the call, an empty one is sent as its name and '='.
        return Send(Operation<ApiResponse<>>("GET", "/api/Password/Forgot?")
                        .Query("email", email)
                        .Query("redirectUrl", redirectUrl)
                        .Query("resetPasswordUrl", resetPasswordUrl)
                        .On({204}, NoResult())
                        .On({400}, Fails("Invalid information.")),
                    {});
    }

    // POST with a JSON body.
    Task<ApiResponse<std::shared_ptr<GeneratedAccessToken>>> PostApiMeAccessTokenAsync(
        std::shared_ptr<Login> body, Presence presence = Presence::Required) {
        // Passing presence through lets one operation show both rules for a null body: by default
        // it fails naming "body", and with Presence::Optional it is sent as the JSON text null.
        return Send(
            Operation<ApiResponse<std::shared_ptr<GeneratedAccessToken>>>("POST", "/api/Me/AccessToken")
                .Json("body", body, "application/json-patch+json", presence)
                .Accept("application/json")
                .On({200}, Decoded<std::shared_ptr<GeneratedAccessToken>>())
                .On({400}, Fails("Invalid information.")),
            {});
    }

    // GET with a query value and a required header.
    Task<ApiResponse<>> GetApiMfaSmsAsync(std::optional<std::string> email,
                                          std::optional<std::string> swagger_Origin) {
        // The first name is the header on the wire, the second the parameter name that
        // ArgumentNullException reports when the value is absent.
        return Send(Operation<ApiResponse<>>("GET", "/api/Mfa/Sms")
                        .Query("email", email)
                        .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                        .On({204}, NoResult()),
                    {});
    }

    // POST of a multipart upload; the answer is the stored file's address as text.
    Task<ApiResponse<std::optional<std::string>>> PostApiAvatarAsync(
        std::shared_ptr<Tavrisk::FileParameter> file) {
        // A null file is refused under the name "file", which is also the name of the form field.
        // The answer's text becomes the result without JSON decoding.
        return Send(Operation<ApiResponse<std::optional<std::string>>>("POST", "/api/Avatar")
                        .File("file", file)
                        .Accept("text/plain")
                        .On({200}, AsText<std::optional<std::string>>()),
                    {});
    }

    // A path placeholder, a decoded truth value and the error bodies.
    Task<ApiResponse<bool>> GetSessions_codeAsync(std::optional<std::string> code) {
        // The value is escaped before it replaces {code}, so "a/b" stays one segment, a%2Fb. The
        // handlers differ on purpose: 400 decodes JSON into the typed exception's result, while
        // 409 takes the body as text and keeps that text in the exception as well.
        return Send(Operation<ApiResponse<bool>>("GET", "/Sessions/{code}")
                        .Path("code", code)
                        .Accept("application/json")
                        .On({200, 201}, Decoded<bool>())
                        .On({400}, FailsDecoded<std::shared_ptr<ProblemDetails>>("Invalid session."))
                        .On({409}, FailsAsText<std::optional<std::string>>("Session taken.")),
                    {});
    }

    // A truth value read as text.
    Task<ApiResponse<bool>> GetApiFlagAsync() {
        // AsText converts the body's text itself, unlike Decoded<bool> in GetSessions_codeAsync,
        // which parses JSON. The two therefore differ on missing content: an error here, false
        // there.
        return Send(Operation<ApiResponse<bool>>("GET", "/api/Flag").On({200}, AsText<bool>()), {});
    }

    // PUT without a body parameter.
    Task<ApiResponse<>> PutApiMeLogoutAsync() {
        // Empty() still sends a body, one of length zero with a JSON content type, rather than no
        // body at all.
        return Send(Operation<ApiResponse<>>("PUT", "/api/Me/Logout").Empty().On({200, 204}, NoResult()), {});
    }
};

// An answer with the status alone: Content-Length 0, no Content-Type (an empty content).
Answer Bare(int status) {
    // A default Answer has empty content, whereas Answer::Empty has none. The failure cases depend
    // on the difference: the unlisted 502 built here reports the response "", the unlisted 500
    // from Answer::Empty reports no response.
    Answer answer;
    answer.status = status;
    return answer;
}

class ClientBaseTest : public Tavrisk::Testing::ServiceFixture {
protected:
    // Reads the log without emptying it, so it may be called repeatedly for the same request. It
    // uses EXPECT because Google Test's ASSERT macros need a function returning void, and after a
    // failed wait it returns a blank Request so that front() is not taken from an empty vector.
    Request OnlyRequest() {
        EXPECT_TRUE(server_.WaitForRequests(1, kSafety));
        const auto requests = server_.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? Request{} : requests.front();
    }
};

// ---- Request building ----

TEST_F(ClientBaseTest, AddressDropsTrailingSlashesAndOptionalQueryValues) {
    // Registered by path alone; the same answer serves the rounds with and without a query.
    server_.On("GET", "/api/Me", Answer::Json(200, R"({"FirstName":"Ada"})"));
    struct Case {
        std::string baseSuffix;
        std::optional<bool> activeOnly;
        std::string target;
    };
    // Two, one or no trailing slashes on the base have to lead to the same path, with no doubled
    // slash before "api".
    const Case cases[] = {
        {"//", std::nullopt, "/api/Me"},
        {"/", true, "/api/Me?activeOnly=true"},
        {"", false, "/api/Me?activeOnly=false"},
    };
    for (const Case& c : cases) {
        // Without this the second round would find two requests and OnlyRequest would fail.
        server_.ClearRequests();
        SampleApi api;
        api.SetBaseUrl(server_.BaseUrl() + c.baseSuffix);
        const auto result = Await(api.GetApiMeAsync(c.activeOnly));
        EXPECT_EQ(result.Result()->FirstName, "Ada");
        EXPECT_EQ(OnlyRequest().target, c.target) << "base ending in '" << c.baseSuffix << "'";
    }
}

TEST_F(ClientBaseTest, QueryValuesAreEscapedAndJoinedWithoutATrailingAmpersand) {
    server_.On("GET", "/api/Password/Forgot", Answer::Empty(204));
    SampleApi api;
    // The empty redirectUrl is present, so its name is sent with nothing after '='. The address
    // given as the last value has its own '?', '=' and '&' escaped to %3F, %3D and %26, which
    // keeps them from splitting the query, and the two UTF-8 bytes of é become %C3%A9.
    const auto result = Await(api.GetApiPasswordForgotAsync("a b@x.io", "", "https://r.example/p?x=1&y=é"));
    EXPECT_EQ(result.StatusCode(), 204);
    EXPECT_EQ(OnlyRequest().target,
              "/api/Password/Forgot?email=a%20b%40x.io&redirectUrl=&resetPasswordUrl="
              "https%3A%2F%2Fr.example%2Fp%3Fx%3D1%26y%3D%C3%A9");
}

TEST_F(ClientBaseTest, AbsentRequiredParametersFailBeforeAnythingIsSent) {
    SampleApi api;
    struct Case {
        Task<ApiResponse<>> task;
        std::string name;
    };
    // The tasks are created while the table is built. The second row expects the parameter name
    // swagger_Origin, not the header name Swagger-Origin. In the third the header is empty but
    // present, so the failure has to be about email.
    Case cases[] = {
        {api.GetApiPasswordForgotAsync("e", std::nullopt, "r"), "redirectUrl"},
        {api.GetApiMfaSmsAsync("e", std::nullopt), "swagger_Origin"},
        {api.GetApiMfaSmsAsync(std::nullopt, ""), "email"},
    };
    for (Case& c : cases) {
        // Already failed when the call returns: the checks come before any wait.
        ASSERT_TRUE(c.task.IsCompleted());
        EXPECT_EQ(Failure<ArgumentNullException>(c.task).ParamName(), c.name);
    }
    // These calls return other task types and so cannot join the table above. A null shared
    // pointer counts as absent just as an empty optional does.
    EXPECT_EQ(Failure<ArgumentNullException>(api.PostApiMeAccessTokenAsync(nullptr)).ParamName(), "body");
    EXPECT_EQ(Failure<ArgumentNullException>(api.PostApiAvatarAsync(nullptr)).ParamName(), "file");
    EXPECT_EQ(Failure<ArgumentNullException>(api.GetSessions_codeAsync(std::nullopt)).ParamName(), "code");
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(ClientBaseTest, EmptyAndDotSegmentPathValuesAreRefusedBeforeAnythingIsSent) {
    // "" would leave the collection's address ("/Sessions/"), "." and ".." would be resolved away: each
    // reaches another operation; a dot inside a longer value is plain.
    SampleApi api;
    // With an answer ready at the collection's address, a call that let "" through would succeed
    // there, and Failure would notice that no exception came.
    server_.On("GET", "/Sessions/", Answer::Json(200, "true"));
    for (const std::string value : {"", ".", ".."}) {
        const auto e = Failure<std::invalid_argument>(api.GetSessions_codeAsync(value));
        // The empty value has its own message; "." and ".." share the one about dot segments.
        const std::string why = value.empty() ? "'code' cannot be empty" : "'code' cannot be a dot segment";
        EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
    EXPECT_TRUE(server_.Requests().empty());

    server_.On("GET", "/Sessions/...", Answer::Json(200, "true"));
    server_.On("GET", "/Sessions/.a", Answer::Json(200, "true"));
    // Here the slash is escaped, so "../.." becomes the single segment "..%2F.." and is no longer
    // a dot segment. That is why it passes while ".." alone is refused.
    server_.On("GET", "/Sessions/..%2F..", Answer::Json(200, "true"));
    EXPECT_TRUE(Await(api.GetSessions_codeAsync("...")).Result());
    EXPECT_TRUE(Await(api.GetSessions_codeAsync(".a")).Result());
    EXPECT_TRUE(Await(api.GetSessions_codeAsync("../..")).Result());
}

TEST_F(ClientBaseTest, AnEmptyRequiredHeaderIsSentEmpty) {
    server_.On("GET", "/api/Mfa/Sms", Answer::Empty(204));
    SampleApi api;
    EXPECT_EQ(Await(api.GetApiMfaSmsAsync("a@b.c", "")).StatusCode(), 204);
    const Request request = OnlyRequest();
    // Looks for an empty value, which differs from an absent header. The raw head is searched as
    // well, to show that a header line with this exact spelling was really written.
    EXPECT_EQ(request.Header("Swagger-Origin"), "");
    EXPECT_NE(request.rawHead.find("\r\nSwagger-Origin:"), std::string::npos);
    EXPECT_FALSE(request.HasHeader("Accept")) << "no Accept unless the operation names one";
    EXPECT_FALSE(request.HasHeader("Authorization"));
}

TEST_F(ClientBaseTest, BearerCarriesTheTokenHeldWhenTheCallIsMade) {
    server_.On("GET", "/api/Me", Answer::Json(200, "{}"));
    SampleApi api;
    // Before any sign-in: "Bearer " and nothing after it.
    Await(api.GetApiMeAsync());
    EXPECT_EQ(OnlyRequest().Header("Authorization"), "Bearer ");
    EXPECT_EQ(OnlyRequest().Header("Accept"), "application/json");

    // The next check must see the second call's request alone.
    server_.ClearRequests();
    Tavrisk::UserAccount::SetUserAccessToken("first");
    // The call is made between the two tokens and awaited after the change. It has to send
    // "first", so the header is fixed during the call and not when the request leaves.
    auto task = api.GetApiMeAsync();
    Tavrisk::UserAccount::SetUserAccessToken("second");
    Await(task);
    EXPECT_EQ(OnlyRequest().Header("Authorization"), "Bearer first");
}

TEST_F(ClientBaseTest, JsonAndEmptyBodiesCarryTheRowsContentType) {
    server_.On("POST", "/api/Me/AccessToken", Answer::Json(200, R"({"access_token":"t","expires_in":60})"));
    server_.On("PUT", "/api/Me/Logout", Answer::Empty(204));
    SampleApi api;
    auto login = std::make_shared<Login>();
    login->Email = "a@b.c";
    login->Password = "pw";
    // Enumerations are written into JSON as numbers: this member appears as "TokenProvider":2 in
    // the expected body.
    login->TokenProvider = Tavrisk::TokenProvider::_2;
    const auto token = Await(api.PostApiMeAccessTokenAsync(login));
    EXPECT_EQ(token.Result()->AccessToken, "t");
    Request request = OnlyRequest();
    EXPECT_EQ(request.Header("Content-Type"), "application/json-patch+json");
    EXPECT_EQ(request.body, R"({"Email":"a@b.c","Password":"pw","TokenProvider":2})");
    // An Expect header would ask the server for an interim answer before the body is sent.
    EXPECT_FALSE(request.HasHeader("Expect"));

    // An optional body that is absent is written as the JSON text null.
    server_.ClearRequests();
    Await(api.PostApiMeAccessTokenAsync(nullptr, Presence::Optional));
    EXPECT_EQ(OnlyRequest().body, "null");

    server_.ClearRequests();
    Await(api.PutApiMeLogoutAsync());
    // Reuses the variable for the third request; the log was cleared before the call, so this is
    // the logout and not the earlier sign-in.
    request = OnlyRequest();
    EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
    // A zero length has to be announced; leaving the header out would be a request without a body.
    EXPECT_EQ(request.Header("Content-Length"), "0");
    EXPECT_EQ(request.body, "");
}

TEST_F(ClientBaseTest, MultipartUploadUsesAUuidBoundary) {
    server_.On("POST", "/api/Avatar", Answer::Text(200, "https://files.example/a.png"));
    SampleApi api;
    // The explicit length is needed because the data contains a zero byte, at which a plain C
    // string would end. It counts 1 byte for \x89, 3 for PNG, 1 for the zero and 5 for "bytes", 10
    // in all.
    auto data = std::make_shared<std::istringstream>(std::string("\x89PNG\0bytes", 10));
    auto file = std::make_shared<Tavrisk::FileParameter>(data, std::nullopt, "image/png");
    const auto result = Await(api.PostApiAvatarAsync(file));
    EXPECT_EQ(result.Result(), "https://files.example/a.png");

    const Request request = OnlyRequest();
    const std::string contentType = request.Header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    // Stops the test on a mismatch, since the boundary is cut out by the prefix's length.
    ASSERT_TRUE(contentType.starts_with(prefix)) << contentType;
    const std::string boundary = contentType.substr(prefix.size());
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters. The check has to
    // stop the test, as the lines below index up to position 23.
    ASSERT_EQ(boundary.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) {
        EXPECT_EQ(boundary[i], '-');
    }
    // Position 14 is the first digit after the second hyphen, where a UUID keeps its version.
    EXPECT_EQ(boundary[14], '4') << "a random (version 4) UUID";
    // In a multipart body the delimiter line is the boundary from the header with two more hyphens
    // in front.
    EXPECT_NE(request.body.find("--" + boundary + "\r\n"), std::string::npos);
    EXPECT_NE(request.body.find("Content-Disposition: form-data; name=\"file\"; filename=\"file\"\r\n"),
              std::string::npos)
        << "a file without a name is called file";
    EXPECT_NE(request.body.find("Content-Type: image/png"), std::string::npos);
    EXPECT_NE(request.body.find(std::string("\x89PNG\0bytes", 10)), std::string::npos);
    EXPECT_EQ(request.Header("Accept"), "text/plain");
}

// ---- Status dispatch and the body reader ----

TEST_F(ClientBaseTest, StatusesAreMatchedExactly) {
    // The body would decode perfectly well as the expected record; the status alone makes the call
    // fail.
    server_.On("GET", "/api/Me", std::vector<Answer>{Answer::Json(201, R"({"FirstName":"Ada"})")});
    SampleApi api;
    const auto e = Failure<ApiException<>>(api.GetApiMeAsync());
    EXPECT_EQ(e.ErrorCode(), 201);
    // For an unlisted status the body is read as text and kept, so the caller can still see what
    // the service said.
    EXPECT_EQ(e.Response(), R"({"FirstName":"Ada"})");
    EXPECT_TRUE(
        std::string(e.what()).starts_with("The HTTP status code of the response was not expected (201)."));
    // The headers are optional in the exception and are dereferenced on the next line.
    ASSERT_TRUE(e.Headers().has_value());
    EXPECT_EQ(e.Headers()->at("Content-Type"), std::vector<std::string>{"application/json; charset=utf-8"});
}

// What each failing answer to GET /api/Me raises.
struct FailureCase {
    const char* name;
    Answer answer;
    int errorCode;
    const char* messageStart;
    std::optional<std::string> response;
};

// Adds the parameter to the server fixture, so the body of the parameterised test can use server_
// and Failure like the others.
class ClientFailureTest : public ClientBaseTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClientFailureTest, RaisesTheRowsFailure) {
    const FailureCase& c = GetParam();
    server_.On("GET", "/api/Me", c.answer);
    SampleApi api;
    const auto e = Failure<ApiException<>>(api.GetApiMeAsync());
    EXPECT_EQ(e.ErrorCode(), c.errorCode);
    EXPECT_TRUE(std::string(e.what()).starts_with(c.messageStart)) << e.what();
    EXPECT_EQ(e.Response(), c.response);
}

// With status 200, JSON null, empty content and no content all count as a null record, while
// broken or wrongly shaped JSON is a deserialization failure. Both kinds report the response ""
// because the body was consumed as a stream. In the messages "(null)" marks an absent text, and an
// empty one leaves nothing after "Response: ". The last argument builds the test names from the
// name field, so those must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ClientFailureTest,
    ::testing::Values(
        FailureCase{"JsonNull", Answer::Json(200, "null"), 200, "Response was null which was not expected.",
                    ""},
        FailureCase{"EmptyContent", Answer::Json(200, ""), 200, "Response was null which was not expected.",
                    ""},
        FailureCase{"NoContent", Answer::Empty(200), 200, "Response was null which was not expected.", ""},
        FailureCase{"Malformed", Answer::Json(200, "{\"FirstName\":"), 200,
                    "Could not deserialize the response body stream as Tavrisk::UserDto.", ""},
        FailureCase{"WrongShape", Answer::Json(200, "[1]"), 200,
                    "Could not deserialize the response body stream as Tavrisk::UserDto.", ""},
        // A listed text error reads "" without content; an unlisted status reads none.
        FailureCase{"ListedWithoutContent", Answer::Empty(401), 401,
                    "OAuth - Unauthorized\n\nStatus: 401\nResponse: \n", ""},
        FailureCase{"ListedWithText", Answer::Text(403, "nope"), 403,
                    "OAuth - Forbidden\n\nStatus: 403\nResponse: \nnope", "nope"},
        FailureCase{
            "UnlistedWithoutContent", Answer::Empty(500), 500,
            "The HTTP status code of the response was not expected (500).\n\nStatus: 500\nResponse: \n(null)",
            std::nullopt},
        FailureCase{
            "UnlistedEmptyContent", Bare(502), 502,
            "The HTTP status code of the response was not expected (502).\n\nStatus: 502\nResponse: \n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientBaseTest, DeserializationFailureCarriesTheReadersError) {
    // The JSON is well formed; the failure comes from binding the text "yes" to a truth value.
    server_.On("GET", "/api/Me", Answer::Json(200, R"({"EmailConfirmed":"yes"})"));
    SampleApi api;
    const auto e = Failure<ApiException<>>(api.GetApiMeAsync());
    // Has to stop the test, because rethrowing a null exception pointer is undefined behaviour.
    ASSERT_NE(e.InnerException(), nullptr);
    try {
        // An exception pointer gives no access to its object, so it is thrown again and caught by
        // type. Path then tells which property could not be bound.
        std::rethrow_exception(e.InnerException());
    } catch (const Tavrisk::JsonBindingException& inner) {
        EXPECT_EQ(inner.Path(), "EmailConfirmed");
    }

    // Read as text first, the failure names the string form and carries the text.
    SampleApi asText;
    // With the text already in hand the exception can carry it; in the stream reading above the
    // response would be "".
    asText.SetReadResponseAsString(true);
    const auto e2 = Failure<ApiException<>>(asText.GetApiMeAsync());
    EXPECT_TRUE(std::string(e2.what()).starts_with(
        "Could not deserialize the response body string as Tavrisk::UserDto."));
    EXPECT_EQ(e2.Response(), R"({"EmailConfirmed":"yes"})");
}

TEST_F(ClientBaseTest, TruthValueResultHasNoNullTest) {
    SampleApi api;
    struct Case {
        Answer answer;
        std::optional<bool> result;  // none: the deserialization failure
    };
    // For the record type, missing content and JSON null were both null-body failures. A bool has
    // no null state, so missing content gives false, and empty content or null fails in the JSON
    // reader.
    const Case cases[] = {
        {Answer::Json(200, "true"), true},
        {Answer::Json(201, "false"), false},    // 200 and 201 share the handler
        {Answer::Empty(200), false},            // no content: the empty value
        {Answer::Json(200, ""), std::nullopt},  // empty content is no JSON value
        {Answer::Json(200, "null"), std::nullopt},
    };
    for (const Case& c : cases) {
        // The server matches the escaped path. Each round relies on the newest registration for an
        // address taking over from the previous one.
        server_.On("GET", "/Sessions/a%2Fb", c.answer);
        auto task = api.GetSessions_codeAsync("a/b");
        if (c.result) {
            EXPECT_EQ(Await(task).Result(), *c.result);
        } else {
            const auto e = Failure<ApiException<>>(task);
            EXPECT_TRUE(
                std::string(e.what()).starts_with("Could not deserialize the response body stream as bool."))
                << e.what();
        }
    }
}

TEST_F(ClientBaseTest, ErrorBodiesDecodeIntoTheTypedException) {
    SampleApi api;
    server_.On("GET", "/Sessions/x", Answer::Json(400, R"({"title":"Bad","status":400,"extra":1})"));
    const auto typed = Failure<ApiException<std::shared_ptr<ProblemDetails>>>(api.GetSessions_codeAsync("x"));
    EXPECT_EQ(typed.ErrorCode(), 400);
    EXPECT_TRUE(std::string(typed.what()).starts_with("Invalid session."));
    EXPECT_EQ(typed.Result()->Title, "Bad");
    // Properties that the record does not declare are kept here under their JSON name instead of
    // being dropped or refused.
    EXPECT_EQ(typed.Result()->AdditionalProperties.at("extra"), 1);
    EXPECT_EQ(typed.Response(), "") << "decoded from the stream";

    // JSON null for a decoded error body is the null-body failure, not the typed exception.
    server_.On("GET", "/Sessions/x", Answer::Json(400, "null"));
    // Kept in a variable because its failure is examined several times; reading it once does not
    // use it up.
    const auto task = api.GetSessions_codeAsync("x");
    const auto plain = Failure<ApiException<>>(task);
    EXPECT_TRUE(std::string(plain.what()).starts_with("Response was null which was not expected."));
    // EXPECT_THROW is also satisfied by a class derived from the one it names, so this alone
    // cannot rule out the typed exception. The try block below does, by putting the handler for
    // the typed one first.
    EXPECT_THROW(task.Result(), ApiException<>);
    try {
        task.Result();
    } catch (const ApiException<std::shared_ptr<ProblemDetails>>&) {
        ADD_FAILURE() << "the typed exception";
    } catch (const ApiException<>&) {
    }

    // A text error body converted to text: absent without content.
    server_.On("GET", "/Sessions/x", Answer::Text(409, "held by bob"));
    const auto text = Failure<ApiException<std::optional<std::string>>>(api.GetSessions_codeAsync("x"));
    EXPECT_EQ(text.Result(), "held by bob");
    EXPECT_EQ(text.Response(), "held by bob");
    // A 409 without content gives neither a result nor a response, and the message ends in
    // "(null)". With empty content the message would have nothing in that place.
    server_.On("GET", "/Sessions/x", Answer::Empty(409));
    const auto none = Failure<ApiException<std::optional<std::string>>>(api.GetSessions_codeAsync("x"));
    EXPECT_EQ(none.Result(), std::nullopt);
    EXPECT_TRUE(std::string(none.what()).ends_with("(null)"));
}

TEST_F(ClientBaseTest, TextResultsConvertOrFailWithTheConversionError) {
    SampleApi api;
    struct Case {
        Answer answer;
        std::optional<bool> result;  // none: the conversion error
    };
    // Case and surrounding white space are ignored, so "TRUE" and " false\r\n" convert. Missing
    // content is an error here, although the decoded bool takes it as false.
    const Case cases[] = {
        {Answer::Text(200, "TRUE"), true},
        {Answer::Text(200, " false\r\n"), false},
        {Answer::Text(200, "yes"), std::nullopt},
        {Answer::Empty(200), std::nullopt},  // no text at all
    };
    for (const Case& c : cases) {
        server_.On("GET", "/api/Flag", c.answer);
        auto task = api.GetApiFlagAsync();
        if (c.result) {
            EXPECT_EQ(Await(task).Result(), *c.result);
        } else {
            // The conversion error itself, not ApiException (which is no std::invalid_argument).
            Failure<std::invalid_argument>(task);
        }
    }
}

TEST_F(ClientBaseTest, Utf16BodyIsDecodedByItsByteOrderMark) {
    // {"FirstName":"Zoë"} in UTF-16 little-endian with its mark.
    const std::string json = "{\"FirstName\":\"Zo\xC3\xAB\"}";
    // FF FE is the byte order mark of UTF-16 little-endian; the low byte of each unit follows
    // first.
    std::string utf16 = "\xFF\xFE";
    // Not a general converter: it widens ASCII bytes by a zero byte and knows one two-byte
    // sequence, C3 AB. That is U+00EB, written as EB 00. Other characters in the text would need
    // their own case.
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] == '\xC3') {
            // The length is given because the second byte is zero and would otherwise be dropped.
            utf16 += std::string("\xEB\x00", 2);
            // Skips AB, the second byte of the pair, which is already covered by the unit just
            // written.
            ++i;
        } else {
            utf16 += json[i];
            utf16 += '\0';
        }
    }
    // Answer::Json announces UTF-8, as the header checks in this suite show, so the mark in the
    // body has to win over the declared charset.
    server_.On("GET", "/api/Me", Answer::Json(200, utf16));
    SampleApi api;
    EXPECT_EQ(Await(api.GetApiMeAsync()).Result()->FirstName, "Zo\xC3\xAB");
}

TEST_F(ClientBaseTest, TextsLoseTheirUtf8ByteOrderMark) {
    const std::string mark = "\xEF\xBB\xBF";
    // If the mark stayed in the text, the conversion would see more than "true" and fail.
    server_.On("GET", "/api/Flag", Answer::Text(200, mark + "true"));
    SampleApi api;
    EXPECT_TRUE(Await(api.GetApiFlagAsync()).Result());

    // The same holds for an error body read as text: the mark must not turn up in the exception's
    // response.
    server_.On("GET", "/api/Me", Answer::Text(401, mark + "denied"));
    EXPECT_EQ(Failure<ApiException<>>(api.GetApiMeAsync()).Response(), "denied");
}

// Bodies read whole are capped by the transport's setting; the call fails with the kind BodyTooLarge.
TEST_F(ClientBaseTest, BodiesReadWholeStopAtTheCap) {
    // The defaults belong to HttpClient as a whole, not to this test, so they are saved here and
    // put back at the end; otherwise the small cap would apply to later tests.
    const Engine::Http::HttpSettings saved = Engine::Http::HttpClient::DefaultSettings();
    Engine::Http::HttpSettings capped = saved;
    capped.maxBodyBytes = 1000;
    Engine::Http::HttpClient::SetDefaultSettings(capped);
    // The JSON around the name takes 16 bytes, so this body has 2016, about twice the cap.
    const std::string big = R"({"FirstName":")" + std::string(2000, 'x') + R"("})";
    struct Case {
        const char* name;
        Answer answer;
        bool flag;  // the text result rather than the decoded one
    };
    // An announced length could be refused up front, but with no length or with chunks of 100
    // bytes the size shows only while reading. The cap has to hold for each, and for text read on
    // error statuses too.
    const Case cases[] = {
        {"decoded, announced", Answer::Json(200, big), false},
        {"decoded, no length", Answer::Json(200, big).WithMode(BodyMode::NoLength), false},
        {"decoded, chunked", Answer::Json(200, big).WithMode(BodyMode::Chunked, 100), false},
        {"error text", Answer::Text(401, big), false},
        {"unexpected status", Answer::Text(500, big), false},
        {"text result", Answer::Text(200, big), true},
    };
    SampleApi api;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.On("GET", c.flag ? "/api/Flag" : "/api/Me", c.answer);
        // The two calls return different task types, but both Failure calls yield an HttpError, so
        // the conditional compiles. The cap has to surface as this transport error even for 401
        // and 500, in place of ApiException.
        const auto error = c.flag ? Failure<Engine::Http::HttpError>(api.GetApiFlagAsync())
                                  : Failure<Engine::Http::HttpError>(api.GetApiMeAsync());
        EXPECT_EQ(error.kind(), Engine::Http::HttpErrorKind::BodyTooLarge) << error.what();
    }
    // At the cap exactly, the body is read.
    server_.On("GET", "/api/Me",
               Answer::Json(200, R"({"FirstName":")" + std::string(1000 - 16, 'y') + R"("})"));
    EXPECT_EQ(Await(api.GetApiMeAsync()).Result()->FirstName->size(), 1000u - 16);
    Engine::Http::HttpClient::SetDefaultSettings(saved);
}

TEST_F(ClientBaseTest, AFailedCallThatNobodyAwaitsIsLoggedWithoutItsBody) {
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    server_.On("GET", "/api/Me", Answer::Json(500, R"({"Email":"someone@example.test"})"));
    {
        SampleApi api;
        auto task = api.GetApiMeAsync();
        // Waits for the end without looking at the outcome. Await or Failure would take the
        // exception, and the failure would then no longer be unobserved.
        EXPECT_TRUE(StepUntilComplete(task));
    }  // the last handle goes unobserved
    // The report may come after the handle is gone, so the log is polled for it instead of being
    // read at once.
    EXPECT_TRUE(StepUntilReal([&] { return log.Contains("Unobserved task failure"); }, 5));
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines()) {
        if (line.find("Unobserved task failure") != std::string::npos) {
            lines.push_back(line);
        }
    }
    // One failure must give one line; the check also guards the lines[0] accesses below.
    ASSERT_EQ(lines.size(), 1u);
    // The body holds an e-mail value, and the exception's full message includes the body after
    // "Response". Neither may reach the log, so the line has to be built from the status and not
    // from the whole message.
    EXPECT_EQ(lines[0].find("someone"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("Response"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("status 500"), std::string::npos) << lines[0];
}

// ---- Header map, threads and transport failures ----

TEST_F(ClientBaseTest, HeaderMapKeepsEveryValueAndContentHeadersWin) {
    using Engine::Http::HttpHeader;
    // The first list holds the response headers, the second the content headers. Expires occurs in
    // both: the content values "0" and "-1" replace "stale" instead of joining it. Within one list
    // repeated names keep all their values in order, as the two Set-Cookie entries do.
    const HeaderMap merged = SampleApi::MergeHeaders(
        {{"phone_mask", "***12"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}, {"Expires", "stale"}},
        {{"Content-Type", "text/plain"}, {"Expires", "0"}, {"Expires", "-1"}});
    EXPECT_EQ(merged.at("phone_mask"), std::vector<std::string>{"***12"});
    EXPECT_EQ(merged.at("Set-Cookie"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(merged.at("Expires"), (std::vector<std::string>{"0", "-1"}));
    EXPECT_EQ(merged.at("Content-Type"), std::vector<std::string>{"text/plain"});

    // On the wire: names as the service spelt them, content headers included.
    server_.On("GET", "/api/Me", Answer::Json(200, "{}").WithHeader("access_attempts", "2"));
    SampleApi api;
    const auto result = Await(api.GetApiMeAsync());
    EXPECT_EQ(result.Headers().at("access_attempts"), std::vector<std::string>{"2"});
    EXPECT_EQ(result.Headers().at("Content-Type"),
              std::vector<std::string>{"application/json; charset=utf-8"});
    // A caller has to look a header up in the spelling the service used; lower case finds nothing.
    EXPECT_EQ(result.Headers().count("content-type"), 0u) << "names are compared exactly";
}

TEST_F(ClientBaseTest, AnswerIsHandledOffTheCallingThread) {
    server_.On("GET", "/api/Me", Answer::Json(200, R"({"LastName":"Lovelace"})"));
    SampleApi api;
    auto task = api.GetApiMeAsync();
    // The main thread's queue is never drained here: the call must finish on workers alone.
    const auto deadline = std::chrono::steady_clock::now() + kSafety;
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline) {
        // Merely sleeps, on purpose: running the main thread's queue here would hide a call that
        // depends on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(task.IsCompleted());
    // The first Result() is the task's and gives the response, the second is the response's and
    // gives the record.
    EXPECT_EQ(task.Result().Result()->LastName, "Lovelace");

    // An awaiting caller on the main thread continues there.
    bool continuedOnMain = false;
    // Arguments, not captures: the lambda object is gone while its coroutine waits.
    auto caller = [](SampleApi& client, bool& onMain) -> Task<void> {
        co_await client.GetApiMeAsync();
        // Runs after the wait, so it records the thread on which the coroutine was resumed.
        onMain = Engine::Dispatcher::IsMainThread();
    }(api, continuedOnMain);
    Await(caller);
    EXPECT_TRUE(continuedOnMain);
}

TEST_F(ClientBaseTest, ClientMayGoBeforeItsCallEnds) {
    server_.On("GET", "/api/Me",
               Answer::Json(200, R"({"FirstName":"Ada"})").Slow(2, std::chrono::milliseconds(20)));
    // The temporary client is destroyed at the end of this statement, while the slowed answer is
    // still on its way. The call therefore has to hold whatever it needs itself and must not go
    // back to the client.
    auto task = std::make_unique<SampleApi>()->GetApiMeAsync();
    EXPECT_EQ(Await(task).Result()->FirstName, "Ada");
}

TEST_F(ClientBaseTest, TransportFailuresPassThroughUnchanged) {
    SampleApi api;
    api.SetBaseUrl(std::nullopt);  // leaves a relative address
    EXPECT_EQ(Failure<Engine::Http::HttpError>(api.GetApiMeAsync()).kind(),
              Engine::Http::HttpErrorKind::InvalidAddress);

    // Taken before the server stops, so the next call has a well-formed address where nobody
    // listens.
    const std::string base = server_.BaseUrl();
    server_.Stop();
    api.SetBaseUrl(base);
    EXPECT_EQ(Failure<Engine::Http::HttpError>(api.GetApiMeAsync()).kind(),
              Engine::Http::HttpErrorKind::Connection);

    server_.Start();
    // Asks for the address again after the restart instead of assuming that the old one still
    // holds.
    api.SetBaseUrl(server_.BaseUrl());
    server_.On("GET", "/api/Me",
               Answer::Json(200, "{}").WithFault(Tavrisk::Support::Fault::StallBeforeHeaders));
    Engine::CancellationTokenSource source;
    auto task = api.GetApiMeAsync(std::nullopt, source.Token());
    // The server has the request but withholds the headers, so the cancellation certainly meets a
    // call in progress. Cancelling earlier could catch it before anything was sent.
    ASSERT_TRUE(server_.WaitForRequests(1, kSafety));
    source.Cancel();
    // Cancellation has its own exception type and is not reported as a transport error.
    Failure<Engine::OperationCanceledException>(task);
    // Lets go of the answer that the stall fault was still holding back.
    server_.ReleaseStalled();
}

TEST_F(ClientBaseTest, ConstructorCopiesTheActiveAddress) {
    // ActiveUrl() returns a reference to a setting shared by all clients, so assigning to it
    // affects clients created afterwards.
    Tavrisk::Settings::ApiSettings::ActiveUrl() = "https://one.example";
    SampleApi first;
    Tavrisk::Settings::ApiSettings::ActiveUrl() = "https://two.example";
    // The first client keeps the address it was built with, although the setting has changed
    // since.
    EXPECT_EQ(first.BaseUrl(), "https://one.example");
    EXPECT_EQ(SampleApi().BaseUrl(), "https://two.example");
    // An unset address is copied as well; such a client fails with InvalidAddress, as the
    // transport test shows for a base set to nothing.
    Tavrisk::Settings::ApiSettings::ActiveUrl().reset();
    EXPECT_EQ(SampleApi().BaseUrl(), std::nullopt);
}

// ---- Value conversion ----

TEST(ClientValueConversionTest, ConvertsEachKind) {
    struct Case {
        std::string got;
        const char* expected;
    };
    // Bytes become standard Base64: FB FF 00 splits into the six-bit values 62, 63, 60 and 0,
    // giving "+/8A". Other lists are joined by commas and their elements are not escaped, as "b c"
    // shows. The 64-bit number is 2^53 + 1, which a double cannot hold, so integers must not pass
    // through one. 0.1 is expected in its shortest form, without extra digits.
    const Case cases[] = {
        {SampleApi::ConvertToString(std::optional<std::string>()), ""},
        {SampleApi::ConvertToString(std::optional<int>()), ""},
        {SampleApi::ConvertToString(Shade::Light), "light-shade"},  // the member's attached text
        {SampleApi::ConvertToString(Shade::Dark), "1"},             // a member without text: its number
        {SampleApi::ConvertToString(Shade::Unnamed), "7"},          // no member: its number
        {SampleApi::ConvertToString(Tavrisk::TokenProvider::_2), "2"},
        {SampleApi::ConvertToString(true), "true"},
        {SampleApi::ConvertToString(std::optional<bool>(false)), "false"},
        {SampleApi::ConvertToString(std::vector<std::uint8_t>{0xFB, 0xFF, 0x00}), "+/8A"},
        {SampleApi::ConvertToString(std::vector<std::string>{"a", "b c"}), "a,b c"},
        {SampleApi::ConvertToString(std::vector<bool>{true, false}), "true,false"},
        {SampleApi::ConvertToString(std::string("text")), "text"},
        {SampleApi::ConvertToString(-42), "-42"},
        {SampleApi::ConvertToString(std::int64_t{9007199254740993}), "9007199254740993"},
        {SampleApi::ConvertToString(0.1), "0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(ClientValueConversionTest, EscapesAllButUnreservedCharacters) {
    // Letters, digits and these four marks are what a URI may carry unescaped, so they come back
    // as they are.
    EXPECT_EQ(SampleApi::EscapeDataString("AZaz09-._~"), "AZaz09-._~");
    // A space becomes %20 and not '+', while a real '+' becomes %2B, so a reader that takes '+'
    // for a space still gets the right text.
    EXPECT_EQ(SampleApi::EscapeDataString(" &=+/?#%"), "%20%26%3D%2B%2F%3F%23%25");
    // Escaping works on UTF-8 bytes, not on characters: the first character gives two escapes, the
    // second four, with upper-case hexadecimal digits.
    EXPECT_EQ(SampleApi::EscapeDataString("\xC3\xA9\xF0\x9F\x98\x80"), "%C3%A9%F0%9F%98%80");
}

}  // namespace
