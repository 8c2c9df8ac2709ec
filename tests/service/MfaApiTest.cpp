/*
 * Table tests for the MfaApi client. Each row holds a case name, a lambda that makes the call, the
 * request or route concerned, the canned answer and the expected outcome, and Run from the shared
 * conformance fixture takes the rows. The three tables cover what goes out on success, how a
 * status and its body become a result or an error, and which argument is named when one is absent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/access/MfaApi.h"
#include "service/records/ProblemDetails.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::MfaApi;
using Tavrisk::ProblemDetails;
using Tavrisk::Support::Answer;
using A = MfaApi;
using Problem = std::shared_ptr<ProblemDetails>;

// Message expected with the decoded 400 error. The server's own title is not part of it; that text
// belongs to the decoded record.
constexpr const char* kProblem = "Error in processing request.";
// Uses lower-case names and carries an extra traceId, while the row that decodes it expects a
// record written as Title and Status alone.
constexpr const char* kProblemBody = R"({"title":"Bad code","status":400,"traceId":"t1"})";

// Binds the shared fixture to MfaApi, so that the lambdas in the rows receive an MfaApi reference.
class MfaApiConformance : public ClientConformance<MfaApi> {};

// Some values are there to show the query encoding: "+44 7700" goes out as %2B44%207700, because a
// bare plus in a query is commonly read back as a space. An empty origin is a valid value and is
// still sent, unlike an absent one. The removal and both set-up calls succeed with 200, the SMS
// request and both verifications with 204. The SMS request is the one row that names a bearer
// token.
TEST_F(MfaApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"DeleteApiMfaAsync", [](A& a) { return a.DeleteApiMfaAsync(""); },
         Sent("DELETE /api/MFA").SwaggerOrigin(""), Answer::Json(200, "{}"), Succeeds(200)},
        {"GetApiMfaSetupAuthenticatorAsync", [](A& a) { return a.GetApiMfaSetupAuthenticatorAsync("o"); },
         Sent("GET /api/MFA/Setup/Authenticator").SwaggerOrigin("o").Accept("text/plain"),
         Answer::Json(200, R"({"HashCode":"h","QrCode":"q"})"), Succeeds(200, R"({"HashCode":"h","QrCode":"q"})")},
        {"GetApiMfaSetupSmsAsync", [](A& a) { return a.GetApiMfaSetupSmsAsync("+44 7700", ""); },
         Sent("GET /api/MFA/Setup/SMS").Query("phoneNumber=%2B44%207700").SwaggerOrigin(""),
         Answer::Empty(200), Succeeds(200)},
        {"GetApiMfaSmsAsync", [](A& a) { return a.GetApiMfaSmsAsync("a+b@x.io", ""); },
         Sent("GET /api/MFA/SMS").Query("email=a%2Bb%40x.io").SwaggerOrigin("").Bearer(),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiMfaVerifyAuthenticatorAsync", [](A& a) { return a.GetApiMfaVerifyAuthenticatorAsync("123456", ""); },
         Sent("GET /api/MFA/Verify/Authenticator").Query("token=123456").SwaggerOrigin(""),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiMfaVerifySmsAsync", [](A& a) { return a.GetApiMfaVerifySmsAsync("07700", "654321", ""); },
         Sent("GET /api/MFA/Verify/SMS").Query("phoneNumber=07700&token=654321").SwaggerOrigin(""),
         Answer::Empty(204), Succeeds(204)},
    });
    // clang-format on
}

// Success is tied to one exact status per operation: a 204 to the removal and a 200 to a
// verification are both unexpected, although both lie in the 2xx range. An empty JSON body on a
// 400 and a literal null on a 200 end in the same null-body failure.
TEST_F(MfaApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 problem record", [](A& a) { return a.DeleteApiMfaAsync(""); }, Route("DELETE /api/MFA"),
         Answer::Json(400, kProblemBody), FailsWith<Problem>(400, kProblem, "", R"({"Title":"Bad code","Status":400})")},
        {"400 null body", [](A& a) { return a.GetApiMfaVerifySmsAsync("p", "t", ""); }, Route("GET /api/MFA/Verify/SMS"),
         Answer::Json(400, ""), NullBody(400)},
        {"401 without content", [](A& a) { return a.GetApiMfaSetupSmsAsync("p", ""); }, Route("GET /api/MFA/Setup/SMS"),
         Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 text", [](A& a) { return a.GetApiMfaVerifyAuthenticatorAsync("t", ""); },
         Route("GET /api/MFA/Verify/Authenticator"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"200 null authenticator", [](A& a) { return a.GetApiMfaSetupAuthenticatorAsync(""); },
         Route("GET /api/MFA/Setup/Authenticator"), Answer::Json(200, "null"), NullBody(200)},
        // The SMS request has no error rows: 401 is not expected either, and shows its body.
        {"SMS 401", [](A& a) { return a.GetApiMfaSmsAsync("e", ""); }, Route("GET /api/MFA/SMS"),
         Answer::Text(401, "who?"), Unexpected(401, "who?")},
        {"SMS 200", [](A& a) { return a.GetApiMfaSmsAsync("e", ""); }, Route("GET /api/MFA/SMS"),
         Answer::Empty(200), Unexpected(200, std::nullopt)},
        // The success status of the other kind.
        {"204 to the removal", [](A& a) { return a.DeleteApiMfaAsync(""); }, Route("DELETE /api/MFA"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"200 to a verification", [](A& a) { return a.GetApiMfaVerifyAuthenticatorAsync("t", ""); },
         Route("GET /api/MFA/Verify/Authenticator"), Answer::Text(200, "ok"), Unexpected(200, "ok")},
        {"500", [](A& a) { return a.GetApiMfaSetupSmsAsync("p", ""); }, Route("GET /api/MFA/Setup/SMS"),
         Answer::Text(500, "boom"), Unexpected(500, "boom")},
    });
    // clang-format on
}

// Absent means std::nullopt; an empty string counts as present. Where several arguments are
// missing, the first in parameter order is named: with both missing, the SMS set-up reports
// phoneNumber, and the SMS request reports swagger_Origin once its email is given. The answer
// column stays empty because no request is expected.
TEST_F(MfaApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"DeleteApiMfaAsync", [](A& a) { return a.DeleteApiMfaAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("swagger_Origin")},
        {"GetApiMfaSetupAuthenticatorAsync", [](A& a) { return a.GetApiMfaSetupAuthenticatorAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"GetApiMfaSetupSmsAsync", [](A& a) { return a.GetApiMfaSetupSmsAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("phoneNumber")},
        {"GetApiMfaSmsAsync", [](A& a) { return a.GetApiMfaSmsAsync(std::nullopt, std::nullopt); }, NothingSent(),
         {}, ArgumentNull("email")},
        {"GetApiMfaSmsAsync origin", [](A& a) { return a.GetApiMfaSmsAsync("e", std::nullopt); }, NothingSent(), {},
         ArgumentNull("swagger_Origin")},
        {"GetApiMfaVerifyAuthenticatorAsync", [](A& a) { return a.GetApiMfaVerifyAuthenticatorAsync(std::nullopt, ""); },
         NothingSent(), {}, ArgumentNull("token")},
        {"GetApiMfaVerifySmsAsync", [](A& a) { return a.GetApiMfaVerifySmsAsync(std::nullopt, std::nullopt, ""); },
         NothingSent(), {}, ArgumentNull("phoneNumber")},
        {"GetApiMfaVerifySmsAsync token", [](A& a) { return a.GetApiMfaVerifySmsAsync("p", std::nullopt, ""); },
         NothingSent(), {}, ArgumentNull("token")},
    });
    // clang-format on
}

}  // namespace
