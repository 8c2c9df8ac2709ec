/*
 * Checks the largest client of this group: avatars, change logs, collaboration rooms, language
 * packs, releases and related reads. The tests follow a call from its request, through the reading
 * of status and content, to the arguments that stop it before sending. Sent rows describe the
 * request in detail, Route rows only method and path, and NothingSent rows demand that no request
 * leaves the client. Some operations put arguments in the path instead of the query, which brings
 * extra rules for empty values and dot segments, covered by the first and last tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "service/clients/content/LumoraV2Api.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::LumoraV2Api;
using Tavrisk::Support::Answer;
using A = LumoraV2Api;

// Expected message when a language pack download or an update check is answered with a decodable
// 400. The non-conformity and last sign-in rows expect kRequestError instead, so the message
// belongs to the operation and not to the status.
constexpr const char* kLanguage = "Language not supported";

// Body for the sharing rows, which answer the same call with 200, 201 and 204 and expect success,
// an unexpected status and a null-body failure in turn. Since the call and its argument stay the
// same, only the status explains the different outcomes.
std::shared_ptr<Tavrisk::CollabSharingV2> Invite() {
    auto sharing = std::make_shared<Tavrisk::CollabSharingV2>();
    sharing->Emails = std::vector<Text>{"ada@x.io"};
    sharing->RoomCode = "R1";
    // Must be written as the bare JSON literal true, without quotes, as the expected body shows.
    sharing->SendEmail = true;
    return sharing;
}

// Carries no state of its own, so rows and tests must not rely on one another. The class name is
// also the suite name, and gtest rejects a second fixture class under the same suite name.
class LumoraV2ApiConformance : public ClientConformance<LumoraV2Api> {};

// Escaping is checked where a raw character would change the request's structure: "en/GB" becomes
// en%2FGB, staying one path segment, and "hw&1" becomes hw%261, staying one query value. An empty
// query value is sent, as in liveReleaseId=, but an empty path value throws std::invalid_argument,
// since the segment would vanish. An absent policy language simply drops the query. Both
// collaboration writes accept "not JSON" under a 200 because they return no value and do not
// decode it. SizeBytes is 5000000000, above the 32-bit limit of 4294967295, so a narrower integer
// could not carry it through.
TEST_F(LumoraV2ApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiLumoraV2AvatarAsync", [](A& a) { return a.GetApiLumoraV2AvatarAsync("ada@x.io"); },
         Sent("GET /api/Lumora/V2/Avatar").Query("email=ada%40x.io").Accept(kJson),
         Answer::Json(200, R"("https://a/1.png")"), Succeeds(200, R"("https://a/1.png")")},
        {"GetApiLumoraV2ChangelogsAsync", [](A& a) { return a.GetApiLumoraV2ChangelogsAsync(); },
         Sent("GET /api/Lumora/V2/Changelogs").Accept(kText),
         Answer::Json(200, R"([{"Version":"1.2","Logs":[{"Type":"fix","Description":"d"}]}])"),
         Succeeds(200, R"([{"Version":"1.2","Logs":[{"Type":"fix","Description":"d"}]}])")},
        {"GetApiLumoraV2ChangelogsHardwareIdAsync", [](A& a) { return a.GetApiLumoraV2ChangelogsHardwareIdAsync("hw 1"); },
         Sent("GET /api/Lumora/V2/Changelogs/HardwareId").Query("hardwareId=hw%201").Accept(kText),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"PutApiLumoraV2CollabAsync", [](A& a) { return a.PutApiLumoraV2CollabAsync(""); },
         Sent("PUT /api/Lumora/V2/Collab").Query("roomCode=").ContentType(kEmptyJson).Header("Content-Length", "0"),
         Answer::Text(200, "not JSON"), Succeeds(200)},
        {"PostApiLumoraV2CollabAsync", [](A& a) { return a.PostApiLumoraV2CollabAsync(Invite()); },
         Sent("POST /api/Lumora/V2/Collab").ContentType(kPatchJson)
             .Body(R"({"Emails":["ada@x.io"],"RoomCode":"R1","SendEmail":true})"),
         Answer::Text(200, "not JSON"), Succeeds(200)},
        {"GetApiLumoraV2CollabLongAsync", [](A& a) { return a.GetApiLumoraV2CollabLongAsync("S1"); },
         Sent("GET /api/Lumora/V2/Collab/Long").Query("shortCode=S1").Accept(kText),
         Answer::Json(200, R"("LONG-1")"), Succeeds(200, R"("LONG-1")")},
        {"GetApiLumoraV2CollabShortAsync", [](A& a) { return a.GetApiLumoraV2CollabShortAsync(kAwkward); },
         Sent("GET /api/Lumora/V2/Collab/Short").Query(std::string("longCode=") + kAwkwardEscaped).Accept(kText),
         Answer::Json(200, R"("S1")"), Succeeds(200, R"("S1")")},
        {"GetApiLumoraV2CollabUsersAsync", [](A& a) { return a.GetApiLumoraV2CollabUsersAsync("R1"); },
         Sent("GET /api/Lumora/V2/Collab/Users").Query("roomCode=R1").Accept(kText),
         Answer::Json(200, R"(["ada@x.io"])"), Succeeds(200, R"(["ada@x.io"])")},
        {"PostApiLumoraV2DeviceLastLoginAsync", [](A& a) { return a.PostApiLumoraV2DeviceLastLoginAsync("d1"); },
         Sent("POST /api/Lumora/V2/Device/LastLogin").Query("deviceId=d1").Accept(kText).ContentType(kEmptyText)
             .Header("Content-Length", "0"),
         Answer::Json(200, R"("2026-01-01")"), Succeeds(200, R"("2026-01-01")")},
        {"GetApiLumoraV2LanguageDownload_langAsync", [](A& a) { return a.GetApiLumoraV2LanguageDownload_langAsync("en/GB"); },
         Sent("GET /api/Lumora/V2/Language/Download/en%2FGB").Accept(kText),
         Answer::Json(200, R"({"Code":0,"Data":{"Url":"https://l/en","Version":"3"}})"),
         Succeeds(200, R"({"Code":0,"Data":{"Url":"https://l/en","Version":"3"}})")},
        {"GetApiLumoraV2LanguageDownload_langAsync empty", [](A& a) { return a.GetApiLumoraV2LanguageDownload_langAsync(""); },
         NothingSent(), {}, Throws<std::invalid_argument>()},
        {"GetApiLumoraV2LanguageVersion_langAsync", [](A& a) { return a.GetApiLumoraV2LanguageVersion_langAsync("en"); },
         Sent("GET /api/Lumora/V2/Language/Version/en").Accept(kText),
         Answer::Json(200, R"("3")"), Succeeds(200, R"("3")")},
        {"GetApiLumoraV2LanguageVersion_lang_currentAsync",
         [](A& a) { return a.GetApiLumoraV2LanguageVersion_lang_currentAsync("en GB", "2.1"); },
         Sent("GET /api/Lumora/V2/Language/Version/en%20GB/2.1").Accept(kText),
         Answer::Json(200, R"({"Code":0,"Message":"update"})"), Succeeds(200, R"({"Code":0,"Message":"update"})")},
        {"GetApiLumoraV2LiveAsync", [](A& a) { return a.GetApiLumoraV2LiveAsync("test platform"); },
         Sent("GET /api/Lumora/V2/Live").Query("platformName=test%20platform").Accept(kText),
         Answer::Json(200, R"([{"Id":"l1","SizeBytes":5000000000}])"), Succeeds(200, R"([{"Id":"l1","SizeBytes":5000000000}])")},
        {"GetApiLumoraV2NonConformityAsync", [](A& a) { return a.GetApiLumoraV2NonConformityAsync("pro"); },
         Sent("GET /api/Lumora/V2/NonConformity").Query("subscriptionLevel=pro").Accept(kText),
         Answer::Json(200, R"({"Name":"recall","PullFromSale":true})"), Succeeds(200, R"({"Name":"recall","PullFromSale":true})")},
        {"GetApiLumoraV2PrivacyPolicyAsync", [](A& a) { return a.GetApiLumoraV2PrivacyPolicyAsync("en"); },
         Sent("GET /api/Lumora/V2/PrivacyPolicy").Query("lang=en").Accept(kText),
         Answer::Json(200, R"("policy")"), Succeeds(200, R"("policy")")},
        {"GetApiLumoraV2PrivacyPolicyAsync without lang", [](A& a) { return a.GetApiLumoraV2PrivacyPolicyAsync(std::nullopt); },
         Sent("GET /api/Lumora/V2/PrivacyPolicy").Accept(kText), Answer::Json(200, R"("policy")"), Succeeds(200, R"("policy")")},
        {"GetApiLumoraV2ReleaseAsync", [](A& a) { return a.GetApiLumoraV2ReleaseAsync(""); },
         Sent("GET /api/Lumora/V2/Release").Query("liveReleaseId=").Accept(kText),
         Answer::Json(200, R"("notes")"), Succeeds(200, R"("notes")")},
        {"GetApiLumoraV2ReleaseDiagnosticAsync", [](A& a) { return a.GetApiLumoraV2ReleaseDiagnosticAsync("r1", "hw&1"); },
         Sent("GET /api/Lumora/V2/Release/Diagnostic").Query("releaseId=r1&hardwareId=hw%261").Accept(kText),
         Answer::Json(200, R"("diag")"), Succeeds(200, R"("diag")")},
        {"GetApiLumoraV2StreamsAsync", [](A& a) { return a.GetApiLumoraV2StreamsAsync(); },
         Sent("GET /api/Lumora/V2/Streams").Accept(kText), Answer::Json(200, R"("beta")"), Succeeds(200, R"("beta")")},
    });
    // clang-format on
}

// An outcome depends on the pair of operation and status, so a row's status cannot be moved to
// another operation without checking its expectation. Release shows this: its 204 is a listed
// failure with a message, while its 400 is unexpected. A 2xx status is no guarantee either, as 201
// to the sharing call is unexpected. For a decoded 400, zero bytes count the same as JSON null and
// give the null-body failure. For a listed status without decoding, such as the empty 403, the
// caller gets the message and "" as text; an unlisted status without content gives std::nullopt.
TEST_F(LumoraV2ApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        // The standard rows.
        {"401", [](A& a) { return a.GetApiLumoraV2ChangelogsHardwareIdAsync("hw"); },
         Route("GET /api/Lumora/V2/Changelogs/HardwareId"), Answer::Text(401, "who"), Fails(401, kUnauthorized, "who")},
        {"403 without content", [](A& a) { return a.PutApiLumoraV2CollabAsync("R1"); }, Route("PUT /api/Lumora/V2/Collab"),
         Answer::Empty(403), Fails(403, kForbidden, "")},
        {"200 null body", [](A& a) { return a.GetApiLumoraV2CollabLongAsync("S1"); },
         Route("GET /api/Lumora/V2/Collab/Long"), Answer::Json(200, "null"), NullBody(200)},
        {"200 bare word", [](A& a) { return a.GetApiLumoraV2CollabLongAsync("S1"); },
         Route("GET /api/Lumora/V2/Collab/Long"), Answer::Text(200, "LONG"),
         Fails(200, "Could not deserialize the response body stream as std::string.", "")},
        {"404", [](A& a) { return a.GetApiLumoraV2StreamsAsync(); }, Route("GET /api/Lumora/V2/Streams"),
         Answer::Empty(404), Unexpected(404, std::nullopt)},
        {"201 to a creation", [](A& a) { return a.PostApiLumoraV2CollabAsync(Invite()); },
         Route("POST /api/Lumora/V2/Collab"), Answer::Text(201, "made"), Unexpected(201, "made")},
        // Typed 400 answers.
        {"400 avatar", [](A& a) { return a.GetApiLumoraV2AvatarAsync("e"); }, Route("GET /api/Lumora/V2/Avatar"),
         Answer::Json(400, R"("no such user")"), FailsWith<Text>(400, "Invalid information.", "", R"("no such user")")},
        {"400 last sign-in", [](A& a) { return a.PostApiLumoraV2DeviceLastLoginAsync("d1"); },
         Route("POST /api/Lumora/V2/Device/LastLogin"), Answer::Json(400, R"("bad")"),
         FailsWith<Text>(400, kRequestError, "", R"("bad")")},
        {"400 last sign-in empty", [](A& a) { return a.PostApiLumoraV2DeviceLastLoginAsync("d1"); },
         Route("POST /api/Lumora/V2/Device/LastLogin"), Answer::Json(400, ""), NullBody(400)},
        {"400 users is unexpected", [](A& a) { return a.GetApiLumoraV2CollabUsersAsync("R1"); },
         Route("GET /api/Lumora/V2/Collab/Users"), Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"400 pack download", [](A& a) { return a.GetApiLumoraV2LanguageDownload_langAsync("xx"); },
         Route("GET /api/Lumora/V2/Language/Download/xx"), Answer::Json(400, R"("xx")"),
         FailsWith<Text>(400, kLanguage, "", R"("xx")")},
        {"400 pack version empty", [](A& a) { return a.GetApiLumoraV2LanguageVersion_langAsync("xx"); },
         Route("GET /api/Lumora/V2/Language/Version/xx"), Answer::Json(400, ""), NullBody(400)},
        {"400 pack update", [](A& a) { return a.GetApiLumoraV2LanguageVersion_lang_currentAsync("xx", "1"); },
         Route("GET /api/Lumora/V2/Language/Version/xx/1"), Answer::Json(400, R"("xx")"),
         FailsWith<Text>(400, kLanguage, "", R"("xx")")},
        {"400 non-conformity", [](A& a) { return a.GetApiLumoraV2NonConformityAsync("pro"); },
         Route("GET /api/Lumora/V2/NonConformity"), Answer::Json(400, R"("level?")"),
         FailsWith<Text>(400, kRequestError, "", R"("level?")")},
        {"400 release is unexpected", [](A& a) { return a.GetApiLumoraV2ReleaseAsync("l1"); },
         Route("GET /api/Lumora/V2/Release"), Answer::Text(400, "bad"), Unexpected(400, "bad")},
        // 204 answers that are failures. A 204 has no content in HTTP, so the typed bodies that the rows
        // decode for it never arrive: bytes sent after a 204 are not read, and the decoded rows end in the
        // null-body failure.
        {"204 sharing", [](A& a) { return a.PostApiLumoraV2CollabAsync(Invite()); },
         Route("POST /api/Lumora/V2/Collab"), Answer::Empty(204), NullBody(204)},
        {"204 pack is latest", [](A& a) { return a.GetApiLumoraV2LanguageVersion_lang_currentAsync("en", "3"); },
         Route("GET /api/Lumora/V2/Language/Version/en/3"), Answer::Empty(204), NullBody(204)},
        {"204 pack is latest, a body sent anyway",
         [](A& a) { return a.GetApiLumoraV2LanguageVersion_lang_currentAsync("en", "3"); },
         Route("GET /api/Lumora/V2/Language/Version/en/3"),
         NoContentWithBody(204, R"({"StatusCode":204})"), NullBody(204)},
        {"204 no non-conformity", [](A& a) { return a.GetApiLumoraV2NonConformityAsync("pro"); },
         Route("GET /api/Lumora/V2/NonConformity"), Answer::Empty(204),
         Fails(204, "No Non-Conformity Found for this subscription Level.", "")},
        {"204 no non-conformity, a body sent anyway", [](A& a) { return a.GetApiLumoraV2NonConformityAsync("pro"); },
         Route("GET /api/Lumora/V2/NonConformity"), NoContentWithBody(204, "none"),
         Fails(204, "No Non-Conformity Found for this subscription Level.", "")},
        {"204 release without access", [](A& a) { return a.GetApiLumoraV2ReleaseAsync("l1"); },
         Route("GET /api/Lumora/V2/Release"), Answer::Empty(204), Fails(204, "User does not have access to the resource.", "")},
        {"204 policy is unexpected", [](A& a) { return a.GetApiLumoraV2PrivacyPolicyAsync("en"); },
         Route("GET /api/Lumora/V2/PrivacyPolicy"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"204 avatar is unexpected", [](A& a) { return a.GetApiLumoraV2AvatarAsync("e"); },
         Route("GET /api/Lumora/V2/Avatar"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        // Operations without the 401 and 403 rows.
        {"401 to all change logs", [](A& a) { return a.GetApiLumoraV2ChangelogsAsync(); },
         Route("GET /api/Lumora/V2/Changelogs"), Answer::Text(401, "who"), Unexpected(401, "who")},
        {"401 to the non-conformity", [](A& a) { return a.GetApiLumoraV2NonConformityAsync("pro"); },
         Route("GET /api/Lumora/V2/NonConformity"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"403 to a language", [](A& a) { return a.GetApiLumoraV2LanguageVersion_langAsync("en"); },
         Route("GET /api/Lumora/V2/Language/Version/en"), Answer::Text(403, "no"), Unexpected(403, "no")},
        {"401 to the policy", [](A& a) { return a.GetApiLumoraV2PrivacyPolicyAsync(std::nullopt); },
         Route("GET /api/Lumora/V2/PrivacyPolicy"), Answer::Text(401, "who"), Unexpected(401, "who")},
        {"401 to the live releases", [](A& a) { return a.GetApiLumoraV2LiveAsync("p"); },
         Route("GET /api/Lumora/V2/Live"), Answer::Text(401, "who"), Fails(401, kUnauthorized, "who")},
    });
    // clang-format on
}

// Only an absent value is refused here; the request test sends "" for roomCode and liveReleaseId
// and expects success. Three operations have no row: the change log list and the streams take no
// argument, and the privacy policy treats its language as optional. The error must carry the
// parameter's own name, so renaming a parameter in the client means changing the string in its
// row. Calls with two arguments get two rows, one with both absent and one with just the second
// absent, to fix the order of the checks.
TEST_F(LumoraV2ApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"GetApiLumoraV2AvatarAsync", [](A& a) { return a.GetApiLumoraV2AvatarAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("email")},
        {"GetApiLumoraV2ChangelogsHardwareIdAsync", [](A& a) { return a.GetApiLumoraV2ChangelogsHardwareIdAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("hardwareId")},
        {"PutApiLumoraV2CollabAsync", [](A& a) { return a.PutApiLumoraV2CollabAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("roomCode")},
        {"PostApiLumoraV2CollabAsync", [](A& a) { return a.PostApiLumoraV2CollabAsync(nullptr); }, NothingSent(), {},
         ArgumentNull("body")},
        {"GetApiLumoraV2CollabLongAsync", [](A& a) { return a.GetApiLumoraV2CollabLongAsync(std::nullopt); }, NothingSent(),
         {}, ArgumentNull("shortCode")},
        {"GetApiLumoraV2CollabShortAsync", [](A& a) { return a.GetApiLumoraV2CollabShortAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("longCode")},
        {"GetApiLumoraV2CollabUsersAsync", [](A& a) { return a.GetApiLumoraV2CollabUsersAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("roomCode")},
        {"PostApiLumoraV2DeviceLastLoginAsync", [](A& a) { return a.PostApiLumoraV2DeviceLastLoginAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("deviceId")},
        {"GetApiLumoraV2LanguageDownload_langAsync", [](A& a) { return a.GetApiLumoraV2LanguageDownload_langAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("lang")},
        {"GetApiLumoraV2LanguageVersion_langAsync", [](A& a) { return a.GetApiLumoraV2LanguageVersion_langAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("lang")},
        {"GetApiLumoraV2LanguageVersion_lang_currentAsync both", [](A& a) {
             // Both arguments are absent and lang must be named, so it is checked before current.
             // With current checked first, this row would fail while the next one would still
             // pass.
             return a.GetApiLumoraV2LanguageVersion_lang_currentAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("lang")},
        {"GetApiLumoraV2LanguageVersion_lang_currentAsync current", [](A& a) {
             // A valid language moves the call past its first check, so the missing current is
             // what stops it. Without this row a client that checked lang alone would go
             // unnoticed.
             return a.GetApiLumoraV2LanguageVersion_lang_currentAsync("en", std::nullopt); },
         NothingSent(), {}, ArgumentNull("current")},
        {"GetApiLumoraV2LiveAsync", [](A& a) { return a.GetApiLumoraV2LiveAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("platformName")},
        {"GetApiLumoraV2NonConformityAsync", [](A& a) { return a.GetApiLumoraV2NonConformityAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("subscriptionLevel")},
        {"GetApiLumoraV2ReleaseAsync", [](A& a) { return a.GetApiLumoraV2ReleaseAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("liveReleaseId")},
        {"GetApiLumoraV2ReleaseDiagnosticAsync both", [](A& a) {
             // Both are missing, and the error must name releaseId, the first parameter, not
             // hardwareId.
             return a.GetApiLumoraV2ReleaseDiagnosticAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("releaseId")},
        {"GetApiLumoraV2ReleaseDiagnosticAsync hardware", [](A& a) {
             // The release id is given, so the failure can come from the second argument alone;
             // the query is never sent half filled.
             return a.GetApiLumoraV2ReleaseDiagnosticAsync("r1", std::nullopt); },
         NothingSent(), {}, ArgumentNull("hardwareId")},
    });
    // clang-format on
}

// Escaping cannot help with these values: a dot is an unreserved character, so URL handling may
// treat %2E%2E just like "..", and the segment would still be resolved away. The client therefore
// has to refuse a value that is exactly "." or "..", and the error names the argument at fault,
// lang or current. The rule is about the whole segment, not about dots in general: "..." is sent
// unchanged here, and "2.1" passes as current in the request test. Query values need no such
// check, because dot segments have meaning only in the path.
TEST_F(LumoraV2ApiConformance, DotSegmentLanguagesAreRefusedBeforeAnythingIsSent) {
    // "/Language/Download/.." would reach "/Language/" instead of one language's pack.
    // clang-format off
    Run({
        {"download ..", [](A& a) { return a.GetApiLumoraV2LanguageDownload_langAsync(".."); }, NothingSent(), {},
         RefusedDotSegment("lang")},
        {"version .", [](A& a) { return a.GetApiLumoraV2LanguageVersion_langAsync("."); }, NothingSent(), {},
         RefusedDotSegment("lang")},
        {"update current ..", [](A& a) { return a.GetApiLumoraV2LanguageVersion_lang_currentAsync("en", ".."); },
         NothingSent(), {}, RefusedDotSegment("current")},
        {"a longer value is plain", [](A& a) { return a.GetApiLumoraV2LanguageVersion_langAsync("..."); },
         Sent("GET /api/Lumora/V2/Language/Version/...").Accept(kText), Answer::Json(200, R"("1")"),
         Succeeds(200, R"("1")")},
    });
    // clang-format on
}

}  // namespace
