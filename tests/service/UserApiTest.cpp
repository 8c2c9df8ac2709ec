/*
 * Checks the UserApi client call by call: the request it sends and the outcome it makes of the
 * server's answer. Most of the work is in three tables given to Run, whose rows name a case, make
 * one call, describe the expected request, supply the answer and state the expected outcome. The
 * first table covers successful calls, the second the mapping of statuses and bodies to results or
 * errors, the third absent arguments, which must fail with nothing sent. Two single tests follow
 * for details checked by hand on the recorded request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "service/access/UserApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::CreateUser;
using Tavrisk::FileParameter;
using Tavrisk::Login;
using Tavrisk::RefreshToken;
using Tavrisk::TokenProvider;
using Tavrisk::UpdateUser;
using Tavrisk::UserApi;
using Tavrisk::Support::Answer;
using A = UserApi;
using Text = std::optional<std::string>;

// These texts must match the client's error messages for the listed statuses.
constexpr const char* kUnauthorized = "OAuth - Unauthorized";
constexpr const char* kForbidden = "OAuth - Forbidden";
constexpr const char* kInvalid = "Invalid information.";
// The <error_code> part is literal text and is not filled in: the single sign-on row below expects
// it unchanged in the message.
constexpr const char* kExecution = "Error in execution. Header: [ErrorCode:<error_code>]";
// Serves both as the server's answer and as the expected result, so the three fields must survive
// decoding with their names and values intact.
constexpr const char* kToken = R"({"access_token":"at","expires_in":3600,"refresh_token":"rt"})";

// A login with all four fields set, so its row shows the complete body. The plus in the address
// stays as it is in JSON; only query values are escaped, as the GetApiMeNameAsync row shows with
// %2B.
std::shared_ptr<Login> SmsLogin() {
    auto login = std::make_shared<Login>();
    login->Email = "a+b@x.io";
    login->Password = "pw";
    login->Token = "123456";
    // Written to the body as the number 2, not as a name.
    login->TokenProvider = TokenProvider::_2;
    return login;
}

// Sets the address alone. The expected body still has UserTypeId 0 next to it, because that number
// is written even when nobody set it, while text fields without a value are left out.
std::shared_ptr<CreateUser> NewUser() {
    auto user = std::make_shared<CreateUser>();
    user->Email = "n@x.io";
    return user;
}

// Sets the first name alone. The expected body also carries EmailConfirmed false and UserTypeId 0,
// so a caller who leaves those two untouched still sends them.
std::shared_ptr<UpdateUser> Renamed() {
    auto user = std::make_shared<UpdateUser>();
    user->FirstName = "Ada";
    return user;
}

// Takes an optional token so that a body without one can be built. Such a body is sent as {} and
// not refused; only a null body counts as an absent argument.
std::shared_ptr<RefreshToken> Refresh(Text token) {
    auto body = std::make_shared<RefreshToken>();
    body->Token = std::move(token);
    return body;
}

// Makes a new stream on each call, since reading uses a stream up and a shared one could be empty
// for the next upload. The three letters stand for the file's content and are looked for in the
// multipart body. Without a file name the client has to supply one itself.
std::shared_ptr<FileParameter> Portrait(Text fileName) {
    return std::make_shared<FileParameter>(std::make_shared<std::istringstream>("PNG"), std::move(fileName),
                                           "image/png");
}

// Gives the shared table runner and server the client type under test.
class UserApiConformance : public ClientConformance<UserApi> {};

// Query values are percent-encoded: "Terms & Use" becomes Terms%20%26%20Use, so its ampersand
// cannot start a new parameter. Booleans go out in lower case. An empty origin is a value and is
// sent as an empty header. A null login is sent as the JSON text null, unlike the other null
// bodies, which are refused. Succeeds with only a status marks calls that give no decoded result,
// even where the server sent a body. PutApiMeCountryAsync, PostApiMeMfaPrimaryAsync succeed with
// 204, not 200, so a status changed in one row does not carry over to the rest.
TEST_F(UserApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiMeAsync", [](A& a) { return a.GetApiMeAsync(""); },
         Sent("GET /api/Me").Accept("text/plain").Bearer().SwaggerOrigin(""),
         Answer::Json(200, R"({"FirstName":"Ada","UserTypeId":3})"),
         Succeeds(200, R"({"FirstName":"Ada","UserTypeId":3})")},
        {"PostApiMeAsync", [](A& a) { return a.PostApiMeAsync("o", NewUser()); },
         Sent("POST /api/Me").Accept("text/plain").SwaggerOrigin("o").ContentType("application/json-patch+json")
             .Body(R"({"Email":"n@x.io","UserTypeId":0})"),
         Answer::Json(200, R"({"Email":"n@x.io"})"), Succeeds(200, R"({"Email":"n@x.io"})")},
        {"PutApiMeAsync", [](A& a) { return a.PutApiMeAsync("o", Renamed()); },
         Sent("PUT /api/Me").Accept("text/plain").SwaggerOrigin("o").ContentType("application/json-patch+json")
             .Body(R"({"FirstName":"Ada","EmailConfirmed":false,"UserTypeId":0})"),
         Answer::Json(200, R"({"FirstName":"Ada"})"), Succeeds(200, R"({"FirstName":"Ada"})")},
        {"PostApiMeAccessTokenAsync", [](A& a) { return a.PostApiMeAccessTokenAsync(SmsLogin()); },
         Sent("POST /api/Me/AccessToken").Accept("application/json").ContentType("application/json")
             .Body(R"({"Email":"a+b@x.io","Password":"pw","Token":"123456","TokenProvider":2})"),
         Answer::Json(200, kToken), Succeeds(200, kToken)},
        {"PostApiMeAccessTokenAsync without a body", [](A& a) { return a.PostApiMeAccessTokenAsync(nullptr); },
         Sent("POST /api/Me/AccessToken").Accept("application/json").ContentType("application/json").Body("null"),
         Answer::Json(200, kToken), Succeeds(200, kToken)},
        {"PostApiMeAgreeAsync", [](A& a) { return a.PostApiMeAgreeAsync("Terms & Use", false, "GB", ""); },
         Sent("POST /api/Me/Agree").Query("agreementName=Terms%20%26%20Use&didAgree=false&country=GB")
             .SwaggerOrigin("").ContentType("application/json; charset=utf-8"),
         Answer::Json(200, R"("ignored")"), Succeeds(200)},
        {"GetApiMeAvatarAsync", [](A& a) { return a.GetApiMeAvatarAsync(); },
         Sent("GET /api/Me/Avatar").Accept("application/json").Bearer(),
         Answer::Json(200, R"("https://cdn.example/a.png")"), Succeeds(200, R"("https://cdn.example/a.png")")},
        {"PostApiMeAvatarAsync", [](A& a) { return a.PostApiMeAvatarAsync(Portrait("me.png")); },
         Sent("POST /api/Me/Avatar").ContentTypePrefix("multipart/form-data; boundary=")
             .BodyContains(R"(name="file"; filename="me.png")").BodyContains("Content-Type: image/png")
             .BodyContains("PNG"),
         Answer::Json(200, "{}"), Succeeds(200)},
        {"DeleteApiMeAvatarAsync", [](A& a) { return a.DeleteApiMeAvatarAsync(); },
         Sent("DELETE /api/Me/Avatar"), Answer::Empty(200), Succeeds(200)},
        {"PutApiMeCountryAsync", [](A& a) { return a.PutApiMeCountryAsync("GB", "o"); },
         Sent("PUT /api/Me/Country").Query("countryId=GB").SwaggerOrigin("o")
             .ContentType("application/json; charset=utf-8"),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiMeDeviceAsync", [](A& a) { return a.GetApiMeDeviceAsync(""); },
         Sent("GET /api/Me/Device").Accept("text/plain").SwaggerOrigin(""),
         Answer::Json(200, R"([{"Id":"d1","Name":"Tab","LastLogin":"2024-05-01T12:00:00+00:00"}])"),
         Succeeds(200, R"([{"Id":"d1","Name":"Tab"}])")},
        {"DeleteApiMeDeviceAsync", [](A& a) { return a.DeleteApiMeDeviceAsync("d 1", ""); },
         Sent("DELETE /api/Me/Device").Query("deviceId=d%201").Accept("text/plain").SwaggerOrigin(""),
         Answer::Json(200, R"("removed")"), Succeeds(200, R"("removed")")},
        {"PostApiMeMfaPrimaryAsync", [](A& a) { return a.PostApiMeMfaPrimaryAsync("", TokenProvider::_1); },
         Sent("POST /api/Me/MFA/Primary").SwaggerOrigin("").ContentType("application/json-patch+json").Body("1"),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiMeNameAsync", [](A& a) { return a.GetApiMeNameAsync("a+b@x.io"); },
         Sent("GET /api/Me/Name").Query("email=a%2Bb%40x.io").Accept("text/plain"),
         Answer::Json(200, R"("Ada")"), Succeeds(200, R"("Ada")")},
        {"PostApiMeNewsletterAsync", [](A& a) { return a.PostApiMeNewsletterAsync("a@x.io", ""); },
         Sent("POST /api/Me/Newsletter").Query("email=a%40x.io").SwaggerOrigin("")
             .ContentType("application/json; charset=utf-8"),
         Answer::Empty(200), Succeeds(200)},
        {"PostApiMeRefreshTokenAsync", [](A& a) { return a.PostApiMeRefreshTokenAsync(Refresh("rt")); },
         Sent("POST /api/Me/RefreshToken").Accept("application/json").ContentType("application/json")
             .Body(R"({"Token":"rt"})"),
         Answer::Json(200, kToken), Succeeds(200, kToken)},
        {"PostApiMeRefreshTokenAsync without a token",
         [](A& a) { return a.PostApiMeRefreshTokenAsync(Refresh(std::nullopt)); },
         Sent("POST /api/Me/RefreshToken").Accept("application/json").ContentType("application/json").Body("{}"),
         Answer::Json(200, kToken), Succeeds(200, kToken)},
        {"GetApiMeRoleAsync", [](A& a) { return a.GetApiMeRoleAsync(); },
         Sent("GET /api/Me/Role").Accept("application/json"), Answer::Json(200, R"(["Admin","User"])"),
         Succeeds(200, R"(["Admin","User"])")},
        {"GetApiMeSsoAsync", [](A& a) { return a.GetApiMeSsoAsync("firebase", "id&token"); },
         Sent("GET /api/Me/SSO").Query("provider=firebase&token=id%26token").Accept("application/json"),
         Answer::Json(200, kToken), Succeeds(200, kToken)},
        {"GetApiMeStreamAsync", [](A& a) { return a.GetApiMeStreamAsync(); },
         Sent("GET /api/Me/Stream").Accept("text/plain"), Answer::Json(200, R"(["beta"])"),
         Succeeds(200, R"(["beta"])")},
        {"GetApiMeSubscriptionAsync", [](A& a) { return a.GetApiMeSubscriptionAsync(); },
         Sent("GET /api/Me/Subscription").Accept("application/json").Bearer(),
         Answer::Json(200, R"([{"Id":"s1","Desktop":2}])"), Succeeds(200, R"([{"Id":"s1","Desktop":2}])")},
        {"GetApiMeTypesAsync", [](A& a) { return a.GetApiMeTypesAsync(""); },
         Sent("GET /api/Me/Types").Accept("text/plain").SwaggerOrigin(""),
         Answer::Json(200, R"([{"Id":1,"Name":"Clinician"}])"), Succeeds(200, R"([{"Id":1,"Name":"Clinician"}])")},
    });
    // clang-format on
}

// A status the operation lists gives its own message; any other gives the unexpected-status error,
// even a 2xx one such as 200 to PutApiMeCountryAsync. The two differ on an empty body: the listed
// 403 reports an empty text, the unlisted 401 no text at all. Typed 400 errors carry the decoded
// string as their result and leave the response text empty. A JSON null is an error for 200 and
// 400 alike, and a 200 that cannot be decoded fails while keeping its status.
// DeleteApiMeAvatarAsync never parses its body, so text that is not JSON does no harm there.
TEST_F(UserApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        // Text failures, with and without content.
        {"401 text", [](A& a) { return a.GetApiMeAsync(""); }, Route("GET /api/Me"),
         Answer::Text(401, "expired"), Fails(401, kUnauthorized, "expired")},
        {"403 without content", [](A& a) { return a.GetApiMeAsync(""); }, Route("GET /api/Me"),
         Answer::Empty(403), Fails(403, kForbidden, "")},
        // Typed errors: the decoded JSON string, the answer's headers.
        {"400 decoded string", [](A& a) { return a.PostApiMeAccessTokenAsync(SmsLogin()); },
         Route("POST /api/Me/AccessToken"), Answer::Json(400, R"("bad")").WithHeader("access_attempts", "2"),
         FailsWith<Text>(400, kInvalid, "", R"("bad")").Header("access_attempts", "2")},
        {"400 fixed execution text", [](A& a) { return a.GetApiMeSsoAsync("firebase", "t"); },
         Route("GET /api/Me/SSO"), Answer::Json(400, R"("no")"), FailsWith<Text>(400, kExecution, "", R"("no")")},
        {"400 null body", [](A& a) { return a.GetApiMeNameAsync("e"); }, Route("GET /api/Me/Name"),
         Answer::Json(400, "null"), NullBody(400)},
        {"200 null body", [](A& a) { return a.GetApiMeAsync(""); }, Route("GET /api/Me"),
         Answer::Json(200, "null"), NullBody(200)},
        {"200 that does not decode", [](A& a) { return a.GetApiMeAsync(""); }, Route("GET /api/Me"),
         Answer::Text(200, "<html>"),
         Fails(200, "Could not deserialize the response body stream as Tavrisk::UserDto.", "")},
        // The second factor: a 204 that the sign-in has no row for, with the masked phone number.
        {"204 to the sign-in", [](A& a) { return a.PostApiMeAccessTokenAsync(SmsLogin()); },
         Route("POST /api/Me/AccessToken"), Answer::Empty(204).WithHeader("phone_mask", "*** 12"),
         Unexpected(204, std::nullopt).Header("phone_mask", "*** 12")},
        // No 401 row.
        {"401 to the refresh", [](A& a) { return a.PostApiMeRefreshTokenAsync(Refresh("rt")); },
         Route("POST /api/Me/RefreshToken"), Answer::Text(401, "no"), Unexpected(401, "no")},
        {"401 to the single sign-on", [](A& a) { return a.GetApiMeSsoAsync("firebase", "t"); },
         Route("GET /api/Me/SSO"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        // 204 where the others answer 200, and the other way round.
        {"200 to the country", [](A& a) { return a.PutApiMeCountryAsync("GB", ""); }, Route("PUT /api/Me/Country"),
         Answer::Text(200, "ok"), Unexpected(200, "ok")},
        {"200 to the primary factor", [](A& a) { return a.PostApiMeMfaPrimaryAsync("", TokenProvider::_0); },
         Route("POST /api/Me/MFA/Primary"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        {"204 to the avatar address", [](A& a) { return a.GetApiMeAvatarAsync(); }, Route("GET /api/Me/Avatar"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
        // A body that is not read.
        {"no body read", [](A& a) { return a.DeleteApiMeAvatarAsync(); }, Route("DELETE /api/Me/Avatar"),
         Answer::Text(200, "not JSON"), Succeeds(200)},
        // An unlisted status.
        {"500", [](A& a) { return a.GetApiMeAsync(""); }, Route("GET /api/Me"), Answer::Text(500, "boom"),
         Unexpected(500, "boom")},
    });
    // clang-format on
}

// Where several arguments are absent, the row fixes which one is reported. The body comes before
// the origin in PostApiMeAsync, although the origin is the first parameter. PostApiMeAgreeAsync is
// checked one argument further each time: agreementName, then country, then swagger_Origin. Names
// are expected as the parameters are spelled, including the capital in swagger_Origin. The answer
// column is empty because no request may reach the server. PostApiMeAccessTokenAsync has no row,
// since it accepts a null body.
TEST_F(UserApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"GetApiMeAsync", [](A& a) { return a.GetApiMeAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("swagger_Origin")},
        {"PostApiMeAsync body first", [](A& a) { return a.PostApiMeAsync(std::nullopt, nullptr); }, NothingSent(),
         {}, ArgumentNull("body")},
        {"PostApiMeAsync", [](A& a) { return a.PostApiMeAsync(std::nullopt, NewUser()); }, NothingSent(), {},
         ArgumentNull("swagger_Origin")},
        {"PutApiMeAsync", [](A& a) { return a.PutApiMeAsync("", nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"PostApiMeAgreeAsync",
         [](A& a) { return a.PostApiMeAgreeAsync(std::nullopt, true, std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("agreementName")},
        {"PostApiMeAgreeAsync country",
         [](A& a) { return a.PostApiMeAgreeAsync("t", true, std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("country")},
        {"PostApiMeAgreeAsync origin", [](A& a) { return a.PostApiMeAgreeAsync("t", true, "GB", std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"PostApiMeAvatarAsync", [](A& a) { return a.PostApiMeAvatarAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("file")},
        {"PutApiMeCountryAsync", [](A& a) { return a.PutApiMeCountryAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("countryId")},
        {"GetApiMeDeviceAsync", [](A& a) { return a.GetApiMeDeviceAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("swagger_Origin")},
        {"DeleteApiMeDeviceAsync", [](A& a) { return a.DeleteApiMeDeviceAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("deviceId")},
        {"PostApiMeMfaPrimaryAsync", [](A& a) { return a.PostApiMeMfaPrimaryAsync(std::nullopt, TokenProvider::_1); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"GetApiMeNameAsync", [](A& a) { return a.GetApiMeNameAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("email")},
        {"PostApiMeNewsletterAsync", [](A& a) { return a.PostApiMeNewsletterAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("email")},
        {"PostApiMeRefreshTokenAsync", [](A& a) { return a.PostApiMeRefreshTokenAsync(nullptr); }, NothingSent(),
         {}, ArgumentNull("body")},
        {"GetApiMeSsoAsync", [](A& a) { return a.GetApiMeSsoAsync(std::nullopt, std::nullopt); }, NothingSent(),
         {}, ArgumentNull("provider")},
        {"GetApiMeSsoAsync token", [](A& a) { return a.GetApiMeSsoAsync("firebase", std::nullopt); },
         NothingSent(), {}, ArgumentNull("token")},
        {"GetApiMeTypesAsync", [](A& a) { return a.GetApiMeTypesAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("swagger_Origin")},
    });
    // clang-format on
}

// With no token held the Authorization header is still sent, as the word Bearer and a trailing
// space. Dropping the header or trimming the space would change the request and fail here.
TEST_F(UserApiConformance, BearerIsTheTokenHeldWhenTheRequestIsBuilt) {
    Tavrisk::UserAccount::SetUserAccessToken(std::nullopt);
    // An empty object rather than null, because a null body would make the call itself fail before
    // the header could be checked.
    server_.On("GET", "/api/Me", Answer::Json(200, "{}"));
    UserApi api;
    Await(api.GetApiMeAsync(""));
    // Must stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests().front().Header("Authorization"), "Bearer ")
        << "no token held: nothing after it";
}

// A multipart file part is sent with a file name even when the caller has none, and the fallback
// is the word "file", the same as the part's own name.
TEST_F(UserApiConformance, ANamelessFileIsSentAsFile) {
    server_.On("POST", "/api/Me/Avatar", Answer::Empty(200));
    UserApi api;
    Await(api.PostApiMeAvatarAsync(Portrait(std::nullopt)));
    ASSERT_EQ(server_.Requests().size(), 1u);
    // Searches for the fragment instead of comparing the whole body, which also contains the
    // boundary. On failure the full body is printed.
    EXPECT_NE(server_.Requests().front().body.find(R"(name="file"; filename="file")"), std::string::npos)
        << server_.Requests().front().body;
}

}  // namespace
