/*
 * Checks the subscription client with three tables: what the operations send and return on
 * success, how other statuses and odd bodies are reported, and which missing arguments stop a
 * call. Added() and Modified() build the bodies for the writing rows, and kSubscriptions feeds the
 * rows that read lists. Every table goes through the fixture's Run, with the client handed to a
 * lambda in each row. The success table states requests in detail, while the status table names
 * only the route, so a changed header or body shows up in the first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/clients/commerce/SubscriptionManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::SubscriptionManagerApi;
using Text = std::optional<std::string>;

// Used both as the scripted answer and as the expected result of two rows, so the fields must
// survive decoding unchanged. Editing the text alters both sides at once and needs no other change
// in those rows.
constexpr const char* kSubscriptions =
    R"([{"Id":"sub1","UserId":"u1","State":"active","CancelAtPeriodEnd":true}])";

std::shared_ptr<Tavrisk::AddSubscription> Added() {
    auto added = std::make_shared<Tavrisk::AddSubscription>();
    added->Email = "a@x.io";
    added->SubscriptionLevel = "Pro";
    return added;
}

// Describes a partial change: only the two members set here appear in the expected body,
// {"State":"paused","Desktop":3}. Members left unset are absent from it, not written as null.
std::shared_ptr<Tavrisk::ModifySubscription> Modified() {
    auto modified = std::make_shared<Tavrisk::ModifySubscription>();
    modified->State = "paused";
    modified->Desktop = 3;
    return modified;
}

// Adds nothing to the shared harness; it gives the three tests below a common suite name and fixes
// the client type they drive.
class SubscriptionManagerApiConformance : public ClientConformance<A> {};

// The user filter is optional: "u 1" is sent as userId=u%201, with the space as %20 and not as a
// plus sign, and an absent user drops the query altogether. A null body on POST or PUT goes out as
// the JSON text null with its content type still set. The writes answer with a JSON string, so the
// quotes in "sub2" belong to the scripted body and to the expected value.
TEST_F(SubscriptionManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiSubscriptionAsync", [](A& a) { return a.GetApiSubscriptionAsync("u 1"); },
         Sent("GET /api/Subscription").Query("userId=u%201").Accept("application/json"),
         Answer::Json(200, kSubscriptions), Succeeds(200, kSubscriptions)},
        {"GetApiSubscriptionAsync without a user", [](A& a) { return a.GetApiSubscriptionAsync(std::nullopt); },
         Sent("GET /api/Subscription").Accept("application/json"), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"PostApiSubscriptionAsync", [](A& a) { return a.PostApiSubscriptionAsync(Added()); },
         Sent("POST /api/Subscription").Accept("application/json").ContentType("application/json")
             .Body(R"({"Email":"a@x.io","SubscriptionLevel":"Pro"})"),
         Answer::Json(200, R"("sub2")"), Succeeds(200, R"("sub2")")},
        {"PostApiSubscriptionAsync without a body", [](A& a) { return a.PostApiSubscriptionAsync(nullptr); },
         Sent("POST /api/Subscription").Accept("application/json").ContentType("application/json").Body("null"),
         Answer::Json(200, R"("sub2")"), Succeeds(200, R"("sub2")")},
        {"PutApiSubscriptionAsync", [](A& a) { return a.PutApiSubscriptionAsync("sub1", Modified()); },
         Sent("PUT /api/Subscription").Query("subscriptionId=sub1").Accept("application/json")
             .ContentType("application/json").Body(R"({"State":"paused","Desktop":3})"),
         Answer::Json(200, R"("changed")"), Succeeds(200, R"("changed")")},
        {"PutApiSubscriptionAsync without a body", [](A& a) { return a.PutApiSubscriptionAsync("sub1", nullptr); },
         Sent("PUT /api/Subscription").Query("subscriptionId=sub1").Accept("application/json")
             .ContentType("application/json").Body("null"),
         Answer::Json(200, R"("changed")"), Succeeds(200, R"("changed")")},
        {"DeleteApiSubscriptionAsync", [](A& a) { return a.DeleteApiSubscriptionAsync("sub/1"); },
         Sent("DELETE /api/Subscription").Query("subscriptionId=sub%2F1").Accept("application/json"),
         Answer::Json(200, R"("removed")"), Succeeds(200, R"("removed")")},
        {"GetApiSubscriptionStatesAsync", [](A& a) { return a.GetApiSubscriptionStatesAsync(); },
         Sent("GET /api/Subscription/States").Accept("application/json"), Answer::Json(200, kSubscriptions),
         Succeeds(200, kSubscriptions)},
    });
    // clang-format on
}

// A 400 on a writing operation is decoded as a JSON string and carried with the failure, but on
// the list read it is unexpected and its raw text is kept. A body of null fails as NullBody under
// whichever status brought it, 200 or 400. A 200 whose text is not JSON also fails, still
// reporting status 200 and naming the type that could not be decoded. A 204 counts as unexpected
// even though it is a 2xx code.
TEST_F(SubscriptionManagerApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The standard set: 200 decoded, 401 and 403 as text.
        {"401 without content", [](A& a) { return a.GetApiSubscriptionStatesAsync(); },
         Route("GET /api/Subscription/States"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.DeleteApiSubscriptionAsync("s"); },
         Route("DELETE /api/Subscription"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"unlisted 204", [](A& a) { return a.PostApiSubscriptionAsync(Added()); },
         Route("POST /api/Subscription"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"a read answered 400 is unexpected", [](A& a) { return a.GetApiSubscriptionAsync(std::nullopt); },
         Route("GET /api/Subscription"), Answer::Json(400, R"("x")"), Unexpected(400, R"("x")")},
        {"200 null", [](A& a) { return a.DeleteApiSubscriptionAsync("s"); },
         Route("DELETE /api/Subscription"), Answer::Json(200, "null"), NullBody(200)},
        {"200 not JSON", [](A& a) { return a.PutApiSubscriptionAsync("s", nullptr); },
         Route("PUT /api/Subscription"), Answer::Text(200, "changed"),
         Fails(200, "Could not deserialize the response body stream as std::string.", "")},
        // Each writing operation's 400; the change reads as a failed creation.
        {"PostApiSubscriptionAsync 400", [](A& a) { return a.PostApiSubscriptionAsync(Added()); },
         Route("POST /api/Subscription"), Answer::Json(400, R"("exists")"),
         FailsWith<Text>(400, "Error occurred in the Subscription creation.", "", R"("exists")")},
        {"PutApiSubscriptionAsync 400", [](A& a) { return a.PutApiSubscriptionAsync("s", Modified()); },
         Route("PUT /api/Subscription"), Answer::Json(400, R"("bad state")"),
         FailsWith<Text>(400, "Error occurred in the Subscription creation.", "", R"("bad state")")},
        {"DeleteApiSubscriptionAsync 400", [](A& a) { return a.DeleteApiSubscriptionAsync("s"); },
         Route("DELETE /api/Subscription"), Answer::Json(400, R"("unknown")"),
         FailsWith<Text>(400, "Error occurred in the Subscription deletion.", "", R"("unknown")")},
        {"400 null", [](A& a) { return a.DeleteApiSubscriptionAsync("s"); },
         Route("DELETE /api/Subscription"), Answer::Json(400, "null"), NullBody(400)},
    });
    // clang-format on
}

// Both operations need a subscription identifier and must fail before anything is sent. The PUT
// row passes a valid body, so the absent identifier is the only possible cause; a null body alone
// does not stop that call, as the request table shows.
TEST_F(SubscriptionManagerApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        {"PutApiSubscriptionAsync", [](A& a) { return a.PutApiSubscriptionAsync(std::nullopt, Modified()); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
        {"DeleteApiSubscriptionAsync", [](A& a) { return a.DeleteApiSubscriptionAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
    });
    // clang-format on
}

}  // namespace
