/*
 * Checks the changelog client, which handles changelogs, their items, their subscription levels
 * and a read-only list of types. Rows given to Run pair each call with its request, the served
 * answer and the outcome. The operations differ in how creation ends: a changelog is created with
 * a 204 and no result, while an item or a subscription level returns a text with 200. Builders at
 * the top make the bodies, and their JSON has to stay in step with the strings in the rows.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/clients/content/ChangelogManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::ChangelogManagerApi;
using Tavrisk::Support::Answer;
using A = ChangelogManagerApi;

// Sets the version alone and leaves the date at its default. That default is still written out, so
// the expected JSON below holds a member that is not set here.
std::shared_ptr<Tavrisk::Changelogs> Version12() {
    auto log = std::make_shared<Tavrisk::Changelogs>();
    log->Version = "1.2";
    return log;
}

// Gives an item with nothing but a description, and the expected body is {"Description":"fix"}.
// Unlike the changelog's date, fields left unset here do not appear in the JSON.
std::shared_ptr<Tavrisk::ChangelogItem> Fix() {
    auto item = std::make_shared<Tavrisk::ChangelogItem>();
    item->Description = "fix";
    return item;
}

// Names the level and no changelog, so the expected body has SubscriptionLevelId as its one
// member.
std::shared_ptr<Tavrisk::ChangelogSubscriptionLevel> ForPro() {
    auto level = std::make_shared<Tavrisk::ChangelogSubscriptionLevel>();
    level->SubscriptionLevelId = "pro";
    return level;
}

// The JSON for Version12(), shared by the creation and change rows. The date is the first day of
// year 1 at offset zero, the value sent when no date was set. If the client began to leave out
// unset dates, or to write the offset as Z, both rows would fail.
constexpr const char* kVersion12Json = R"({"Version":"1.2","Date":"0001-01-01T00:00:00+00:00"})";

// As the rows run through the base class, a new client operation needs a row in the tables and no
// change here.
class ChangelogManagerApiConformance : public ClientConformance<ChangelogManagerApi> {};

// The reads treat their id as an optional filter in three ways: a value is escaped into the query,
// "" is sent as "id=", and std::nullopt removes the query. Creating an item or a subscription
// level accepts text and decodes the JSON string "i1" or "s1". Creating a changelog expects no
// Accept value and no result. The item change is answered with a 204 that carries content, which
// must be ignored. Types have a read and no writes.
TEST_F(ChangelogManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiChangelogAsync", [](A& a) { return a.GetApiChangelogAsync(kAwkward); },
         Sent("GET /api/Changelog").Query(std::string("id=") + kAwkwardEscaped).Accept(kJson),
         Answer::Json(200, R"([{"Id":"c1","Version":"1.2"}])"), Succeeds(200, R"([{"Id":"c1","Version":"1.2"}])")},
        {"GetApiChangelogAsync without id", [](A& a) { return a.GetApiChangelogAsync(std::nullopt); },
         Sent("GET /api/Changelog").Accept(kJson), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"PostApiChangelogAsync", [](A& a) { return a.PostApiChangelogAsync(Version12()); },
         Sent("POST /api/Changelog").ContentType(kJson).Body(kVersion12Json), Answer::Empty(204), Succeeds(204)},
        {"PutApiChangelogAsync", [](A& a) { return a.PutApiChangelogAsync(Version12()); },
         Sent("PUT /api/Changelog").ContentType(kJson).Body(kVersion12Json), Answer::Empty(204), Succeeds(204)},
        {"DeleteApiChangelogAsync", [](A& a) { return a.DeleteApiChangelogAsync("c1"); },
         Sent("DELETE /api/Changelog").Query("id=c1"), Answer::Empty(204), Succeeds(204)},
        {"GetApiChangelogItemAsync", [](A& a) { return a.GetApiChangelogItemAsync(""); },
         Sent("GET /api/Changelog/Item").Query("id=").Accept(kJson),
         Answer::Json(200, R"([{"Id":"i1","Description":"fix"}])"), Succeeds(200, R"([{"Id":"i1","Description":"fix"}])")},
        {"PostApiChangelogItemAsync", [](A& a) { return a.PostApiChangelogItemAsync(Fix()); },
         Sent("POST /api/Changelog/Item").Accept(kText).ContentType(kJson).Body(R"({"Description":"fix"})"),
         Answer::Json(200, R"("i1")"), Succeeds(200, R"("i1")")},
        {"PutApiChangelogItemAsync", [](A& a) { return a.PutApiChangelogItemAsync(Fix()); },
         Sent("PUT /api/Changelog/Item").ContentType(kJson).Body(R"({"Description":"fix"})"),
         NoContentWithBody(204, "ignored"), Succeeds(204)},
        {"DeleteApiChangelogItemAsync", [](A& a) { return a.DeleteApiChangelogItemAsync("i 1"); },
         Sent("DELETE /api/Changelog/Item").Query("id=i%201"), Answer::Empty(204), Succeeds(204)},
        {"GetApiChangelogSubscriptionLevelAsync", [](A& a) { return a.GetApiChangelogSubscriptionLevelAsync(std::nullopt); },
         Sent("GET /api/Changelog/SubscriptionLevel").Accept(kJson),
         Answer::Json(200, R"([{"Id":"s1","SubscriptionLevelId":"pro"}])"),
         Succeeds(200, R"([{"Id":"s1","SubscriptionLevelId":"pro"}])")},
        {"PostApiChangelogSubscriptionLevelAsync", [](A& a) { return a.PostApiChangelogSubscriptionLevelAsync(ForPro()); },
         Sent("POST /api/Changelog/SubscriptionLevel").Accept(kText).ContentType(kJson)
             .Body(R"({"SubscriptionLevelId":"pro"})"),
         Answer::Json(200, R"("s1")"), Succeeds(200, R"("s1")")},
        {"DeleteApiChangelogSubscriptionLevelAsync", [](A& a) { return a.DeleteApiChangelogSubscriptionLevelAsync("s1"); },
         Sent("DELETE /api/Changelog/SubscriptionLevel").Query("id=s1"), Answer::Empty(204), Succeeds(204)},
        {"GetApiChangelogTypeAsync", [](A& a) { return a.GetApiChangelogTypeAsync("t1"); },
         Sent("GET /api/Changelog/Type").Query("id=t1").Accept(kJson),
         Answer::Json(200, R"([{"Id":"t1","Name":"Fix"}])"), Succeeds(200, R"([{"Id":"t1","Name":"Fix"}])")},
    });
    // clang-format on
}

// Each status is judged by the operation that receives it. A 400 is decoded for a deletion, but
// for a read or a creation it is unexpected and its raw text is kept, so "bad" stays in quotes
// when it was served as JSON. A 200 is the success of an item creation, yet unexpected for a
// changelog creation or a deletion. The null text row shows that a creation returning a result
// needs a real value, not a JSON null.
TEST_F(ChangelogManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 deletion typed", [](A& a) { return a.DeleteApiChangelogItemAsync("i1"); },
         Route("DELETE /api/Changelog/Item"), Answer::Json(400, R"("in use")"),
         FailsWith<Text>(400, kExecutionError, "", R"("in use")")},
        {"400 deletion null body", [](A& a) { return a.DeleteApiChangelogSubscriptionLevelAsync("s1"); },
         Route("DELETE /api/Changelog/SubscriptionLevel"), Answer::Json(400, "null"), NullBody(400)},
        {"400 to a read is unexpected", [](A& a) { return a.GetApiChangelogTypeAsync(std::nullopt); },
         Route("GET /api/Changelog/Type"), Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"400 to a creation is unexpected", [](A& a) { return a.PostApiChangelogItemAsync(Fix()); },
         Route("POST /api/Changelog/Item"), Answer::Json(400, R"("bad")"), Unexpected(400, R"("bad")")},
        {"200 to a creation without result", [](A& a) { return a.PostApiChangelogAsync(Version12()); },
         Route("POST /api/Changelog"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        {"200 to a deletion", [](A& a) { return a.DeleteApiChangelogAsync("c1"); }, Route("DELETE /api/Changelog"),
         Answer::Text(200, "ok"), Unexpected(200, "ok")},
        {"204 to a read", [](A& a) { return a.GetApiChangelogTypeAsync("t1"); }, Route("GET /api/Changelog/Type"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"200 null text", [](A& a) { return a.PostApiChangelogItemAsync(Fix()); }, Route("POST /api/Changelog/Item"),
         Answer::Json(200, "null"), NullBody(200)},
        {"401 without content", [](A& a) { return a.PutApiChangelogAsync(Version12()); }, Route("PUT /api/Changelog"),
         Answer::Empty(401), Fails(401, kUnauthorized, "")},
        {"403", [](A& a) { return a.GetApiChangelogAsync(std::nullopt); }, Route("GET /api/Changelog"),
         Answer::Text(403, "no"), Fails(403, kForbidden, "no")},
        {"500 without content", [](A& a) { return a.GetApiChangelogItemAsync(std::nullopt); },
         Route("GET /api/Changelog/Item"), Answer::Empty(500), Unexpected(500, std::nullopt)},
    });
    // clang-format on
}

// Covers the operations whose argument is required: bodies for creations and changes, ids for
// deletions. The reads are left out because an absent id is valid for them, as the request table
// shows. The error has to name the parameter, and the check has to come before any request is
// sent.
TEST_F(ChangelogManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"PostApiChangelogAsync", [](A& a) { return a.PostApiChangelogAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"PutApiChangelogAsync", [](A& a) { return a.PutApiChangelogAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"DeleteApiChangelogAsync", [](A& a) { return a.DeleteApiChangelogAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("id")},
        {"PostApiChangelogItemAsync", [](A& a) { return a.PostApiChangelogItemAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"PutApiChangelogItemAsync", [](A& a) { return a.PutApiChangelogItemAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"DeleteApiChangelogItemAsync", [](A& a) { return a.DeleteApiChangelogItemAsync(std::nullopt); }, NothingSent(),
         {}, ArgumentNull("id")},
        {"PostApiChangelogSubscriptionLevelAsync", [](A& a) { return a.PostApiChangelogSubscriptionLevelAsync(nullptr); },
         NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiChangelogSubscriptionLevelAsync", [](A& a) {
             // The explicit std::nullopt stands for an absent id; an empty string would count as a
             // value.
             return a.DeleteApiChangelogSubscriptionLevelAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("id")},
    });
    // clang-format on
}

}  // namespace
