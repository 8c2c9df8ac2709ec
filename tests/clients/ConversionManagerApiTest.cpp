/*
 * Checks the conversion client row by row: a row pairs one call on the client with the request it
 * must cause, the canned answer the server gives, and the outcome the caller must see. Monthly
 * builds the body for the creation rows, and kConversions serves as both answer and expected
 * result for the two reads. The first four rows spell out the requests, the middle rows vary
 * status and content, and the last two pass absent arguments and expect no request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/clients/commerce/ConversionManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::ConversionManagerApi;
using Text = std::optional<std::string>;

// Used twice per read row, once as the server's answer and once as the expected result, so the two
// cannot drift apart when a field is added here.
constexpr const char* kConversions = R"([{"Id":"g1","Interval":"month","GoogleConversionCode":"AW-1"}])";

// Id stays unset on purpose: the creation row expects a body with Interval and
// GoogleConversionCode alone, so it also shows that an unset member is left out and not written as
// null.
std::shared_ptr<Tavrisk::GoogleAdsConversion> Monthly() {
    auto conversion = std::make_shared<Tavrisk::GoogleAdsConversion>();
    // This value and the next are repeated literally in the expected body of the creation row;
    // change both places together.
    conversion->Interval = "month";
    conversion->GoogleConversionCode = "AW-1";
    return conversion;
}

// Adds nothing to the base but a name, which gtest uses as the suite name. That name must stay
// unique in the test binary even though the class sits in an unnamed namespace.
class ConversionManagerApiConformance : public ClientConformance<A> {};

// The id "g 1" must arrive as id=g%201, which shows the query value is escaped. A 400 is judged
// per operation: for the removal, the JSON string "E3" becomes a typed error and null a null-body
// failure, while for a creation or a read the same status is unexpected and its raw text is kept.
// A 200 is no success for the creation or the removal, which accept 204.
TEST_F(ConversionManagerApiConformance, Table) {
    // clang-format off
    Run({
        {"GetApiConversionAsync", [](A& a) { return a.GetApiConversionAsync(); },
         Sent("GET /api/Conversion").Accept("application/json"), Answer::Json(200, kConversions),
         Succeeds(200, kConversions)},
        {"PostApiConversionAsync", [](A& a) { return a.PostApiConversionAsync(Monthly()); },
         Sent("POST /api/Conversion").ContentType("application/json")
             .Body(R"({"Interval":"month","GoogleConversionCode":"AW-1"})"),
         Answer::Empty(204), Succeeds(204)},
        {"DeleteApiConversionAsync", [](A& a) { return a.DeleteApiConversionAsync("g 1"); },
         Sent("DELETE /api/Conversion").Query("id=g%201"), Answer::Empty(204), Succeeds(204)},
        {"GetApiConversionProductAsync", [](A& a) { return a.GetApiConversionProductAsync(); },
         Sent("GET /api/Conversion/Product").Accept("application/json"), Answer::Json(200, kConversions),
         Succeeds(200, kConversions)},
        // The standard set: 200 lists, 204 writes, 401 and 403 as text; the removal decodes its 400.
        {"401 without content", [](A& a) { return a.GetApiConversionProductAsync(); },
         Route("GET /api/Conversion/Product"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.PostApiConversionAsync(Monthly()); },
         Route("POST /api/Conversion"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"200 null", [](A& a) { return a.GetApiConversionAsync(); },
         Route("GET /api/Conversion"), Answer::Json(200, "null"), NullBody(200)},
        {"removal 400", [](A& a) { return a.DeleteApiConversionAsync("g1"); },
         Route("DELETE /api/Conversion"), Answer::Json(400, R"("E3")"),
         FailsWith<Text>(400, "Error in execution. Header: [ErrorCode:<error_code>]", "", R"("E3")")},
        {"removal 400 null", [](A& a) { return a.DeleteApiConversionAsync("g1"); },
         Route("DELETE /api/Conversion"), Answer::Json(400, "null"), NullBody(400)},
        {"creation 200 is unexpected", [](A& a) { return a.PostApiConversionAsync(Monthly()); },
         Route("POST /api/Conversion"), Answer::Json(200, "{}"), Unexpected(200, "{}")},
        {"removal 200 is unexpected", [](A& a) { return a.DeleteApiConversionAsync("g1"); },
         Route("DELETE /api/Conversion"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        {"creation 400 is unexpected", [](A& a) { return a.PostApiConversionAsync(Monthly()); },
         Route("POST /api/Conversion"), Answer::Text(400, "bad"), Unexpected(400, "bad")},
        {"a read answered 400 is unexpected", [](A& a) { return a.GetApiConversionAsync(); },
         Route("GET /api/Conversion"), Answer::Json(400, R"("x")"), Unexpected(400, R"("x")")},
        {"body absent", [](A& a) { return a.PostApiConversionAsync(nullptr); }, NothingSent(), {}, ArgumentNull("body")},
        {"id absent", [](A& a) { return a.DeleteApiConversionAsync(std::nullopt); }, NothingSent(), {}, ArgumentNull("id")},
    });
    // clang-format on
}

}  // namespace
