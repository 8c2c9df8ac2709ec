/*
 * Table-driven checks of the release client. A row pairs a name and a call on the client with the
 * request expected from it, the answer to be played back and the outcome expected from that
 * answer, and Run takes a whole table of such rows. The three tests split the work: what goes out,
 * how statuses and bodies come back, and what is refused before sending. Apk and OnBeta build the
 * bodies that several rows post, so changing a field there means changing the JSON text expected
 * in the first test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "service/clients/release/ReleaseManagerApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::ReleaseManagerApi;
using Tavrisk::Support::Answer;
using A = ReleaseManagerApi;

// Only the two members that the creation row spells out are set. Id stays unset and is expected to
// be left out of the posted JSON rather than written as null.
std::shared_ptr<Tavrisk::ReleasesDto> Apk() {
    auto release = std::make_shared<Tavrisk::ReleasesDto>();
    release->FileExtension = "apk";
    // 5000000000 lies above 4294967296, the number of values 32 bits can hold, so a size cut to 32
    // bits on its way into the JSON would make the creation row fail.
    release->SizeBytes = 5000000000;
    return release;
}

// Id and LiveAt are left alone here, yet they behave differently in the posted body: the unset Id
// is omitted, while LiveAt is expected as 0001-01-01T00:00:00+00:00, so an untouched time still
// reaches the server.
std::shared_ptr<Tavrisk::ReleasesLiveDto> OnBeta() {
    auto live = std::make_shared<Tavrisk::ReleasesLiveDto>();
    live->ReleaseId = "r1";
    live->StreamName = "beta";
    return live;
}

// TEST_F takes the suite name from this class, so renaming it also changes the names that test
// filters match.
class ReleaseManagerApiConformance : public ClientConformance<ReleaseManagerApi> {};

// Awkward and edge values are chosen to pin the encoding. An empty releaseId is still sent as
// "releaseId=", a space in "l 1" becomes %201 after the l, and a null live body goes out as the
// JSON text null. The size change has no body, so its arguments travel in the query and the
// request must still state a content type and a Content-Length of 0. Both truth values of
// showPendingLive have a row because false must be written out, not dropped.
TEST_F(ReleaseManagerApiConformance, EveryOperationSendsItsRow) {
    // This is 2^63-1, expected in the query as 9223372036854775807; a detour through double would
    // round it to 9223372036854775808. The lambda below can use the local constant without a
    // capture only while it reads the value; binding it to a reference would need a capture.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    // clang-format off
    Run({
        {"GetApiReleaseAsync", [](A& a) { return a.GetApiReleaseAsync(kAwkward); },
         Sent("GET /api/Release").Query(std::string("releaseId=") + kAwkwardEscaped).Accept(kText),
         Answer::Json(200, R"([{"Id":"r1","SizeBytes":5000000000}])"),
         Succeeds(200, R"([{"Id":"r1","SizeBytes":5000000000}])")},
        {"PostApiReleaseAsync", [](A& a) { return a.PostApiReleaseAsync(Apk()); },
         Sent("POST /api/Release").Accept(kText).ContentType(kPatchJson)
             .Body(R"({"FileExtension":"apk","SizeBytes":5000000000})"),
         Answer::Json(200, R"("made")"), Succeeds(200, R"("made")")},
        {"DeleteApiReleaseAsync", [](A& a) { return a.DeleteApiReleaseAsync(""); },
         Sent("DELETE /api/Release").Query("releaseId=").Accept(kText),
         Answer::Json(200, R"("gone")"), Succeeds(200, R"("gone")")},
        {"GetApiReleaseLiveAsync false", [](A& a) { return a.GetApiReleaseLiveAsync(false); },
         Sent("GET /api/Release/Live").Query("showPendingLive=false").Accept(kText),
         Answer::Json(200, R"([{"Id":"l1","ReleaseId":"r1"}])"), Succeeds(200, R"([{"Id":"l1","ReleaseId":"r1"}])")},
        {"GetApiReleaseLiveAsync true", [](A& a) { return a.GetApiReleaseLiveAsync(true); },
         Sent("GET /api/Release/Live").Query("showPendingLive=true").Accept(kText),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"PostApiReleaseLiveAsync", [](A& a) { return a.PostApiReleaseLiveAsync(OnBeta()); },
         Sent("POST /api/Release/Live").Accept(kText).ContentType(kPatchJson)
             .Body(R"({"ReleaseId":"r1","StreamName":"beta","LiveAt":"0001-01-01T00:00:00+00:00"})"),
         Answer::Json(200, R"("live")"), Succeeds(200, R"("live")")},
        {"PostApiReleaseLiveAsync null body", [](A& a) { return a.PostApiReleaseLiveAsync(nullptr); },
         Sent("POST /api/Release/Live").Accept(kText).ContentType(kPatchJson).Body("null"),
         Answer::Json(200, R"("live")"), Succeeds(200, R"("live")")},
        {"DeleteApiReleaseLiveAsync", [](A& a) { return a.DeleteApiReleaseLiveAsync("l 1"); },
         Sent("DELETE /api/Release/Live").Query("liveReleaseId=l%201").Accept(kText),
         Answer::Json(200, R"("gone")"), Succeeds(200, R"("gone")")},
        {"PutApiReleaseSizeAsync largest", [](A& a) { return a.PutApiReleaseSizeAsync("r1", kLargest); },
         Sent("PUT /api/Release/Size").Query("releaseId=r1&sizeBytes=9223372036854775807").Accept(kText)
             .ContentType(kEmptyText).Header("Content-Length", "0"),
         Answer::Json(200, R"("sized")"), Succeeds(200, R"("sized")")},
        {"PutApiReleaseSizeAsync negative", [](A& a) { return a.PutApiReleaseSizeAsync("r1", -1); },
         Sent("PUT /api/Release/Size").Query("releaseId=r1&sizeBytes=-1").Accept(kText).ContentType(kEmptyText),
         Answer::Json(200, R"("sized")"), Succeeds(200, R"("sized")")},
    });
    // clang-format on
}

// Here Route checks less than Sent, since the reply is the subject. A listed 400 is decoded as a
// JSON string: the decoded value is the last argument of FailsWith and the response text before it
// stays empty. A body of null fails as NullBody for 200 and 400 alike. Bare gone is not valid
// JSON, so even a 200 fails. An empty 403 carries an empty text, whereas an unexpected empty 204
// carries none at all (std::nullopt).
TEST_F(ReleaseManagerApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 typed", [](A& a) { return a.PutApiReleaseSizeAsync("r1", 0); }, Route("PUT /api/Release/Size"),
         Answer::Json(400, R"("too big")").WithHeader("X-Trace", "t1"),
         FailsWith<Text>(400, "Error occurred in the release creation.", "", R"("too big")").Header("X-Trace", "t1")},
        {"400 deletion", [](A& a) { return a.DeleteApiReleaseAsync("r1"); }, Route("DELETE /api/Release"),
         Answer::Json(400, R"("in use")"),
         FailsWith<Text>(400, "Error occurred in the release deletion.", "", R"("in use")")},
        {"400 live creation", [](A& a) { return a.PostApiReleaseLiveAsync(OnBeta()); },
         Route("POST /api/Release/Live"), Answer::Json(400, R"("no")"),
         FailsWith<Text>(400, "Error occurred in the Live Release creation.", "", R"("no")")},
        {"400 live deletion", [](A& a) { return a.DeleteApiReleaseLiveAsync("l1"); },
         Route("DELETE /api/Release/Live"), Answer::Json(400, R"("no")"),
         FailsWith<Text>(400, "Error occurred in the live release deletion.", "", R"("no")")},
        {"400 null body", [](A& a) { return a.PostApiReleaseAsync(Apk()); }, Route("POST /api/Release"),
         Answer::Json(400, "null"), NullBody(400)},
        {"400 to a list is unexpected", [](A& a) { return a.GetApiReleaseLiveAsync(true); },
         Route("GET /api/Release/Live"), Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"200 null body", [](A& a) { return a.GetApiReleaseAsync("r1"); }, Route("GET /api/Release"),
         Answer::Json(200, "null"), NullBody(200)},
        {"200 that is no JSON string", [](A& a) { return a.DeleteApiReleaseAsync("r1"); },
         Route("DELETE /api/Release"), Answer::Text(200, "gone"),
         Fails(200, "Could not deserialize the response body stream as std::string.", "")},
        {"401", [](A& a) { return a.GetApiReleaseLiveAsync(false); }, Route("GET /api/Release/Live"),
         Answer::Text(401, "who"), Fails(401, kUnauthorized, "who")},
        {"403 without content", [](A& a) { return a.PostApiReleaseAsync(nullptr); }, Route("POST /api/Release"),
         Answer::Empty(403), Fails(403, kForbidden, "")},
        {"204 is unexpected", [](A& a) { return a.PutApiReleaseSizeAsync("r1", 1); }, Route("PUT /api/Release/Size"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"500", [](A& a) { return a.GetApiReleaseAsync("r1"); }, Route("GET /api/Release"),
         Answer::Text(500, "boom"), Unexpected(500, "boom")},
    });
    // clang-format on
}

// std::nullopt means absent and must be refused by argument name with no request made, unlike the
// empty string, which the first test sends. Post operations have no row because a null body is
// allowed through; the size is a plain integer and cannot be absent.
TEST_F(ReleaseManagerApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"GetApiReleaseAsync", [](A& a) { return a.GetApiReleaseAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("releaseId")},
        {"DeleteApiReleaseAsync", [](A& a) { return a.DeleteApiReleaseAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("releaseId")},
        {"DeleteApiReleaseLiveAsync", [](A& a) { return a.DeleteApiReleaseLiveAsync(std::nullopt); }, NothingSent(),
         {}, ArgumentNull("liveReleaseId")},
        {"PutApiReleaseSizeAsync", [](A& a) { return a.PutApiReleaseSizeAsync(std::nullopt, 1); }, NothingSent(), {},
         ArgumentNull("releaseId")},
    });
    // clang-format on
}

}  // namespace
