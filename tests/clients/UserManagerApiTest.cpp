/*
 * Checks the user client: accounts, MFA and e-mail verification. One table covers requests and
 * successful results, another covers how statuses are read, and a third covers missing arguments
 * that must stop a call before it is sent. NewUser() and Renamed() supply bodies for creation and
 * update. The operations do not share one pattern: creation takes its answer as plain text,
 * forcing MFA and verifying return a status without a decoded value, and error bodies are either a
 * list of strings or problem details. Texts and Problem name those two error types for the
 * FailsWith rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/clients/identity/UserManagerApi.h"
#include "service/records/ProblemDetails.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::UserManagerApi;
using Texts = std::optional<std::vector<std::string>>;
using Problem = std::shared_ptr<Tavrisk::ProblemDetails>;

std::shared_ptr<Tavrisk::CreateUser> NewUser() {
    auto user = std::make_shared<Tavrisk::CreateUser>();
    // The same address also appears in that row's scripted answer, but only as sample text; the
    // answer is not computed from this value.
    user->Email = "n@x.io";
    user->UserTypeId = 2;
    return user;
}

// Only the first name is set, yet the expected update body is
// {"FirstName":"Ada","EmailConfirmed":false,"UserTypeId":0}. The flag and the type number are
// written with their defaults even when the caller never touched them, so an update meant to
// change just the name still sends both.
std::shared_ptr<Tavrisk::UpdateUser> Renamed() {
    auto user = std::make_shared<Tavrisk::UpdateUser>();
    user->FirstName = "Ada";
    return user;
}

// Carries no state or set-up of its own; the rows hold all that is particular to this client, and
// the type argument decides what their lambdas receive.
class UserManagerApiConformance : public ClientConformance<A> {};

TEST_F(UserManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiUserAsync", [](A& a) { return a.GetApiUserAsync("u 1"); },
         Sent("GET /api/User").Query("userId=u%201").Accept("application/json"),
         Answer::Json(200, R"("Ada")"), Succeeds(200, R"("Ada")")},
        {"GetApiUserAsync without an identifier", [](A& a) { return a.GetApiUserAsync(std::nullopt); },
         Sent("GET /api/User").Accept("application/json"), Answer::Json(200, R"("all")"), Succeeds(200, R"("all")")},
        {"GetApiUserAsync with an empty identifier", [](A& a) { return a.GetApiUserAsync(""); },
         Sent("GET /api/User").Query("userId=").Accept("application/json"),
         Answer::Json(200, R"("")"), Succeeds(200, R"("")")},
        {"PutApiUserAsync", [](A& a) { return a.PutApiUserAsync("u1", Renamed()); },
         Sent("PUT /api/User").Query("userId=u1").Accept("application/json")
             .ContentType("application/json-patch+json")
             .Body(R"({"FirstName":"Ada","EmailConfirmed":false,"UserTypeId":0})"),
         Answer::Json(200, R"("changed")"), Succeeds(200, R"("changed")")},
        {"PutApiUserAsync without a body", [](A& a) { return a.PutApiUserAsync("u1", nullptr); },
         Sent("PUT /api/User").Query("userId=u1").Accept("application/json")
             .ContentType("application/json-patch+json").Body("null"),
         Answer::Json(200, R"("changed")"), Succeeds(200, R"("changed")")},
        {"DeleteApiUserAsync", [](A& a) { return a.DeleteApiUserAsync("u1"); },
         Sent("DELETE /api/User").Query("userId=u1").Accept("application/json"),
         Answer::Json(200, R"("deleted")"), Succeeds(200, R"("deleted")")},
        {"PostApiUserAsync takes its answer as plain text", [](A& a) { return a.PostApiUserAsync(NewUser()); },
         Sent("POST /api/User").Accept("text/plain").ContentType("application/json")
             .Body(R"({"Email":"n@x.io","UserTypeId":2})"),
         Answer::Text(200, "created {n@x.io"), Succeeds(200, R"("created {n@x.io")")},
        {"PostApiUserAsync without a body", [](A& a) { return a.PostApiUserAsync(nullptr); },
         Sent("POST /api/User").Accept("text/plain").ContentType("application/json").Body("null"),
         Answer::Text(200, R"("quoted")"), Succeeds(200, R"("\"quoted\"")")},
        {"DeleteApiUserMfaAsync", [](A& a) { return a.DeleteApiUserMfaAsync("u1"); },
         Sent("DELETE /api/User/MFA").Query("userId=u1").Accept("application/json"),
         Answer::Json(200, R"("removed")"), Succeeds(200, R"("removed")")},
        {"PutApiUserMfaForceAsync", [](A& a) { return a.PutApiUserMfaForceAsync("u1"); },
         Sent("PUT /api/User/MFA/Force").Query("userId=u1").ContentType("application/json; charset=utf-8"),
         Answer::Empty(200), Succeeds(200)},
        {"GetApiUserVerifyAsync",
         [](A& a) { return a.GetApiUserVerifyAsync("u1", "a@b.io", "t k", "https://x.io/done"); },
         Sent("GET /api/User/Verify")
             .Query("userId=u1&email=a%40b.io&token=t%20k&redirectUrl=https%3A%2F%2Fx.io%2Fdone"),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiUserVerifyOtpAsync", [](A& a) { return a.GetApiUserVerifyOtpAsync("u1", "123456"); },
         Sent("GET /api/User/Verify/OTP").Query("userId=u1&otp=123456"), Answer::Json(200, "{}"), Succeeds(200)},
        {"GetApiUserVerifyResendAsync", [](A& a) { return a.GetApiUserVerifyResendAsync("u1"); },
         Sent("GET /api/User/Verify/Resend").Query("userId=u1"), Answer::Empty(204), Succeeds(204)},
    });
    // clang-format on
}

// Creation decodes a 400 as a JSON list even though its 200 is plain text, so the bare word taken
// fails to deserialize. Problem details map title and status to Title and Status, while code,
// which has no such member, keeps its own name and value. Verification follows other rules: 200
// and 204 succeed with the body ignored, 301 is reported as a failure with its own message,
// leaving the redirect to the caller, and 400 or 401 are unexpected. Forcing MFA accepts 200 but
// not 204.
TEST_F(UserManagerApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The standard set: 200 decoded, 400 a list of errors, 401 and 403 as text.
        {"400 decodes the list", [](A& a) { return a.DeleteApiUserAsync("u1"); },
         Route("DELETE /api/User"), Answer::Json(400, R"(["unknown user"])"),
         FailsWith<Texts>(400, "Error occurred in the user deletion.", "", R"(["unknown user"])")},
        {"401 without content", [](A& a) { return a.GetApiUserAsync("u1"); },
         Route("GET /api/User"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.DeleteApiUserMfaAsync("u1"); },
         Route("DELETE /api/User/MFA"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"200 null", [](A& a) { return a.DeleteApiUserAsync("u1"); },
         Route("DELETE /api/User"), Answer::Json(200, "null"), NullBody(200)},
        {"unlisted 500", [](A& a) { return a.PutApiUserAsync("u1", nullptr); },
         Route("PUT /api/User"), Answer::Text(500, "boom"), Unexpected(500, "boom")},
        // Rows that depart from it.
        {"GetApiUserAsync 400 reads as a failed creation", [](A& a) { return a.GetApiUserAsync("u1"); },
         Route("GET /api/User"), Answer::Json(400, R"(["x"])"),
         FailsWith<Texts>(400, "Error occurred in the user creation.", "", R"(["x"])")},
        {"PutApiUserAsync 400", [](A& a) { return a.PutApiUserAsync("u1", nullptr); },
         Route("PUT /api/User"), Answer::Json(400, R"(["x"])"),
         FailsWith<Texts>(400, "Error occurred in the user update.", "", R"(["x"])")},
        {"PostApiUserAsync 400", [](A& a) { return a.PostApiUserAsync(NewUser()); },
         Route("POST /api/User"), Answer::Json(400, R"(["taken"])"),
         FailsWith<Texts>(400, "Error occurred in the user creation.", "", R"(["taken"])")},
        {"PostApiUserAsync 400 not JSON", [](A& a) { return a.PostApiUserAsync(NewUser()); },
         Route("POST /api/User"), Answer::Text(400, "taken"),
         Fails(400, "Could not deserialize the response body stream as std::vector<std::string>.", "")},
        {"PostApiUserAsync 400 null", [](A& a) { return a.PostApiUserAsync(NewUser()); },
         Route("POST /api/User"), Answer::Json(400, "null"), NullBody(400)},
        {"DeleteApiUserMfaAsync 400", [](A& a) { return a.DeleteApiUserMfaAsync("u1"); },
         Route("DELETE /api/User/MFA"), Answer::Json(400, R"(["x"])"),
         FailsWith<Texts>(400, "Error occurred in the user MFA removal.", "", R"(["x"])")},
        {"PutApiUserMfaForceAsync 400 carries problem details", [](A& a) { return a.PutApiUserMfaForceAsync("u1"); },
         Route("PUT /api/User/MFA/Force"), Answer::Json(400, R"({"title":"No phone","status":400,"code":7})"),
         FailsWith<Problem>(400, "Error in processing request.", "", R"({"Title":"No phone","Status":400,"code":7})")},
        {"PutApiUserMfaForceAsync 204", [](A& a) { return a.PutApiUserMfaForceAsync("u1"); },
         Route("PUT /api/User/MFA/Force"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"verification 200", [](A& a) { return a.GetApiUserVerifyResendAsync("u1"); },
         Route("GET /api/User/Verify/Resend"), Answer::Text(200, "sent"), Succeeds(200)},
        {"verification 301 handed back", [](A& a) { return a.GetApiUserVerifyAsync("u", "e", "t", "r"); },
         Route("GET /api/User/Verify"), Answer::Empty(301), Fails(301, "Redirect user to the page in request.", "")},
        {"verification 401 is unexpected", [](A& a) { return a.GetApiUserVerifyOtpAsync("u1", "1"); },
         Route("GET /api/User/Verify/OTP"), Answer::Text(401, "no"), Unexpected(401, "no")},
        {"verification 400 is unexpected", [](A& a) { return a.GetApiUserVerifyResendAsync("u1"); },
         Route("GET /api/User/Verify/Resend"), Answer::Empty(400), Unexpected(400, std::nullopt)},
    });
    // clang-format on
}

// The verification rows pin the order userId, email, token, redirectUrl by leaving more than one
// argument out: with all four absent the error names userId, with email and token absent it names
// email, and with token and redirectUrl absent it names token. Only the last of these rows omits a
// single argument. Reordering the checks in the client would therefore change which name is
// reported. The OTP row supplies the user so that the check reaches otp. GetApiUserAsync has no
// row because its identifier is optional, and neither has creation, which accepts a null body.
TEST_F(UserManagerApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        {"PutApiUserAsync", [](A& a) { return a.PutApiUserAsync(std::nullopt, Renamed()); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"DeleteApiUserAsync", [](A& a) { return a.DeleteApiUserAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"DeleteApiUserMfaAsync", [](A& a) { return a.DeleteApiUserMfaAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"PutApiUserMfaForceAsync", [](A& a) { return a.PutApiUserMfaForceAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"GetApiUserVerifyAsync all absent",
         [](A& a) { return a.GetApiUserVerifyAsync(std::nullopt, std::nullopt, std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"GetApiUserVerifyAsync email", [](A& a) { return a.GetApiUserVerifyAsync("u", std::nullopt, std::nullopt, "r"); },
         NothingSent(), {}, ArgumentNull("email")},
        {"GetApiUserVerifyAsync token", [](A& a) { return a.GetApiUserVerifyAsync("u", "e", std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("token")},
        {"GetApiUserVerifyAsync redirectUrl", [](A& a) { return a.GetApiUserVerifyAsync("u", "e", "t", std::nullopt); },
         NothingSent(), {}, ArgumentNull("redirectUrl")},
        {"GetApiUserVerifyOtpAsync", [](A& a) { return a.GetApiUserVerifyOtpAsync("u", std::nullopt); },
         NothingSent(), {}, ArgumentNull("otp")},
        {"GetApiUserVerifyResendAsync", [](A& a) { return a.GetApiUserVerifyResendAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("userId")},
    });
    // clang-format on
}

}  // namespace
