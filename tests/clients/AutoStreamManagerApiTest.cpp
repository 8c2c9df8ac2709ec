/*
 * Checks the client that lists, creates and deletes pairings of a subscription level with a
 * stream. Table rows run a call, compare the request it sends, serve an answer and compare the
 * result or failure. The constants for media types, messages and the awkward id are not defined
 * here, and the release content header is included for rows of this kind. The tests cover full
 * requests first, then answers by status, then arguments refused before sending.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/clients/release/AutoStreamManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::AutoStreamManagerApi;
using Tavrisk::Support::Answer;
using A = AutoStreamManagerApi;

// Builds a new object on each call, so no two rows share a body. Just these two fields are set,
// and the creation row expects exactly those two members in the JSON, in this order; setting
// another field here means changing that expected body too.
std::shared_ptr<Tavrisk::AutoStream> Pairing() {
    auto pairing = std::make_shared<Tavrisk::AutoStream>();
    pairing->SubscriptionLevelId = "pro";
    pairing->StreamId = "beta";
    return pairing;
}

// Adds no state or setup of its own; the tests below take Run from the base class.
class AutoStreamManagerApiConformance : public ClientConformance<AutoStreamManagerApi> {};

// The id is optional when listing: std::nullopt leaves the query out altogether. For the deletion
// it is required, but an empty string satisfies that and goes out as "id=". The awkward id's query
// starts from a std::string so that + joins text. Creation and deletion expect no Accept value,
// since their success is a 204 with nothing to decode.
TEST_F(AutoStreamManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiAutoStreamAsync", [](A& a) { return a.GetApiAutoStreamAsync(kAwkward); },
         Sent("GET /api/AutoStream").Query(std::string("id=") + kAwkwardEscaped).Accept(kJson),
         Answer::Json(200, R"([{"Id":"a1","StreamId":"beta"}])"), Succeeds(200, R"([{"Id":"a1","StreamId":"beta"}])")},
        {"GetApiAutoStreamAsync without id", [](A& a) { return a.GetApiAutoStreamAsync(std::nullopt); },
         Sent("GET /api/AutoStream").Accept(kJson), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"PostApiAutoStreamAsync", [](A& a) { return a.PostApiAutoStreamAsync(Pairing()); },
         Sent("POST /api/AutoStream").ContentType(kJson).Body(R"({"SubscriptionLevelId":"pro","StreamId":"beta"})"),
         Answer::Empty(204), Succeeds(204)},
        {"DeleteApiAutoStreamAsync", [](A& a) { return a.DeleteApiAutoStreamAsync(""); },
         Sent("DELETE /api/AutoStream").Query("id="), Answer::Empty(204), Succeeds(204)},
    });
    // clang-format on
}

// Creation and deletion succeed on 204 alone, and content sent along with it is ignored. Only the
// deletion lists 400: the JSON string "in use" is decoded into the typed failure, and a JSON null
// there becomes a null body failure. The same status on a creation is unexpected and keeps the raw
// text "bad". Listing succeeds on 200 alone, so a 204 is not taken for an empty list.
TEST_F(AutoStreamManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"204 body not read", [](A& a) { return a.PostApiAutoStreamAsync(Pairing()); }, Route("POST /api/AutoStream"),
         NoContentWithBody(204, "ignored"), Succeeds(204)},
        {"400 deletion typed", [](A& a) { return a.DeleteApiAutoStreamAsync("a1"); }, Route("DELETE /api/AutoStream"),
         Answer::Json(400, R"("in use")"), FailsWith<Text>(400, kExecutionError, "", R"("in use")")},
        {"400 deletion null body", [](A& a) { return a.DeleteApiAutoStreamAsync("a1"); },
         Route("DELETE /api/AutoStream"), Answer::Json(400, "null"), NullBody(400)},
        {"400 creation is unexpected", [](A& a) { return a.PostApiAutoStreamAsync(Pairing()); },
         Route("POST /api/AutoStream"), Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"200 creation is unexpected", [](A& a) { return a.PostApiAutoStreamAsync(Pairing()); },
         Route("POST /api/AutoStream"), Answer::Text(200, "ok"), Unexpected(200, "ok")},
        {"201 creation is unexpected", [](A& a) { return a.PostApiAutoStreamAsync(Pairing()); },
         Route("POST /api/AutoStream"), Answer::Empty(201), Unexpected(201, std::nullopt)},
        {"200 deletion is unexpected", [](A& a) { return a.DeleteApiAutoStreamAsync("a1"); },
         Route("DELETE /api/AutoStream"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        {"204 list is unexpected", [](A& a) { return a.GetApiAutoStreamAsync("a1"); }, Route("GET /api/AutoStream"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"200 list null body", [](A& a) { return a.GetApiAutoStreamAsync("a1"); }, Route("GET /api/AutoStream"),
         Answer::Json(200, "null"), NullBody(200)},
        {"401", [](A& a) { return a.DeleteApiAutoStreamAsync("a1"); }, Route("DELETE /api/AutoStream"),
         Answer::Empty(401), Fails(401, kUnauthorized, "")},
        {"403", [](A& a) { return a.GetApiAutoStreamAsync("a1"); }, Route("GET /api/AutoStream"),
         Answer::Text(403, "no"), Fails(403, kForbidden, "no")},
        {"404", [](A& a) { return a.GetApiAutoStreamAsync("a1"); }, Route("GET /api/AutoStream"),
         Answer::Text(404, "lost"), Unexpected(404, "lost")},
    });
    // clang-format on
}

// The listing has no row here because its id may be absent. The body is passed as a null pointer
// and the id as std::nullopt, and the error must carry the parameter's own name, "body" or "id".
TEST_F(AutoStreamManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"PostApiAutoStreamAsync", [](A& a) { return a.PostApiAutoStreamAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"DeleteApiAutoStreamAsync", [](A& a) { return a.DeleteApiAutoStreamAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("id")},
    });
    // clang-format on
}

}  // namespace
