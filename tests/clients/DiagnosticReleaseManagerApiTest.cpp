/*
 * Checks the diagnostic release client in three passes over the same kind of row: what a call
 * sends, how its answer is interpreted, and which absent argument stops it. The first pass uses
 * Sent, which spells out query, headers and body; the second uses Route, which names just method
 * and path, because there the answer is the subject. Shared header values, messages and the
 * awkward id come from the release content helpers, and InFrance supplies the creation body.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/clients/release/DiagnosticReleaseManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::DiagnosticReleaseManagerApi;
using Tavrisk::Support::Answer;
using A = DiagnosticReleaseManagerApi;

// Leaves the other members unset, so the creation row can expect exactly
// {"ReleaseId":"r1","CountryId":"FR"} as the body. Each call returns a new object, so rows do not
// share one.
std::shared_ptr<Tavrisk::DiagnosticRelease> InFrance() {
    auto release = std::make_shared<Tavrisk::DiagnosticRelease>();
    release->ReleaseId = "r1";
    release->CountryId = "FR";
    return release;
}

// An empty subclass gives the three tests below their own suite name while the row runner comes
// from the base.
class DiagnosticReleaseManagerApiConformance : public ClientConformance<DiagnosticReleaseManagerApi> {};

// An empty string is a value, not an absent one: the status read with "r1", "" and "FR" must send
// subscriptionLevelId= between the other two pairs. The status update carries its arguments in the
// query and has no body, so its row demands Content-Length 0 together with a content type. The
// creation is answered by a 204 followed by stray bytes and must still succeed without a value.
// Query pairs are expected in parameter order.
TEST_F(DiagnosticReleaseManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiDiagnosticReleaseAsync", [](A& a) { return a.GetApiDiagnosticReleaseAsync(); },
         Sent("GET /api/DiagnosticRelease").Accept(kJson),
         Answer::Json(200, R"([{"Id":"d1","CountryId":"FR"}])"), Succeeds(200, R"([{"Id":"d1","CountryId":"FR"}])")},
        {"PostApiDiagnosticReleaseAsync", [](A& a) { return a.PostApiDiagnosticReleaseAsync(InFrance()); },
         Sent("POST /api/DiagnosticRelease").ContentType(kJson).Body(R"({"ReleaseId":"r1","CountryId":"FR"})"),
         NoContentWithBody(204, "ignored"), Succeeds(204)},
        {"DeleteApiDiagnosticReleaseAsync", [](A& a) { return a.DeleteApiDiagnosticReleaseAsync(kAwkward); },
         Sent("DELETE /api/DiagnosticRelease").Query(std::string("id=") + kAwkwardEscaped),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiDiagnosticReleaseCountriesAsync", [](A& a) { return a.GetApiDiagnosticReleaseCountriesAsync(); },
         Sent("GET /api/DiagnosticRelease/Countries").Accept(kJson),
         Answer::Json(200, R"([{"Name":"France","Code":"FR"}])"), Succeeds(200, R"([{"Name":"France","Code":"FR"}])")},
        {"GetApiDiagnosticReleaseStatusAsync", [](A& a) { return a.GetApiDiagnosticReleaseStatusAsync("r1", "", "FR"); },
         Sent("GET /api/DiagnosticRelease/Status").Query("releaseId=r1&subscriptionLevelId=&countryId=FR").Accept(kJson),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"PutApiDiagnosticReleaseStatusAsync", [](A& a) { return a.PutApiDiagnosticReleaseStatusAsync("r1", "pro", "FR"); },
         Sent("PUT /api/DiagnosticRelease/Status").Query("releaseId=r1&subscriptionLevelId=pro&countryId=FR")
             .Accept(kJson).ContentType(kEmptyJson).Header("Content-Length", "0"),
         Answer::Json(200, R"([{"Id":"d1"}])"), Succeeds(200, R"([{"Id":"d1"}])")},
    });
    // clang-format on
}

// The same status means different things per operation. A 204 completes a creation but is
// unexpected for the status update, which needs a list; a 200 is the reverse for creation and
// deletion. A 400 is decoded for the deletion alone. Empty content also shows differently: a
// listed 403 reports "" as its text, while an unexpected 401 reports no text at all, std::nullopt.
TEST_F(DiagnosticReleaseManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 deletion typed", [](A& a) { return a.DeleteApiDiagnosticReleaseAsync("d1"); },
         Route("DELETE /api/DiagnosticRelease"), Answer::Json(400, R"("in use")"),
         FailsWith<Text>(400, kExecutionError, "", R"("in use")")},
        {"400 deletion null body", [](A& a) { return a.DeleteApiDiagnosticReleaseAsync("d1"); },
         Route("DELETE /api/DiagnosticRelease"), Answer::Json(400, "null"), NullBody(400)},
        {"400 to a list is unexpected", [](A& a) { return a.GetApiDiagnosticReleaseStatusAsync("r", "s", "c"); },
         Route("GET /api/DiagnosticRelease/Status"), Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"200 creation is unexpected", [](A& a) { return a.PostApiDiagnosticReleaseAsync(InFrance()); },
         Route("POST /api/DiagnosticRelease"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        {"200 deletion is unexpected", [](A& a) { return a.DeleteApiDiagnosticReleaseAsync("d1"); },
         Route("DELETE /api/DiagnosticRelease"), Answer::Text(200, "ok"), Unexpected(200, "ok")},
        {"204 to a list is unexpected", [](A& a) { return a.PutApiDiagnosticReleaseStatusAsync("r", "s", "c"); },
         Route("PUT /api/DiagnosticRelease/Status"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"200 null body", [](A& a) { return a.GetApiDiagnosticReleaseAsync(); }, Route("GET /api/DiagnosticRelease"),
         Answer::Json(200, "null"), NullBody(200)},
        {"401", [](A& a) { return a.GetApiDiagnosticReleaseAsync(); }, Route("GET /api/DiagnosticRelease"),
         Answer::Text(401, "who"), Fails(401, kUnauthorized, "who")},
        {"403", [](A& a) { return a.PostApiDiagnosticReleaseAsync(InFrance()); }, Route("POST /api/DiagnosticRelease"),
         Answer::Empty(403), Fails(403, kForbidden, "")},
        // The country list has no 401 and 403 rows.
        {"401 to the countries", [](A& a) { return a.GetApiDiagnosticReleaseCountriesAsync(); },
         Route("GET /api/DiagnosticRelease/Countries"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"403 to the countries", [](A& a) { return a.GetApiDiagnosticReleaseCountriesAsync(); },
         Route("GET /api/DiagnosticRelease/Countries"), Answer::Text(403, "no"), Unexpected(403, "no")},
        {"502", [](A& a) { return a.GetApiDiagnosticReleaseCountriesAsync(); },
         Route("GET /api/DiagnosticRelease/Countries"), Answer::Text(502, "gateway"), Unexpected(502, "gateway")},
    });
    // clang-format on
}

// The answer column is {} because no request may go out. Absent means nullptr for the body and
// std::nullopt for a string.
TEST_F(DiagnosticReleaseManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"PostApiDiagnosticReleaseAsync", [](A& a) { return a.PostApiDiagnosticReleaseAsync(nullptr); },
         NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiDiagnosticReleaseAsync", [](A& a) { return a.DeleteApiDiagnosticReleaseAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("id")},
        {"GetApiDiagnosticReleaseStatusAsync all", [](A& a) {
             // With three arguments absent the error must name releaseId, so the checks run in
             // parameter order and stop at the first failure.
             return a.GetApiDiagnosticReleaseStatusAsync(std::nullopt, std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("releaseId")},
        {"GetApiDiagnosticReleaseStatusAsync level first", [](A& a) {
             // The first argument is present and two are missing; the second must be reported, not
             // the third.
             return a.GetApiDiagnosticReleaseStatusAsync("r", std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("subscriptionLevelId")},
        {"PutApiDiagnosticReleaseStatusAsync country", [](A& a) {
             // The update has the same three parameters as the read; this row reaches its last
             // check by filling in the first two.
             return a.PutApiDiagnosticReleaseStatusAsync("r", "s", std::nullopt); },
         NothingSent(), {}, ArgumentNull("countryId")},
    });
    // clang-format on
}

}  // namespace
