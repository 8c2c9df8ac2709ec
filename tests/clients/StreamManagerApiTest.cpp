/*
 * Checks the stream client, covering streams themselves and the users attached to them. Calls are
 * run against played answers in three tables: requests with good results, then failing or unlisted
 * statuses, then absent arguments. Beta and AdaOnBeta build the posted bodies and are used by both
 * the request table and the status table. Shared constants such as kText and kAwkward come in
 * through the using-directives, so a change to them reaches other suites too.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/clients/release/StreamManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::StreamManagerApi;
using Tavrisk::Support::Answer;
using A = StreamManagerApi;

// Name alone is set; the creation row expects exactly {"Name":"beta"}, so the unset Id must not
// appear.
std::shared_ptr<Tavrisk::StreamDto> Beta() {
    auto stream = std::make_shared<Tavrisk::StreamDto>();
    stream->Name = "beta";
    return stream;
}

// Email is expected before StreamName in the posted JSON, and its @ stays as it is there; the
// removal row sends the same address in a query, where it has to become %40.
std::shared_ptr<Tavrisk::AddUserStream> AdaOnBeta() {
    auto user = std::make_shared<Tavrisk::AddUserStream>();
    user->Email = "ada@x.io";
    user->StreamName = "beta";
    return user;
}

class StreamManagerApiConformance : public ClientConformance<StreamManagerApi> {};

// Reading a user's streams must keep a null entry: ["beta",null] comes back with both elements, so
// the list holds optional strings and callers have to allow for gaps. Removal passes the stream
// name before the email, both as plain strings, so swapping them would compile and only the
// expected query would reveal it. A null stream is posted as null, not refused, and an empty
// streamId is still sent.
TEST_F(StreamManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiStreamAsync", [](A& a) { return a.GetApiStreamAsync(); },
         Sent("GET /api/Stream").Accept(kText),
         Answer::Json(200, R"([{"Id":"s1","Name":"beta"}])"), Succeeds(200, R"([{"Id":"s1","Name":"beta"}])")},
        {"PostApiStreamAsync", [](A& a) { return a.PostApiStreamAsync(Beta()); },
         Sent("POST /api/Stream").Accept(kText).ContentType(kPatchJson).Body(R"({"Name":"beta"})"),
         Answer::Json(200, R"("made")"), Succeeds(200, R"("made")")},
        {"PostApiStreamAsync null body", [](A& a) { return a.PostApiStreamAsync(nullptr); },
         Sent("POST /api/Stream").Accept(kText).ContentType(kPatchJson).Body("null"),
         Answer::Json(200, R"("made")"), Succeeds(200, R"("made")")},
        {"DeleteApiStreamAsync", [](A& a) { return a.DeleteApiStreamAsync(""); },
         Sent("DELETE /api/Stream").Query("streamId=").Accept(kText),
         Answer::Json(200, R"("gone")"), Succeeds(200, R"("gone")")},
        {"GetApiStreamUserAsync", [](A& a) { return a.GetApiStreamUserAsync("u1"); },
         Sent("GET /api/Stream/User").Query("userId=u1").Accept(kText),
         Answer::Json(200, R"(["beta",null])"), Succeeds(200, R"(["beta",null])")},
        {"PostApiStreamUserAsync", [](A& a) { return a.PostApiStreamUserAsync(AdaOnBeta()); },
         Sent("POST /api/Stream/User").Accept(kText).ContentType(kPatchJson)
             .Body(R"({"Email":"ada@x.io","StreamName":"beta"})"),
         Answer::Json(200, R"("added")"), Succeeds(200, R"("added")")},
        {"DeleteApiStreamUserAsync", [](A& a) { return a.DeleteApiStreamUserAsync("beta", "ada@x.io"); },
         Sent("DELETE /api/Stream/User").Query("streamName=beta&email=ada%40x.io").Accept(kText),
         Answer::Json(200, R"("removed")"), Succeeds(200, R"("removed")")},
        {"GetApiStreamUserListAsync", [](A& a) { return a.GetApiStreamUserListAsync(kAwkward); },
         Sent("GET /api/Stream/User/List").Query(std::string("streamName=") + kAwkwardEscaped).Accept(kText),
         Answer::Json(200, R"([{"FullName":"Ada L","Email":"ada@x.io"}])"),
         Succeeds(200, R"([{"FullName":"Ada L","Email":"ada@x.io"}])")},
    });
    // clang-format on
}

// Adding and removing a user expect the same 400 message, so the text alone does not tell a caller
// which of the two failed. An empty JSON body counts as null, for 400 as well as 200. Success
// means 200 and nothing else: a 201 with the very body that a 200 would accept, "made", is
// unexpected and keeps its quotes, since the body is reported raw instead of being decoded.
TEST_F(StreamManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 stream creation", [](A& a) { return a.PostApiStreamAsync(Beta()); }, Route("POST /api/Stream"),
         Answer::Json(400, R"("taken")"), FailsWith<Text>(400, "Error occurred in the Stream creation.", "", R"("taken")")},
        {"400 stream deletion", [](A& a) { return a.DeleteApiStreamAsync("s1"); }, Route("DELETE /api/Stream"),
         Answer::Json(400, R"("in use")"),
         FailsWith<Text>(400, "Error occurred in the Stream deletion.", "", R"("in use")")},
        {"400 user added", [](A& a) { return a.PostApiStreamUserAsync(AdaOnBeta()); }, Route("POST /api/Stream/User"),
         Answer::Json(400, R"("no")"), FailsWith<Text>(400, "Error occurred in the Subscription creation.", "", R"("no")")},
        {"400 user removed", [](A& a) { return a.DeleteApiStreamUserAsync("beta", "e"); },
         Route("DELETE /api/Stream/User"), Answer::Json(400, R"("no")"),
         FailsWith<Text>(400, "Error occurred in the Subscription creation.", "", R"("no")")},
        {"400 empty body", [](A& a) { return a.DeleteApiStreamUserAsync("beta", "e"); },
         Route("DELETE /api/Stream/User"), Answer::Json(400, ""), NullBody(400)},
        {"400 to a read is unexpected", [](A& a) { return a.GetApiStreamAsync(); }, Route("GET /api/Stream"),
         Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"200 empty body", [](A& a) { return a.GetApiStreamUserAsync("u1"); }, Route("GET /api/Stream/User"),
         Answer::Json(200, ""), NullBody(200)},
        {"401", [](A& a) { return a.GetApiStreamUserListAsync("beta"); }, Route("GET /api/Stream/User/List"),
         Answer::Text(401, "who"), Fails(401, kUnauthorized, "who")},
        {"403", [](A& a) { return a.PostApiStreamAsync(Beta()); }, Route("POST /api/Stream"),
         Answer::Empty(403), Fails(403, kForbidden, "")},
        {"201 is unexpected", [](A& a) { return a.PostApiStreamAsync(Beta()); }, Route("POST /api/Stream"),
         Answer::Json(201, R"("made")"), Unexpected(201, R"("made")")},
        {"204 is unexpected", [](A& a) { return a.DeleteApiStreamAsync("s1"); }, Route("DELETE /api/Stream"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
    });
    // clang-format on
}

// With both arguments absent the error must name streamName, which fixes the order of the checks;
// the following row passes "beta" so that email is the first one missing. PostApiStreamAsync is
// left out because its null body is a valid request in the first table.
TEST_F(StreamManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"DeleteApiStreamAsync", [](A& a) { return a.DeleteApiStreamAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("streamId")},
        {"GetApiStreamUserAsync", [](A& a) { return a.GetApiStreamUserAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("userId")},
        {"DeleteApiStreamUserAsync both", [](A& a) { return a.DeleteApiStreamUserAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("streamName")},
        {"DeleteApiStreamUserAsync email", [](A& a) { return a.DeleteApiStreamUserAsync("beta", std::nullopt); },
         NothingSent(), {}, ArgumentNull("email")},
        {"GetApiStreamUserListAsync", [](A& a) { return a.GetApiStreamUserListAsync(std::nullopt); }, NothingSent(),
         {}, ArgumentNull("streamName")},
    });
    // clang-format on
}

}  // namespace
