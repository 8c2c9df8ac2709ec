/*
 * Table tests for the PasswordManagerApi client, run through the shared conformance fixture. A row
 * pairs a call with the request or route it concerns, a canned answer and the expected outcome;
 * Change and Delegate build the bodies that the posting rows send. The tables go from the requests
 * sent, through the handling of statuses and bodies, to the arguments that stop a call before it
 * reaches the network.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/access/PasswordManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::IdNewPasswordToken;
using Tavrisk::OldNewPassword;
using Tavrisk::PasswordManagerApi;
using Tavrisk::Support::Answer;
using A = PasswordManagerApi;
using Text = std::optional<std::string>;

// Body for the change rows. Both values appear again in the JSON text that
// EveryOperationSendsItsRow expects, so the two have to be edited together.
std::shared_ptr<OldNewPassword> Change() {
    auto body = std::make_shared<OldNewPassword>();
    body->OldPassword = "old";
    body->NewPassword = "new";
    return body;
}

// Body for the delegate rows. The expected JSON lists exactly these two fields, so another one set
// here would have to be added there too.
std::shared_ptr<IdNewPasswordToken> Delegate() {
    auto body = std::make_shared<IdNewPasswordToken>();
    body->Id = "u1";
    body->Token = "t";
    return body;
}

// Binds the shared fixture to PasswordManagerApi, which is the type the lambdas in the rows are
// called with.
class PasswordManagerApiConformance : public ClientConformance<PasswordManagerApi> {};

// A null body pointer is accepted for the change: it goes out as the JSON text null, still with
// its content type. The reset e-mail takes no origin argument, so its row names no such header,
// and its empty redirect stays in the query as "redirectUrl=" instead of being dropped.
TEST_F(PasswordManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"PostApiPasswordChangeAsync", [](A& a) { return a.PostApiPasswordChangeAsync("", Change()); },
         Sent("POST /api/Password/Change").SwaggerOrigin("").ContentType("application/json-patch+json")
             .Body(R"({"OldPassword":"old","NewPassword":"new"})"),
         Answer::Empty(204), Succeeds(204)},
        {"PostApiPasswordChangeAsync without a body", [](A& a) { return a.PostApiPasswordChangeAsync("", nullptr); },
         Sent("POST /api/Password/Change").SwaggerOrigin("").ContentType("application/json-patch+json").Body("null"),
         Answer::Empty(204), Succeeds(204)},
        {"PostApiPasswordChangeDelegateAsync", [](A& a) { return a.PostApiPasswordChangeDelegateAsync("o", Delegate()); },
         Sent("POST /api/Password/Change/Delegate").SwaggerOrigin("o").Accept("application/json")
             .ContentType("application/json-patch+json").Body(R"({"Id":"u1","Token":"t"})"),
         Answer::Empty(204), NullBody(204)},  // a 204 carries no content, so no record to decode
        {"GetApiPasswordForgotAsync", [](A& a) { return a.GetApiPasswordForgotAsync("a@b.c", "", "MY_TAVRISK_PROD"); },
         Sent("GET /api/Password/Forgot").Query("email=a%40b.c&redirectUrl=&resetPasswordUrl=MY_TAVRISK_PROD"),
         Answer::Empty(204), Succeeds(204)},
    });
    // clang-format on
}

// The 400 bodies are decoded as a JSON string, so "unknown" in its quotes becomes the typed value
// of the error. A literal null ends in the null-body failure, while text that is not JSON, such as
// <html>, gives a failure that names the target type. For the delegate, the HTTP status decides
// and not the body: a 200 whose JSON says StatusCode 204 is still unexpected.
TEST_F(PasswordManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 decoded string", [](A& a) { return a.GetApiPasswordForgotAsync("e", "", "r"); },
         Route("GET /api/Password/Forgot"), Answer::Json(400, R"("unknown")"),
         FailsWith<Text>(400, "Invalid information.", "", R"("unknown")")},
        {"400 null body", [](A& a) { return a.GetApiPasswordForgotAsync("e", "", "r"); },
         Route("GET /api/Password/Forgot"), Answer::Json(400, "null"), NullBody(400)},
        {"400 that does not decode", [](A& a) { return a.GetApiPasswordForgotAsync("e", "", "r"); },
         Route("GET /api/Password/Forgot"), Answer::Text(400, "<html>"),
         Fails(400, "Could not deserialize the response body stream as std::string.", "")},
        {"401 to the change", [](A& a) { return a.PostApiPasswordChangeAsync("", Change()); },
         Route("POST /api/Password/Change"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 to the change", [](A& a) { return a.PostApiPasswordChangeAsync("", Change()); },
         Route("POST /api/Password/Change"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        // No 401 row for the reset e-mail; 200 is not its success either.
        {"401 to the reset e-mail", [](A& a) { return a.GetApiPasswordForgotAsync("e", "", "r"); },
         Route("GET /api/Password/Forgot"), Answer::Text(401, "x"), Unexpected(401, "x")},
        {"200 to the reset e-mail", [](A& a) { return a.GetApiPasswordForgotAsync("e", "", "r"); },
         Route("GET /api/Password/Forgot"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        // The decoded 204: only one that carries the record succeeds.
        {"200 to the delegate", [](A& a) { return a.PostApiPasswordChangeDelegateAsync("", Delegate()); },
         Route("POST /api/Password/Change/Delegate"), Answer::Json(200, R"({"StatusCode":204})"),
         Unexpected(200, R"({"StatusCode":204})")},
        {"400 to the delegate", [](A& a) { return a.PostApiPasswordChangeDelegateAsync("", Delegate()); },
         Route("POST /api/Password/Change/Delegate"), Answer::Json(400, R"("weak")"),
         FailsWith<Text>(400, "Error in password change.", "", R"("weak")")},
    });
    // clang-format on
}

// The three reset e-mail rows each supply one argument more than the row before, which shows the
// order of the checks: email, redirectUrl, resetPasswordUrl. The delegate row passes a null body
// as well, yet swagger_Origin is the argument named.
TEST_F(PasswordManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"GetApiPasswordForgotAsync", [](A& a) { return a.GetApiPasswordForgotAsync(std::nullopt, std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("email")},
        {"GetApiPasswordForgotAsync redirect", [](A& a) { return a.GetApiPasswordForgotAsync("e", std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("redirectUrl")},
        {"GetApiPasswordForgotAsync reset page", [](A& a) { return a.GetApiPasswordForgotAsync("e", "", std::nullopt); },
         NothingSent(), {}, ArgumentNull("resetPasswordUrl")},
        {"PostApiPasswordChangeAsync", [](A& a) { return a.PostApiPasswordChangeAsync(std::nullopt, Change()); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"PostApiPasswordChangeDelegateAsync", [](A& a) { return a.PostApiPasswordChangeDelegateAsync(std::nullopt, nullptr); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
    });
    // clang-format on
}

}  // namespace
