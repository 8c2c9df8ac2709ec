/*
 * Checks the single IP lookup call: the headers it sends, how it decodes the answer into a list of
 * strings, and its refusal of an absent origin.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/clients/identity/IpApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::IpApi;

class IpApiConformance : public ClientConformance<A> {};

TEST_F(IpApiConformance, Table) {
    // clang-format off
    Run({
        {"GetApiIpAsync", [](A& a) { return a.GetApiIpAsync("o"); },
         Sent("GET /api/IP").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, R"(["203.0.113.7","GB"])"), Succeeds(200, R"(["203.0.113.7","GB"])")},
        {"an empty origin is sent empty", [](A& a) { return a.GetApiIpAsync(""); },
         Sent("GET /api/IP").Accept("text/plain").SwaggerOrigin(""), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        // 200 alone is listed.
        {"200 null", [](A& a) { return a.GetApiIpAsync(""); },
         Route("GET /api/IP"), Answer::Json(200, "null"), NullBody(200)},
        {"200 plain text", [](A& a) { return a.GetApiIpAsync(""); },
         Route("GET /api/IP"), Answer::Text(200, "203.0.113.7"),
         Fails(200, "Could not deserialize the response body stream as std::vector<std::string>.", "")},
        {"401 is unexpected", [](A& a) { return a.GetApiIpAsync(""); },
         Route("GET /api/IP"), Answer::Text(401, "no"), Unexpected(401, "no")},
        {"origin absent", [](A& a) { return a.GetApiIpAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
    });
    // clang-format on
}

}  // namespace
