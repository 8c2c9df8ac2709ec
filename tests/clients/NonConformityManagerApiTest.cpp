/*
 * Checks the non-conformity client in three passes: what each operation sends, how it treats the
 * answers it gets, and which absent arguments stop it before a request leaves. The first two
 * passes share one record and its JSON form, so a change to either must be matched in the other.
 * The operations differ in their success status: creating and replacing a record expect 204 with
 * no result, while the reads, the deletions and the product link expect 200 with a list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/clients/release/NonConformityManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::NonConformityManagerApi;
using Tavrisk::Support::Answer;
using A = NonConformityManagerApi;

// Builds a fresh record on each call, so no row can see changes made to another row's record. Its
// JSON counterpart is kRecallJson, and the two must be edited together.
std::shared_ptr<Tavrisk::NonConformity> Recall() {
    auto record = std::make_shared<Tavrisk::NonConformity>();
    record->Name = "recall";
    // The one flag raised. With the others left at false, a flag written under the wrong member
    // name would show up in the body.
    record->PullFromSale = true;
    return record;
}

// What Recall() looks like when sent. Members it never sets are still written: three flags as
// false and CreatedAt as the first instant of year 1, not left out. The two raw literals join into
// one string, so the comma ending the first is part of the JSON.
constexpr const char* kRecallJson =
    R"({"Name":"recall","SendEmail":false,"PauseSubscriptions":false,"CancelLaunch":false,"PullFromSale":true,)"
    R"("CreatedAt":"0001-01-01T00:00:00+00:00"})";

class NonConformityManagerApiConformance : public ClientConformance<NonConformityManagerApi> {};

// The query rows fix the escaping: "a b/c&d=e" travels as id=a%20b%2Fc%26d%3De, since a bare &
// would start a second parameter. An empty id is a value and goes out as "id=". Linking a product
// puts both arguments in the query and sends a zero-length body. In the first row the answer's
// Other member is dropped on decoding, so the expected list holds Name alone.
TEST_F(NonConformityManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiNonConformityAsync", [](A& a) { return a.GetApiNonConformityAsync(kAwkward); },
         Sent("GET /api/NonConformity").Query(std::string("id=") + kAwkwardEscaped).Accept(kJson),
         Answer::Json(200, R"([{"Name":"admin","Other":1}])"), Succeeds(200, R"([{"Name":"admin"}])")},
        {"PostApiNonConformityAsync", [](A& a) { return a.PostApiNonConformityAsync(Recall()); },
         Sent("POST /api/NonConformity").ContentType(kJson).Body(kRecallJson), Answer::Empty(204), Succeeds(204)},
        {"PutApiNonConformityAsync", [](A& a) { return a.PutApiNonConformityAsync(Recall()); },
         Sent("PUT /api/NonConformity").ContentType(kJson).Body(kRecallJson), NoContentWithBody(204, "x"), Succeeds(204)},
        {"DeleteApiNonConformityAsync", [](A& a) { return a.DeleteApiNonConformityAsync(""); },
         Sent("DELETE /api/NonConformity").Query("id=").Accept(kJson), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"GetApiNonConformityProductAsync", [](A& a) { return a.GetApiNonConformityProductAsync(); },
         Sent("GET /api/NonConformity/Product").Accept(kText),
         Answer::Json(200, R"([{"Id":"p1","Name":"Viewer"}])"), Succeeds(200, R"([{"Id":"p1","Name":"Viewer"}])")},
        {"PostApiNonConformityProductAsync", [](A& a) { return a.PostApiNonConformityProductAsync("n1", "l 2"); },
         Sent("POST /api/NonConformity/Product").Query("nonConformityId=n1&productSubscriptionLevelId=l%202")
             .Accept(kJson).ContentType(kEmptyJson).Header("Content-Length", "0"),
         Answer::Json(200, R"([{"Name":"linked"}])"), Succeeds(200, R"([{"Name":"linked"}])")},
        {"DeleteApiNonConformityProductAsync", [](A& a) { return a.DeleteApiNonConformityProductAsync("l2"); },
         Sent("DELETE /api/NonConformity/Product").Query("productSubscriptionLevelId=l2").Accept(kJson),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
    });
    // clang-format on
}

// 401 and 403 have fixed messages and carry the answer's text, "" when there is none; other
// unlisted statuses end as Unexpected, with std::nullopt for an empty body. Success is specific to
// the operation: 204 is right for a creation but unexpected for a read, and 200 the reverse. A
// single object where a list is due fails to decode and is not wrapped into a list of one.
TEST_F(NonConformityManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        // No operation of this client decodes an error body.
        {"400 is unexpected", [](A& a) { return a.DeleteApiNonConformityProductAsync("l2"); },
         Route("DELETE /api/NonConformity/Product"), Answer::Json(400, R"("no")"), Unexpected(400, R"("no")")},
        {"200 creation is unexpected", [](A& a) { return a.PostApiNonConformityAsync(Recall()); },
         Route("POST /api/NonConformity"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        {"204 read is unexpected", [](A& a) { return a.GetApiNonConformityAsync("n1"); },
         Route("GET /api/NonConformity"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"200 null body", [](A& a) { return a.GetApiNonConformityProductAsync(); },
         Route("GET /api/NonConformity/Product"), Answer::Json(200, "null"), NullBody(200)},
        {"200 of another shape", [](A& a) { return a.GetApiNonConformityAsync("n1"); },
         Route("GET /api/NonConformity"), Answer::Json(200, R"({"Name":"one"})"),
         Fails(200, "Could not deserialize the response body stream as std::vector<Tavrisk::RoleDefinition>.", "")},
        {"401", [](A& a) { return a.PutApiNonConformityAsync(Recall()); }, Route("PUT /api/NonConformity"),
         Answer::Text(401, "who"), Fails(401, kUnauthorized, "who")},
        {"403 without content", [](A& a) { return a.PostApiNonConformityProductAsync("n1", "l2"); },
         Route("POST /api/NonConformity/Product"), Answer::Empty(403), Fails(403, kForbidden, "")},
        {"409", [](A& a) { return a.DeleteApiNonConformityAsync("n1"); }, Route("DELETE /api/NonConformity"),
         Answer::Text(409, "linked"), Unexpected(409, "linked")},
    });
    // clang-format on
}

// Absent means std::nullopt or a null pointer, not "". Each row leaves the answer as {} because no
// request may arrive to be answered.
TEST_F(NonConformityManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"GetApiNonConformityAsync", [](A& a) { return a.GetApiNonConformityAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("id")},
        {"PostApiNonConformityAsync", [](A& a) { return a.PostApiNonConformityAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"PutApiNonConformityAsync", [](A& a) { return a.PutApiNonConformityAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"DeleteApiNonConformityAsync", [](A& a) { return a.DeleteApiNonConformityAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("id")},
        {"PostApiNonConformityProductAsync both", [](A& a) {
             // With both missing, the error names nonConformityId, which fixes the order of the
             // checks.
             return a.PostApiNonConformityProductAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("nonConformityId")},
        {"PostApiNonConformityProductAsync second", [](A& a) {
             // A valid first argument lets the check reach the second.
             return a.PostApiNonConformityProductAsync("n1", std::nullopt); },
         NothingSent(), {}, ArgumentNull("productSubscriptionLevelId")},
        {"DeleteApiNonConformityProductAsync", [](A& a) {
             return a.DeleteApiNonConformityProductAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("productSubscriptionLevelId")},
    });
    // clang-format on
}

}  // namespace
