/*
 * Checks the reporting client, whose two operations are plain reads without a body. One table
 * fixes the requests and the decoding of good answers, the other fixes what empty bodies and other
 * statuses turn into. No table of absent arguments is needed, because the month count is passed as
 * a number and the sign-up read takes nothing.
 */
#include <gtest/gtest.h>

#include "service/clients/content/ReportingManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::ReportingManagerApi;
using Tavrisk::Support::Answer;
using A = ReportingManagerApi;

class ReportingManagerApiConformance : public ClientConformance<ReportingManagerApi> {};

// The month count is not range-checked by the client: 0 and -1 are sent as they stand, leaving
// their meaning to the server. In the first row the answer also holds a Count of 7 while the
// expected result lists only Name, so that extra member must not make decoding fail.
TEST_F(ReportingManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiReportingMauAsync", [](A& a) { return a.GetApiReportingMauAsync(12); },
         Sent("GET /api/Reporting/MAU").Query("monthCount=12").Accept(kJson),
         Answer::Json(200, R"([{"Name":"2026-01","Count":7}])"), Succeeds(200, R"([{"Name":"2026-01"}])")},
        {"GetApiReportingMauAsync negative", [](A& a) { return a.GetApiReportingMauAsync(-1); },
         Sent("GET /api/Reporting/MAU").Query("monthCount=-1").Accept(kJson), Answer::Json(200, "[]"),
         Succeeds(200, "[]")},
        {"GetApiReportingMauAsync zero", [](A& a) { return a.GetApiReportingMauAsync(0); },
         Sent("GET /api/Reporting/MAU").Query("monthCount=0").Accept(kJson), Answer::Json(200, "[]"),
         Succeeds(200, "[]")},
        {"GetApiReportingSignupsMonthAsync", [](A& a) { return a.GetApiReportingSignupsMonthAsync(); },
         Sent("GET /api/Reporting/Signups/Month").Accept(kJson),
         Answer::Json(200, R"([{"Name":"2026-02"}])"), Succeeds(200, R"([{"Name":"2026-02"}])")},
    });
    // clang-format on
}

// An empty 200 body fails as NullBody instead of passing for an empty list; the server has to send
// [] for that. A 400 counts as unexpected here and keeps its raw text.
TEST_F(ReportingManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"200 empty body", [](A& a) { return a.GetApiReportingMauAsync(1); }, Route("GET /api/Reporting/MAU"),
         Answer::Json(200, ""), NullBody(200)},
        {"401", [](A& a) { return a.GetApiReportingSignupsMonthAsync(); }, Route("GET /api/Reporting/Signups/Month"),
         Answer::Text(401, "who"), Fails(401, kUnauthorized, "who")},
        {"403 without content", [](A& a) { return a.GetApiReportingMauAsync(1); }, Route("GET /api/Reporting/MAU"),
         Answer::Empty(403), Fails(403, kForbidden, "")},
        {"400 is unexpected", [](A& a) { return a.GetApiReportingMauAsync(1); }, Route("GET /api/Reporting/MAU"),
         Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"204 is unexpected", [](A& a) { return a.GetApiReportingSignupsMonthAsync(); },
         Route("GET /api/Reporting/Signups/Month"), Answer::Empty(204), Unexpected(204, std::nullopt)},
    });
    // clang-format on
}

}  // namespace
