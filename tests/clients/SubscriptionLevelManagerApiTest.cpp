/*
 * Puts the subscription-level client through a single table whose rows hold a label, a call, the
 * request expected, a scripted answer and the outcome expected. Rows built with Sent spell out the
 * query, headers or body, while those built with Route name only method and path, since they are
 * about how a status is read. Pro() supplies the level that the writing rows send, and the fixture
 * passes the table to Run. A row that expects no request leaves its answer slot as {}.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/clients/commerce/SubscriptionLevelManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::SubscriptionLevelManagerApi;
using Text = std::optional<std::string>;

// Builds a new level on every call, so rows share no object. Id stays unset and is missing from
// the expected POST body, while IsDiagnostic appears there as false although nothing here sets it.
std::shared_ptr<Tavrisk::SubscriptionLevel> Pro() {
    auto level = std::make_shared<Tavrisk::SubscriptionLevel>();
    level->Name = "Pro";
    // The POST row repeats this number and the name in its body literal, so the two places must
    // change together.
    level->SizeBytes = 1024;
    return level;
}

// The body is empty because everything specific to this client sits in the rows; the alias A ties
// the fixture and the row lambdas to the same client type.
class SubscriptionLevelManagerApiConformance : public ClientConformance<A> {};

// The identifier "l/1&2" must reach the query as l%2F1%262: / becomes %2F, & becomes %26, and the
// last 2 is the plain digit. A null level is still sent, as the JSON text null, but an absent
// identifier stops the call before any request. An empty list is a success, whereas a 200 holding
// null is a failure. A 400 is decoded for POST and DELETE; on the list call it is unexpected and
// keeps its raw text, quotes included.
TEST_F(SubscriptionLevelManagerApiConformance, Table) {
    // clang-format off
    Run({
        {"GetApiSubscriptionLevelAsync", [](A& a) { return a.GetApiSubscriptionLevelAsync(); },
         Sent("GET /api/SubscriptionLevel").Accept("text/plain"),
         Answer::Json(200, R"([{"Id":"l1","Name":"Pro","SizeBytes":1024,"IsDiagnostic":false}])"),
         Succeeds(200, R"([{"Id":"l1","Name":"Pro","SizeBytes":1024,"IsDiagnostic":false}])")},
        {"PostApiSubscriptionLevelAsync", [](A& a) { return a.PostApiSubscriptionLevelAsync(Pro()); },
         Sent("POST /api/SubscriptionLevel").Accept("text/plain").ContentType("application/json-patch+json")
             .Body(R"({"Name":"Pro","SizeBytes":1024,"IsDiagnostic":false})"),
         Answer::Json(200, R"("l1")"), Succeeds(200, R"("l1")")},
        {"PostApiSubscriptionLevelAsync without a body", [](A& a) { return a.PostApiSubscriptionLevelAsync(nullptr); },
         Sent("POST /api/SubscriptionLevel").Accept("text/plain").ContentType("application/json-patch+json").Body("null"),
         Answer::Json(200, R"("l1")"), Succeeds(200, R"("l1")")},
        {"DeleteApiSubscriptionLevelAsync", [](A& a) { return a.DeleteApiSubscriptionLevelAsync("l/1&2"); },
         Sent("DELETE /api/SubscriptionLevel").Query("subscriptionLevelId=l%2F1%262").Accept("text/plain"),
         Answer::Json(200, R"("removed")"), Succeeds(200, R"("removed")")},
        // The standard set: 200 decoded, 401 and 403 as text; the writes decode a 400 as a JSON text.
        {"empty list", [](A& a) { return a.GetApiSubscriptionLevelAsync(); },
         Route("GET /api/SubscriptionLevel"), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"200 null", [](A& a) { return a.GetApiSubscriptionLevelAsync(); },
         Route("GET /api/SubscriptionLevel"), Answer::Json(200, "null"), NullBody(200)},
        {"401 without content", [](A& a) { return a.PostApiSubscriptionLevelAsync(Pro()); },
         Route("POST /api/SubscriptionLevel"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.GetApiSubscriptionLevelAsync(); },
         Route("GET /api/SubscriptionLevel"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"PostApiSubscriptionLevelAsync 400", [](A& a) { return a.PostApiSubscriptionLevelAsync(Pro()); },
         Route("POST /api/SubscriptionLevel"), Answer::Json(400, R"("name taken")"),
         FailsWith<Text>(400, "Error occurred in the SubscriptionLevel modification.", "", R"("name taken")")},
        {"DeleteApiSubscriptionLevelAsync 400", [](A& a) { return a.DeleteApiSubscriptionLevelAsync("l1"); },
         Route("DELETE /api/SubscriptionLevel"), Answer::Json(400, R"("in use")"),
         FailsWith<Text>(400, "Error occurred in the SubscriptionLevel Deletion.", "", R"("in use")")},
        {"the list answered 400 is unexpected", [](A& a) { return a.GetApiSubscriptionLevelAsync(); },
         Route("GET /api/SubscriptionLevel"), Answer::Json(400, R"("x")"), Unexpected(400, R"("x")")},
        {"unlisted 204", [](A& a) { return a.DeleteApiSubscriptionLevelAsync("l1"); },
         Route("DELETE /api/SubscriptionLevel"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"identifier absent", [](A& a) { return a.DeleteApiSubscriptionLevelAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("subscriptionLevelId")},
    });
    // clang-format on
}

}  // namespace
