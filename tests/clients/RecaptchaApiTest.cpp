/*
 * Checks the verification call, which takes a token for the query and an origin for a header, and
 * decodes a verdict. The first rows look at the request, the middle ones at answers other than a
 * usable 200, and the last at absent arguments.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/clients/identity/RecaptchaApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::RecaptchaApi;

// A verdict with all three members filled; the timestamp must come back in the same form it was
// served.
constexpr const char* kVerdict =
    R"({"success":true,"challenge_ts":"2026-01-02T03:04:05Z","hostname":"x.io"})";

class RecaptchaApiConformance : public ClientConformance<A> {};

// An empty origin is accepted and sent as an empty header, whereas std::nullopt is refused. The
// token "a+b/c" must travel as a%2Bb%2Fc, because a bare + in a query is often read as a space.
// The verdict {"success":false} comes back without the other two members, so absent ones are not
// invented.
TEST_F(RecaptchaApiConformance, Table) {
    // clang-format off
    Run({
        {"GetApiRecaptchaVerifyAsync with an empty origin", [](A& a) { return a.GetApiRecaptchaVerifyAsync("abcXYZ", ""); },
         Sent("GET /api/Recaptcha/Verify").Query("token=abcXYZ").Accept("text/plain").SwaggerOrigin(""),
         Answer::Json(200, kVerdict), Succeeds(200, kVerdict)},
        {"the token is escaped", [](A& a) { return a.GetApiRecaptchaVerifyAsync("a+b/c", "https://x.io"); },
         Sent("GET /api/Recaptcha/Verify").Query("token=a%2Bb%2Fc").Accept("text/plain").SwaggerOrigin("https://x.io"),
         Answer::Json(200, R"({"success":false})"), Succeeds(200, R"({"success":false})")},
        // 200 alone is listed: 401 and 403 are unexpected here.
        {"200 null", [](A& a) { return a.GetApiRecaptchaVerifyAsync("t", ""); },
         Route("GET /api/Recaptcha/Verify"), Answer::Json(200, "null"), NullBody(200)},
        {"401 is unexpected", [](A& a) { return a.GetApiRecaptchaVerifyAsync("t", ""); },
         Route("GET /api/Recaptcha/Verify"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"403 is unexpected", [](A& a) { return a.GetApiRecaptchaVerifyAsync("t", ""); },
         Route("GET /api/Recaptcha/Verify"), Answer::Text(403, "no"), Unexpected(403, "no")},
        // The token is tested first, the header when the request is assembled.
        {"both absent", [](A& a) { return a.GetApiRecaptchaVerifyAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("token")},
        {"origin absent", [](A& a) { return a.GetApiRecaptchaVerifyAsync("t", std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
    });
    // clang-format on
}

}  // namespace
