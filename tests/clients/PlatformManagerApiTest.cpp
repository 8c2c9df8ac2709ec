/*
 * Checks the platform client's list, save and delete calls: first the requests and decoded
 * results, then the answers that fail, then the one argument that may not be absent. Saving and
 * deleting answer with a JSON string, so the quotes belong to the body. They also decode a 400,
 * each under its own message, which the list call does not.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/clients/release/PlatformManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::PlatformManagerApi;
using Tavrisk::Support::Answer;
using A = PlatformManagerApi;

// Sets the name and leaves the identifier unset; the expected body {"Name":"Android"} shows that
// an unset Id is left out, not written as null.
std::shared_ptr<Tavrisk::PlatformDto> Android() {
    auto platform = std::make_shared<Tavrisk::PlatformDto>();
    platform->Name = "Android";
    return platform;
}

class PlatformManagerApiConformance : public ClientConformance<PlatformManagerApi> {};

// A null platform is not refused: it goes out as the JSON text null with the same headers. The
// list row answers with an Extra member that the result must not contain. For the deletion the
// identifier travels in the query, so its &, = and / must be escaped to stay inside platformId.
TEST_F(PlatformManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiPlatformAsync", [](A& a) { return a.GetApiPlatformAsync(); },
         Sent("GET /api/Platform").Accept(kText),
         Answer::Json(200, R"([{"Id":"p1","Name":"Android","Extra":1}])"), Succeeds(200, R"([{"Id":"p1","Name":"Android"}])")},
        {"PostApiPlatformAsync", [](A& a) { return a.PostApiPlatformAsync(Android()); },
         Sent("POST /api/Platform").Accept(kText).ContentType(kPatchJson).Body(R"({"Name":"Android"})"),
         Answer::Json(200, R"("saved")"), Succeeds(200, R"("saved")")},
        {"PostApiPlatformAsync null body", [](A& a) { return a.PostApiPlatformAsync(nullptr); },
         Sent("POST /api/Platform").Accept(kText).ContentType(kPatchJson).Body("null"),
         Answer::Json(200, R"("saved")"), Succeeds(200, R"("saved")")},
        {"DeleteApiPlatformAsync", [](A& a) { return a.DeleteApiPlatformAsync(kAwkward); },
         Sent("DELETE /api/Platform").Query(std::string("platformId=") + kAwkwardEscaped).Accept(kText),
         Answer::Json(200, R"("gone")"), Succeeds(200, R"("gone")")},
    });
    // clang-format on
}

// A 400 to a write keeps its decoded body in the failure, with the separate text left empty; if
// that body is null, the outcome is NullBody(400) instead of the operation's message. A 200 with
// the bare text saved fails because it lacks the quotes of a JSON string. 401 and 403 keep their
// text undecoded, and 201 is unexpected even though its body would decode.
TEST_F(PlatformManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 modification", [](A& a) { return a.PostApiPlatformAsync(Android()); }, Route("POST /api/Platform"),
         Answer::Json(400, R"("taken")"),
         FailsWith<Text>(400, "Error occurred in the platform modification.", "", R"("taken")")},
        {"400 deletion", [](A& a) { return a.DeleteApiPlatformAsync("p1"); }, Route("DELETE /api/Platform"),
         Answer::Json(400, R"("in use")"),
         FailsWith<Text>(400, "Error occurred in the platform Deletion.", "", R"("in use")")},
        {"400 null body", [](A& a) { return a.DeleteApiPlatformAsync("p1"); }, Route("DELETE /api/Platform"),
         Answer::Json(400, "null"), NullBody(400)},
        {"400 to the list is unexpected", [](A& a) { return a.GetApiPlatformAsync(); }, Route("GET /api/Platform"),
         Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"200 null body", [](A& a) { return a.GetApiPlatformAsync(); }, Route("GET /api/Platform"),
         Answer::Json(200, "null"), NullBody(200)},
        {"200 that is no JSON string", [](A& a) { return a.PostApiPlatformAsync(Android()); },
         Route("POST /api/Platform"), Answer::Text(200, "saved"),
         Fails(200, "Could not deserialize the response body stream as std::string.", "")},
        {"401 without content", [](A& a) { return a.DeleteApiPlatformAsync("p1"); }, Route("DELETE /api/Platform"),
         Answer::Empty(401), Fails(401, kUnauthorized, "")},
        {"403", [](A& a) { return a.GetApiPlatformAsync(); }, Route("GET /api/Platform"),
         Answer::Text(403, "no"), Fails(403, kForbidden, "no")},
        {"201 is unexpected", [](A& a) { return a.PostApiPlatformAsync(Android()); }, Route("POST /api/Platform"),
         Answer::Json(201, R"("saved")"), Unexpected(201, R"("saved")")},
        {"500 without content", [](A& a) { return a.GetApiPlatformAsync(); }, Route("GET /api/Platform"),
         Answer::Empty(500), Unexpected(500, std::nullopt)},
    });
    // clang-format on
}

// Deletion alone appears here: the list takes no argument, and saving accepts a null platform.
TEST_F(PlatformManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"DeleteApiPlatformAsync", [](A& a) { return a.DeleteApiPlatformAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("platformId")},
    });
    // clang-format on
}

}  // namespace
