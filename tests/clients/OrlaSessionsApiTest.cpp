/*
 * Checks the session client, whose operations address a session by a code placed in the URL path.
 * The tables cover the requests sent, the handling of answers, and the codes refused before
 * sending. The path makes the code the delicate argument: it must be escaped, and absent, empty or
 * dot values are turned away. A session body, by contrast, may be null and is then sent as the
 * JSON text null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "service/clients/content/OrlaSessionsApi.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::OrlaSessionsApi;
using Tavrisk::Support::Answer;
using A = OrlaSessionsApi;

// Builds a new session per call with four members set, one each of text, list, number and flag.
// kSessionJson must list the same four.
std::shared_ptr<Tavrisk::AnatomySessionDto> Session() {
    auto session = std::make_shared<Tavrisk::AnatomySessionDto>();
    session->Code = "K1";
    session->HiddenObjects = std::vector<Text>{"skull"};
    // 2.5 is exact in binary floating point, so it is written back as 2.5; a value such as 0.1f
    // could gain extra digits and no longer match.
    session->CameraDistance = 2.5f;
    session->IsFemale = true;
    return session;
}

// Serves as request body, as answer and as expected result, and between brackets as a list of one.
constexpr const char* kSessionJson =
    R"({"Code":"K1","HiddenObjects":["skull"],"CameraDistance":2.5,"IsFemale":true})";

class OrlaSessionsApiConformance : public ClientConformance<OrlaSessionsApi> {};

// The code "k 1/2" becomes the single segment k%201%2F2; an unescaped slash would split it and
// address another resource. An empty code is refused with std::invalid_argument, since the path
// would then end at the collection. Replacing and deleting look at the status and not at the
// content: the replacement succeeds on a 200 whose text is not JSON.
TEST_F(OrlaSessionsApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetOrlaSessionsAsync", [](A& a) { return a.GetOrlaSessionsAsync(); },
         Sent("GET /OrlaSessions").Accept(kText), Answer::Json(200, std::string("[") + kSessionJson + "]"),
         Succeeds(200, std::string("[") + kSessionJson + "]")},
        {"PostOrlaSessionsAsync", [](A& a) { return a.PostOrlaSessionsAsync(Session()); },
         Sent("POST /OrlaSessions").Accept(kText).ContentType(kPatchJson).Body(kSessionJson),
         Answer::Json(200, kSessionJson), Succeeds(200, kSessionJson)},
        {"PostOrlaSessionsAsync null body", [](A& a) { return a.PostOrlaSessionsAsync(nullptr); },
         Sent("POST /OrlaSessions").Accept(kText).ContentType(kPatchJson).Body("null"),
         Answer::Json(200, kSessionJson), Succeeds(200, kSessionJson)},
        {"GetOrlaSessions_codeAsync", [](A& a) { return a.GetOrlaSessions_codeAsync("k 1/2"); },
         Sent("GET /OrlaSessions/k%201%2F2").Accept(kText), Answer::Json(200, kSessionJson), Succeeds(200, kSessionJson)},
        {"GetOrlaSessions_codeAsync empty", [](A& a) { return a.GetOrlaSessions_codeAsync(""); },
         NothingSent(), {}, Throws<std::invalid_argument>()},
        {"PutOrlaSessions_codeAsync", [](A& a) { return a.PutOrlaSessions_codeAsync("K1", Session()); },
         Sent("PUT /OrlaSessions/K1").ContentType(kPatchJson).Body(kSessionJson), Answer::Text(200, "not JSON"),
         Succeeds(200)},
        {"PutOrlaSessions_codeAsync null body", [](A& a) { return a.PutOrlaSessions_codeAsync("K1", nullptr); },
         Sent("PUT /OrlaSessions/K1").ContentType(kPatchJson).Body("null"), Answer::Empty(200), Succeeds(200)},
        {"DeleteOrlaSessions_codeAsync", [](A& a) { return a.DeleteOrlaSessions_codeAsync("K1"); },
         Sent("DELETE /OrlaSessions/K1"), Answer::Text(200, "gone"), Succeeds(200)},
    });
    // clang-format on
}

// Even 201 to a creation and 204 to a replacement are unexpected, and 401 and 403 get no fixed
// message here, unlike in clients that list them. For the list, an empty 200 body counts as a null
// result while "[]" is a valid empty list. The same "[]" fails for a single session, because an
// array cannot be read as one object.
TEST_F(OrlaSessionsApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        // No 401 or 403 rows: every status but 200 is unexpected.
        {"401", [](A& a) { return a.GetOrlaSessions_codeAsync("K1"); }, Route("GET /OrlaSessions/K1"),
         Answer::Text(401, "who"), Unexpected(401, "who")},
        {"403", [](A& a) { return a.DeleteOrlaSessions_codeAsync("K1"); }, Route("DELETE /OrlaSessions/K1"),
         Answer::Empty(403), Unexpected(403, std::nullopt)},
        {"201 to the creation", [](A& a) { return a.PostOrlaSessionsAsync(Session()); }, Route("POST /OrlaSessions"),
         Answer::Json(201, kSessionJson), Unexpected(201, kSessionJson)},
        {"204 to the replacement", [](A& a) { return a.PutOrlaSessions_codeAsync("K1", Session()); },
         Route("PUT /OrlaSessions/K1"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"404 without content", [](A& a) { return a.GetOrlaSessions_codeAsync("K1"); }, Route("GET /OrlaSessions/K1"),
         Answer::Empty(404), Unexpected(404, std::nullopt)},
        {"200 empty body", [](A& a) { return a.GetOrlaSessionsAsync(); }, Route("GET /OrlaSessions"),
         Answer::Json(200, ""), NullBody(200)},
        {"200 empty list", [](A& a) { return a.GetOrlaSessionsAsync(); }, Route("GET /OrlaSessions"),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"200 of another shape", [](A& a) { return a.GetOrlaSessions_codeAsync("K1"); }, Route("GET /OrlaSessions/K1"),
         Answer::Json(200, "[]"),
         Fails(200, "Could not deserialize the response body stream as Tavrisk::AnatomySessionDto.", "")},
    });
    // clang-format on
}

// Two kinds of refusal are told apart: a missing code must raise the null-argument error, while
// "." and ".." must raise a plain std::invalid_argument that names the parameter. The replacement
// row passes a null session as well, yet the error names the code, as a null body is allowed.
TEST_F(OrlaSessionsApiConformance, AbsentOrDotCodesFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"GetOrlaSessions_codeAsync", [](A& a) { return a.GetOrlaSessions_codeAsync(std::nullopt); }, NothingSent(), {},
         ArgumentNull("code")},
        {"PutOrlaSessions_codeAsync", [](A& a) { return a.PutOrlaSessions_codeAsync(std::nullopt, nullptr); },
         NothingSent(), {}, ArgumentNull("code")},
        {"DeleteOrlaSessions_codeAsync", [](A& a) { return a.DeleteOrlaSessions_codeAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("code")},
        // "/OrlaSessions/.." would be "/", and a deletion of "." would reach the whole collection.
        {"DeleteOrlaSessions_codeAsync .", [](A& a) { return a.DeleteOrlaSessions_codeAsync("."); }, NothingSent(), {},
         RefusedDotSegment("code")},
        {"PutOrlaSessions_codeAsync ..", [](A& a) { return a.PutOrlaSessions_codeAsync("..", Session()); },
         NothingSent(), {}, RefusedDotSegment("code")},
    });
    // clang-format on
}

}  // namespace
