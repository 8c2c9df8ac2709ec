/*
 * Checks the product client in a single table that runs from requests, through answers, to the
 * refused argument. Products go out as ProductDto but come back from the list in another type, so
 * the two shapes need not agree. The write calls return a JSON string and accept 200 alone as
 * success.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/clients/commerce/ProductManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::ProductManagerApi;
using Text = std::optional<std::string>;

// Only the name is set, so the body expected from it is {"Name":"Viewer"}; setting another member
// here means extending that row.
std::shared_ptr<Tavrisk::ProductDto> Viewer() {
    auto product = std::make_shared<Tavrisk::ProductDto>();
    product->Name = "Viewer";
    return product;
}

// Fixes the client type that each row's callable receives as A&.
class ProductManagerApiConformance : public ClientConformance<A> {};

// The list row loses Price and keeps Id, Name and Description. The deletion row traces the
// escaping: "p/1&2" is sent as productId=p%2F1%262, where a bare & would cut the identifier to
// "p/1". A null product is sent as the text null, but an absent identifier is refused before
// sending. A 400 has its own message for each write and is decoded into Text, while the same
// status to the list is unexpected and keeps the raw body, quotes included.
TEST_F(ProductManagerApiConformance, Table) {
    // clang-format off
    Run({
        // Each element of the list is read as a StreamDto: members it does not name are not kept.
        {"GetApiProductAsync", [](A& a) { return a.GetApiProductAsync(); },
         Sent("GET /api/Product").Accept("text/plain"),
         Answer::Json(200, R"([{"Id":"p1","Name":"Viewer","Description":"3D","Price":9}])"),
         Succeeds(200, R"([{"Id":"p1","Name":"Viewer","Description":"3D"}])")},
        {"PostApiProductAsync", [](A& a) { return a.PostApiProductAsync(Viewer()); },
         Sent("POST /api/Product").Accept("text/plain").ContentType("application/json-patch+json")
             .Body(R"({"Name":"Viewer"})"),
         Answer::Json(200, R"("p1")"), Succeeds(200, R"("p1")")},
        {"PostApiProductAsync without a body", [](A& a) { return a.PostApiProductAsync(nullptr); },
         Sent("POST /api/Product").Accept("text/plain").ContentType("application/json-patch+json").Body("null"),
         Answer::Json(200, R"("p1")"), Succeeds(200, R"("p1")")},
        {"DeleteApiProductAsync", [](A& a) { return a.DeleteApiProductAsync("p/1&2"); },
         Sent("DELETE /api/Product").Query("productId=p%2F1%262").Accept("text/plain"),
         Answer::Json(200, R"("removed")"), Succeeds(200, R"("removed")")},
        // The standard set: 200 decoded, 401 and 403 as text; the writes decode a 400 as a JSON text.
        {"empty list", [](A& a) { return a.GetApiProductAsync(); },
         Route("GET /api/Product"), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"200 null", [](A& a) { return a.GetApiProductAsync(); },
         Route("GET /api/Product"), Answer::Json(200, "null"), NullBody(200)},
        {"401 with text", [](A& a) { return a.DeleteApiProductAsync("p1"); },
         Route("DELETE /api/Product"), Answer::Text(401, "who"), Fails(401, "OAuth - Unauthorized", "who")},
        {"403 without content", [](A& a) { return a.PostApiProductAsync(Viewer()); },
         Route("POST /api/Product"), Answer::Empty(403), Fails(403, "OAuth - Forbidden", "")},
        {"PostApiProductAsync 400", [](A& a) { return a.PostApiProductAsync(Viewer()); },
         Route("POST /api/Product"), Answer::Json(400, R"("bad")"),
         FailsWith<Text>(400, "Error occurred in the Product modification.", "", R"("bad")")},
        {"DeleteApiProductAsync 400", [](A& a) { return a.DeleteApiProductAsync("p1"); },
         Route("DELETE /api/Product"), Answer::Json(400, R"("in use")"),
         FailsWith<Text>(400, "Error occurred in the Product Deletion.", "", R"("in use")")},
        {"the list answered 400 is unexpected", [](A& a) { return a.GetApiProductAsync(); },
         Route("GET /api/Product"), Answer::Json(400, R"("x")"), Unexpected(400, R"("x")")},
        {"unlisted 204", [](A& a) { return a.PostApiProductAsync(Viewer()); },
         Route("POST /api/Product"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"identifier absent", [](A& a) { return a.DeleteApiProductAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("productId")},
    });
    // clang-format on
}

}  // namespace
