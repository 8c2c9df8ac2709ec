/*
 * Checks the operations of CadroV2Api with tables of rows that the ClientConformance fixture runs.
 * A row names its case, makes one call through a lambda, states the request expected on the wire,
 * supplies the server's answer and states how the call has to end. The first test looks at
 * requests and success results, the second at how statuses and bodies become results or
 * exceptions, and the third at arguments refused before a request goes out. The builders ahead of
 * the tests make the request bodies that the rows share, so a change to a builder has to be
 * matched in the expected body text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "service/access/CadroV2Api.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::CadroFinishUploadRequest;
using Tavrisk::CadroStartUploadRequest;
using Tavrisk::CadroV2Api;
using Tavrisk::PartETag;
using Tavrisk::S3Event;
using Tavrisk::Support::Answer;
using A = CadroV2Api;
using Text = std::optional<std::string>;
using Texts = std::vector<std::string>;

// The placeholder in angle brackets is literal text of the expected message; no row fills in a
// code. The rows for a 400 decoded from JSON and for a 400 read as plain text both expect it,
// while the webhook's 400 has a message of its own.
constexpr const char* kExecution = "Error in execution. Header: [ErrorCode:<error_code>]";
// Serves as the answer and as the expected result in the rows of GetApiCadroV2Async and
// GetApiCadroV2SessionAsync, so a property lost on its way through the typed result would show as
// a difference.
constexpr const char* kDownload =
    R"({"Url":"https://store.example/p","DecryptionKey":{"Iv":"aXY=","Key":"a2V5"}})";
// A list of one item that has nothing but its Id; the row of GetApiCadroV2SharedAsync covers the
// empty list instead.
constexpr const char* kScans = R"({"Items":[{"Id":"s1"}]})";

// Returns a new object for each call, so one row cannot alter what another sends. The POST row
// compares the whole body with {"FileName":"scan.zip","NumberOfParts":2}: a property left unset
// must not appear there, not even as null, and setting one more property here means extending that
// text.
std::shared_ptr<CadroStartUploadRequest> Start() {
    auto body = std::make_shared<CadroStartUploadRequest>();
    body->FileName = "scan.zip";
    // Two parts are asked for, and the answer in the POST row accordingly lists two Urls, "u1" and
    // "u2".
    body->NumberOfParts = 2;
    return body;
}

// Builds the nested case: a record holding a list of records. The PUT row expects it written
// through to the inner level, as "Parts":[{"PartNumber":1,"ETag":"e1"}], after ScanId and
// UploadId.
std::shared_ptr<CadroFinishUploadRequest> Finish() {
    auto part = std::make_shared<PartETag>();
    part->PartNumber = 1;
    // Has nothing to do with the "e1" in Event(); the two values travel in different requests.
    part->ETag = "e1";
    auto body = std::make_shared<CadroFinishUploadRequest>();
    body->ScanId = "s1";
    body->UploadId = "u1";
    // The inner braces make a vector of one element, which has to be sent as an array even though
    // it holds a single part.
    body->Parts = std::vector<std::shared_ptr<PartETag>>{part};
    return body;
}

// Sets Id alone, yet the first EventBridge row also looks for a "time": key, so that property is
// written without having been set here. No row states its value, and for that reason the
// EventBridge rows test fragments with BodyContains rather than the exact text with Body. The keys
// on the wire are lower case, "id" for the member Id.
std::shared_ptr<S3Event> Event() {
    auto event = std::make_shared<S3Event>();
    event->Id = "e1";
    return event;
}

// Adds no members. It fixes the client type, which is the A& that the row lambdas receive, and
// gives the tests their suite name.
class CadroV2ApiConformance : public ClientConformance<CadroV2Api> {};

// Rows with a name suffix show that absent and empty differ. For the Scan/Info call an empty scan
// is sent as "scanId=", while an absent scan in Scan/AV leaves the parameter out. An absent list
// in Revoke is written as the JSON text null, but an empty list in Share as []. An absent
// aws-eventbridge value means no such header. Query texts are given in escaped form, so "a b&c"
// has to arrive as a%20b%26c. Truth values come back normalised: the text "True" yields true. The
// Space row uses sizes beyond 32 bits, such as 5000000000.
TEST_F(CadroV2ApiConformance, EveryOperationSendsItsRow) {
    // The expected Accept value where the answer is JSON, and the expected Content-Type where a
    // JSON body is sent. The operations that return a truth value ask for text/plain instead.
    const std::string json = "application/json";
    // Expected on the PUT calls that carry their arguments in the query and have no body: Extend,
    // Private, Public and Share/Me. It includes the charset, unlike the type used with a real JSON
    // body, so the two constants are not interchangeable. The DELETE row has no body either and
    // names no content type.
    const std::string emptyJson = "application/json; charset=utf-8";
    // clang-format off
    Run({
        {"PostApiCadroV2Async", [](A& a) { return a.PostApiCadroV2Async(Start()); },
         Sent("POST /api/Cadro/V2").Accept(json).ContentType(json).Body(R"({"FileName":"scan.zip","NumberOfParts":2})"),
         Answer::Json(200, R"({"Id":"s9","Urls":["u1","u2"]})"), Succeeds(200, R"({"Id":"s9","Urls":["u1","u2"]})")},
        {"PutApiCadroV2Async", [](A& a) { return a.PutApiCadroV2Async(Finish()); },
         Sent("PUT /api/Cadro/V2").ContentType(json)
             .Body(R"({"ScanId":"s1","UploadId":"u1","Parts":[{"PartNumber":1,"ETag":"e1"}]})"),
         Answer::Empty(204), Succeeds(204)},
        {"DeleteApiCadroV2Async", [](A& a) { return a.DeleteApiCadroV2Async("a b&c"); },
         Sent("DELETE /api/Cadro/V2").Query("scanId=a%20b%26c"), Answer::Empty(204), Succeeds(204)},
        {"GetApiCadroV2Async", [](A& a) { return a.GetApiCadroV2Async("s1"); },
         Sent("GET /api/Cadro/V2").Query("scanId=s1").Accept(json).Bearer(), Answer::Json(200, kDownload),
         Succeeds(200, kDownload)},
        {"PostApiCadroV2EventBridgeAsync", [](A& a) { return a.PostApiCadroV2EventBridgeAsync("v,1 x", Event()); },
         Sent("POST /api/Cadro/V2/EventBridge").Header("aws-eventbridge", "v,1 x").ContentType(json)
             .BodyContains(R"("id":"e1")").BodyContains(R"("time":)"),
         Answer::Empty(200), Succeeds(200)},
        {"PostApiCadroV2EventBridgeAsync without its header", [](A& a) { return a.PostApiCadroV2EventBridgeAsync(std::nullopt, Event()); },
         Sent("POST /api/Cadro/V2/EventBridge").Header("aws-eventbridge", std::nullopt).ContentType(json)
             .BodyContains(R"("id":"e1")"),
         Answer::Empty(200), Succeeds(200)},
        {"PutApiCadroV2ExtendAsync", [](A& a) { return a.PutApiCadroV2ExtendAsync("s1", "P30D"); },
         Sent("PUT /api/Cadro/V2/Extend").Query("scanId=s1&lifeDuration=P30D").ContentType(emptyJson),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiCadroV2MyAsync", [](A& a) { return a.GetApiCadroV2MyAsync(); },
         Sent("GET /api/Cadro/V2/My").Accept(json), Answer::Json(200, kScans), Succeeds(200, kScans)},
        {"PutApiCadroV2PrivateAsync", [](A& a) { return a.PutApiCadroV2PrivateAsync("s1"); },
         Sent("PUT /api/Cadro/V2/Private").Query("scanId=s1").ContentType(emptyJson), Answer::Empty(204), Succeeds(204)},
        {"PutApiCadroV2PublicAsync", [](A& a) { return a.PutApiCadroV2PublicAsync("s1"); },
         Sent("PUT /api/Cadro/V2/Public").Query("scanId=s1").Accept(json).ContentType(emptyJson),
         Answer::Json(200, R"({"Uuid":"p1"})"), Succeeds(200, R"({"Uuid":"p1"})")},
        {"PutApiCadroV2RevokeAsync", [](A& a) { return a.PutApiCadroV2RevokeAsync("s1", Texts{"a@x.io"}); },
         Sent("PUT /api/Cadro/V2/Revoke").Query("scanId=s1").ContentType(json).Body(R"(["a@x.io"])"),
         Answer::Empty(204), Succeeds(204)},
        {"PutApiCadroV2RevokeAsync without a list", [](A& a) { return a.PutApiCadroV2RevokeAsync("s1", std::nullopt); },
         Sent("PUT /api/Cadro/V2/Revoke").Query("scanId=s1").ContentType(json).Body("null"),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiCadroV2ScanAvAsync", [](A& a) { return a.GetApiCadroV2ScanAvAsync("s1"); },
         Sent("GET /api/Cadro/V2/Scan/AV").Query("scanId=s1").Accept("text/plain"), Answer::Text(200, "true"),
         Succeeds(200, "true")},
        {"GetApiCadroV2ScanAvAsync without a scan", [](A& a) { return a.GetApiCadroV2ScanAvAsync(std::nullopt); },
         Sent("GET /api/Cadro/V2/Scan/AV").Accept("text/plain"), Answer::Text(200, "false"), Succeeds(200, "false")},
        {"GetApiCadroV2ScanInfoAsync", [](A& a) { return a.GetApiCadroV2ScanInfoAsync("s1"); },
         Sent("GET /api/Cadro/V2/Scan/Info").Query("scanId=s1").Accept(json).Bearer(),
         Answer::Json(200, R"({"CadroScan":{"Id":"s1"}})"), Succeeds(200, R"({"CadroScan":{"Id":"s1"}})")},
        {"GetApiCadroV2ScanInfoAsync with an empty scan", [](A& a) { return a.GetApiCadroV2ScanInfoAsync(""); },
         Sent("GET /api/Cadro/V2/Scan/Info").Query("scanId=").Accept(json).Bearer(), Answer::Json(200, "{}"),
         Succeeds(200, "{}")},
        {"GetApiCadroV2ScanMetaAsync", [](A& a) { return a.GetApiCadroV2ScanMetaAsync(std::nullopt); },
         Sent("GET /api/Cadro/V2/Scan/Meta").Accept(json), Answer::Json(200, R"({"SharedWith":["b@x.io"]})"),
         Succeeds(200, R"({"SharedWith":["b@x.io"]})")},
        {"GetApiCadroV2ScanPublicAsync", [](A& a) { return a.GetApiCadroV2ScanPublicAsync("s1"); },
         Sent("GET /api/Cadro/V2/Scan/Public").Query("scanId=s1").Accept("text/plain"), Answer::Text(200, "True"),
         Succeeds(200, "true")},
        {"GetApiCadroV2SessionAsync", [](A& a) { return a.GetApiCadroV2SessionAsync("x 1"); },
         Sent("GET /api/Cadro/V2/Session").Query("sessionId=x%201").Accept(json), Answer::Json(200, kDownload),
         Succeeds(200, kDownload)},
        {"PutApiCadroV2ShareAsync", [](A& a) { return a.PutApiCadroV2ShareAsync("s1", Texts{}); },
         Sent("PUT /api/Cadro/V2/Share").Query("scanId=s1").ContentType(json).Body("[]"), Answer::Empty(204),
         Succeeds(204)},
        {"PutApiCadroV2ShareMeAsync", [](A& a) { return a.PutApiCadroV2ShareMeAsync("s1"); },
         Sent("PUT /api/Cadro/V2/Share/Me").Query("scanId=s1").ContentType(emptyJson), Answer::Empty(204),
         Succeeds(204)},
        {"GetApiCadroV2SharedAsync", [](A& a) { return a.GetApiCadroV2SharedAsync(); },
         Sent("GET /api/Cadro/V2/Shared").Accept(json), Answer::Json(200, R"({"Items":[]})"),
         Succeeds(200, R"({"Items":[]})")},
        {"GetApiCadroV2SimpleAsync", [](A& a) { return a.GetApiCadroV2SimpleAsync(false); },
         Sent("GET /api/Cadro/V2/Simple").Query("activeOnly=false").Accept(json).Bearer(),
         Answer::Json(200, R"({"Storage":{"UsedSpace":1,"TotalSpace":2},"Items":[]})"),
         Succeeds(200, R"({"Storage":{"UsedSpace":1,"TotalSpace":2},"Items":[]})")},
        {"GetApiCadroV2SimpleAsync true", [](A& a) { return a.GetApiCadroV2SimpleAsync(true); },
         Sent("GET /api/Cadro/V2/Simple").Query("activeOnly=true").Accept(json).Bearer(), Answer::Json(200, "{}"),
         Succeeds(200, "{}")},
        {"GetApiCadroV2SimpleAsync without a value", [](A& a) { return a.GetApiCadroV2SimpleAsync(std::nullopt); },
         Sent("GET /api/Cadro/V2/Simple").Accept(json).Bearer(), Answer::Json(200, "{}"), Succeeds(200, "{}")},
        {"GetApiCadroV2SpaceAsync", [](A& a) { return a.GetApiCadroV2SpaceAsync(); },
         Sent("GET /api/Cadro/V2/Space").Accept(json),
         Answer::Json(200, R"({"UsedSpace":5000000000,"TotalSpace":10000000000})"),
         Succeeds(200, R"({"UsedSpace":5000000000,"TotalSpace":10000000000})")},
        {"PostApiCadroV2ThumbnailsAsync", [](A& a) { return a.PostApiCadroV2ThumbnailsAsync(Texts{"s2", "s1"}); },
         Sent("POST /api/Cadro/V2/Thumbnails").Accept(json).Bearer().ContentType(json).Body(R"(["s2","s1"])"),
         Answer::Json(200, R"(["t2","t1"])"), Succeeds(200, R"(["t2","t1"])")},
    });
    // clang-format on
}

// Rows here state just the route and concentrate on the outcome. A JSON 400 that decodes gives the
// result "gone" with an empty response text, whereas a 400 read as text has "no scan" in both
// places. A status the operation does not list is unexpected even if it means success, as 204 for
// the list or 200 for the sharing. Truth values read from text ignore case and surrounding blanks,
// so " FALSE\n" is false, but quotes, "1" and missing content end in std::invalid_argument. The
// EventBridge call without a result succeeds whatever its body holds.
TEST_F(CadroV2ApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        // The standard answers.
        {"400 decoded string", [](A& a) { return a.GetApiCadroV2Async("s1"); }, Route("GET /api/Cadro/V2"),
         Answer::Json(400, R"("gone")"), FailsWith<Text>(400, kExecution, "", R"("gone")")},
        {"400 without a body", [](A& a) { return a.GetApiCadroV2Async("s1"); }, Route("GET /api/Cadro/V2"),
         Answer::Json(400, ""), NullBody(400)},
        {"400 that does not decode", [](A& a) { return a.PostApiCadroV2Async(Start()); }, Route("POST /api/Cadro/V2"),
         Answer::Json(400, R"({"error":1})"), Fails(400, "Could not deserialize the response body stream as std::string.", "")},
        {"401 without content", [](A& a) { return a.GetApiCadroV2SimpleAsync(false); }, Route("GET /api/Cadro/V2/Simple"),
         Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 text", [](A& a) { return a.GetApiCadroV2MyAsync(); }, Route("GET /api/Cadro/V2/My"),
         Answer::Text(403, "not yours"), Fails(403, "OAuth - Forbidden", "not yours")},
        {"200 null body", [](A& a) { return a.GetApiCadroV2MyAsync(); }, Route("GET /api/Cadro/V2/My"),
         Answer::Json(200, "null"), NullBody(200)},
        {"a body that is not read", [](A& a) { return a.PostApiCadroV2EventBridgeAsync("", Event()); },
         Route("POST /api/Cadro/V2/EventBridge"), Answer::Text(200, "not JSON"), Succeeds(200)},
        // Success statuses of the other kind.
        {"204 to the list", [](A& a) { return a.GetApiCadroV2MyAsync(); }, Route("GET /api/Cadro/V2/My"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"200 to the sharing", [](A& a) { return a.PutApiCadroV2ShareAsync("s1", Texts{}); }, Route("PUT /api/Cadro/V2/Share"),
         Answer::Text(200, "ok"), Unexpected(200, "ok")},
        {"204 to the space", [](A& a) { return a.GetApiCadroV2SpaceAsync(); }, Route("GET /api/Cadro/V2/Space"),
         Answer::Empty(204), Unexpected(204, std::nullopt)},
        // Truth values read from text.
        {"FALSE with blanks", [](A& a) { return a.GetApiCadroV2ScanAvAsync("s1"); }, Route("GET /api/Cadro/V2/Scan/AV"),
         Answer::Text(200, " FALSE\n"), Succeeds(200, "false")},
        {"true in quotes", [](A& a) { return a.GetApiCadroV2ScanAvAsync("s1"); }, Route("GET /api/Cadro/V2/Scan/AV"),
         Answer::Text(200, R"("true")"), Throws<std::invalid_argument>()},
        {"1", [](A& a) { return a.GetApiCadroV2ScanPublicAsync("s1"); }, Route("GET /api/Cadro/V2/Scan/Public"),
         Answer::Text(200, "1"), Throws<std::invalid_argument>()},
        {"no content", [](A& a) { return a.GetApiCadroV2ScanPublicAsync("s1"); }, Route("GET /api/Cadro/V2/Scan/Public"),
         Answer::Empty(200), Throws<std::invalid_argument>()},
        // The text-read 400 of the truth-value operations.
        {"400 text", [](A& a) { return a.GetApiCadroV2ScanAvAsync("s1"); }, Route("GET /api/Cadro/V2/Scan/AV"),
         Answer::Text(400, "no scan"), FailsWith<Text>(400, kExecution, "no scan", R"("no scan")")},
        {"400 empty text", [](A& a) { return a.GetApiCadroV2ScanPublicAsync("s1"); }, Route("GET /api/Cadro/V2/Scan/Public"),
         Answer::Text(400, ""), FailsWith<Text>(400, kExecution, "", R"("")")},
        // The webhook: its own 400 text, no 401 row.
        {"webhook 400", [](A& a) { return a.PostApiCadroV2EventBridgeAsync("", Event()); },
         Route("POST /api/Cadro/V2/EventBridge"), Answer::Json(400, R"("bad")"),
         FailsWith<Text>(400, "Error in webhook setup", "", R"("bad")")},
        {"webhook 401", [](A& a) { return a.PostApiCadroV2EventBridgeAsync("", Event()); },
         Route("POST /api/Cadro/V2/EventBridge"), Answer::Text(401, "x"), Unexpected(401, "x")},
        {"500 without content", [](A& a) { return a.GetApiCadroV2SessionAsync("x"); }, Route("GET /api/Cadro/V2/Session"),
         Answer::Empty(500), Unexpected(500, std::nullopt)},
    });
    // clang-format on
}

// The answer column is empty because no row may reach the server. Arguments are reported by
// parameter name and in order: with both values absent, Extend names scanId, and with "s1" given
// it names lifeDuration. EventBridge names body although its header is absent too, since that
// header is optional. Revoke and Share fail for the scan while a list is supplied; the absent list
// itself is accepted in the first test. The scan queries that allow an absent scanId have no row
// here. A body counts as absent when its pointer is null or its optional is empty.
TEST_F(CadroV2ApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"PostApiCadroV2Async", [](A& a) { return a.PostApiCadroV2Async(nullptr); }, NothingSent(), {}, ArgumentNull("body")},
        {"PutApiCadroV2Async", [](A& a) { return a.PutApiCadroV2Async(nullptr); }, NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiCadroV2Async", [](A& a) { return a.DeleteApiCadroV2Async(std::nullopt); }, NothingSent(), {},
         ArgumentNull("scanId")},
        {"GetApiCadroV2Async", [](A& a) { return a.GetApiCadroV2Async(std::nullopt); }, NothingSent(), {},
         ArgumentNull("scanId")},
        {"PostApiCadroV2EventBridgeAsync", [](A& a) { return a.PostApiCadroV2EventBridgeAsync(std::nullopt, nullptr); },
         NothingSent(), {}, ArgumentNull("body")},
        {"PutApiCadroV2ExtendAsync", [](A& a) { return a.PutApiCadroV2ExtendAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("scanId")},
        {"PutApiCadroV2ExtendAsync duration", [](A& a) { return a.PutApiCadroV2ExtendAsync("s1", std::nullopt); },
         NothingSent(), {}, ArgumentNull("lifeDuration")},
        {"PutApiCadroV2PrivateAsync", [](A& a) { return a.PutApiCadroV2PrivateAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("scanId")},
        {"PutApiCadroV2PublicAsync", [](A& a) { return a.PutApiCadroV2PublicAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("scanId")},
        {"PutApiCadroV2RevokeAsync", [](A& a) { return a.PutApiCadroV2RevokeAsync(std::nullopt, Texts{}); }, NothingSent(),
         {}, ArgumentNull("scanId")},
        {"GetApiCadroV2SessionAsync", [](A& a) { return a.GetApiCadroV2SessionAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("sessionId")},
        {"PutApiCadroV2ShareAsync", [](A& a) { return a.PutApiCadroV2ShareAsync(std::nullopt, Texts{}); }, NothingSent(),
         {}, ArgumentNull("scanId")},
        {"PutApiCadroV2ShareMeAsync", [](A& a) { return a.PutApiCadroV2ShareMeAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("scanId")},
        {"PostApiCadroV2ThumbnailsAsync", [](A& a) { return a.PostApiCadroV2ThumbnailsAsync(std::nullopt); }, NothingSent(),
         {}, ArgumentNull("body")},
    });
    // clang-format on
}

}  // namespace
