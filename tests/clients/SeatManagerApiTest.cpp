/*
 * Checks the seat client: two reads that return lists of seats and one change that sends a seat
 * and gets a JSON string back. Seat supplies the body of the change and kSeats the list for the
 * reads. The tables follow a call from request to result, then through the failing statuses, and
 * last cover the single argument that may not be absent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/clients/identity/SeatManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::SeatManagerApi;
using Text = std::optional<std::string>;

// SubscriptionId is left unset on purpose of the expected body: the change row lists Id, Desktop
// and Mobile only, so an unset member must vanish from the JSON.
std::shared_ptr<Tavrisk::SeatDto> Seat() {
    auto seat = std::make_shared<Tavrisk::SeatDto>();
    seat->Id = "s1";
    seat->Desktop = 2;
    seat->Mobile = 1;
    return seat;
}

// Serves as both the played answer and the expected result, so a member lost between decoding and
// writing back shows up as a difference.
constexpr const char* kSeats = R"([{"Id":"s1","SubscriptionId":"sub","Desktop":2,"Mobile":1}])";

class SeatManagerApiConformance : public ClientConformance<A> {};

// The seat identifier has three distinct states: a value is encoded ("s 1" gives s%201), an empty
// string is sent as "seatId=", and an absent one drops the query altogether. In "sub&1" the
// ampersand must become %26, or the server would read a second parameter named 1. The change sends
// an ordinary JSON object under the json-patch content type, and a null seat is sent as null.
TEST_F(SeatManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiSeatsAsync", [](A& a) { return a.GetApiSeatsAsync("s 1"); },
         Sent("GET /api/Seats").Query("seatId=s%201").Accept("text/plain"), Answer::Json(200, kSeats),
         Succeeds(200, kSeats)},
        {"GetApiSeatsAsync without an identifier", [](A& a) { return a.GetApiSeatsAsync(std::nullopt); },
         Sent("GET /api/Seats").Accept("text/plain"), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"GetApiSeatsAsync with an empty identifier", [](A& a) { return a.GetApiSeatsAsync(""); },
         Sent("GET /api/Seats").Query("seatId=").Accept("text/plain"), Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"PutApiSeatsAsync", [](A& a) { return a.PutApiSeatsAsync(Seat()); },
         Sent("PUT /api/Seats").Accept("text/plain").ContentType("application/json-patch+json")
             .Body(R"({"Id":"s1","Desktop":2,"Mobile":1})"),
         Answer::Json(200, R"("saved")"), Succeeds(200, R"("saved")")},
        {"PutApiSeatsAsync without a body", [](A& a) { return a.PutApiSeatsAsync(nullptr); },
         Sent("PUT /api/Seats").Accept("text/plain").ContentType("application/json-patch+json").Body("null"),
         Answer::Json(200, R"("saved")"), Succeeds(200, R"("saved")")},
        {"GetApiSeatsSubscriptionAsync", [](A& a) { return a.GetApiSeatsSubscriptionAsync("sub&1"); },
         Sent("GET /api/Seats/Subscription").Query("subscriptionId=sub%261").Accept("text/plain"),
         Answer::Json(200, kSeats), Succeeds(200, kSeats)},
    });
    // clang-format on
}

// Reads list no 400, so one is reported as unexpected with its body untouched, quotes included.
// The change does list it and decodes the body first: "no such seat" becomes the typed error,
// while null gives NullBody(400) in place of the operation's message.
TEST_F(SeatManagerApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The standard set: 200 decoded, 401 and 403 as text.
        {"401 with text", [](A& a) { return a.GetApiSeatsAsync(std::nullopt); },
         Route("GET /api/Seats"), Answer::Text(401, "who"), Fails(401, "OAuth - Unauthorized", "who")},
        {"403 without content", [](A& a) { return a.PutApiSeatsAsync(Seat()); },
         Route("PUT /api/Seats"), Answer::Empty(403), Fails(403, "OAuth - Forbidden", "")},
        {"unlisted 204", [](A& a) { return a.GetApiSeatsSubscriptionAsync("sub"); },
         Route("GET /api/Seats/Subscription"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"a read answered 400 is unexpected", [](A& a) { return a.GetApiSeatsAsync("s1"); },
         Route("GET /api/Seats"), Answer::Json(400, R"("bad")"), Unexpected(400, R"("bad")")},
        // The change decodes its JSON string results and errors.
        {"PutApiSeatsAsync 200 null", [](A& a) { return a.PutApiSeatsAsync(Seat()); },
         Route("PUT /api/Seats"), Answer::Json(200, "null"), NullBody(200)},
        {"PutApiSeatsAsync 200 plain text", [](A& a) { return a.PutApiSeatsAsync(Seat()); },
         Route("PUT /api/Seats"), Answer::Text(200, "saved"),
         Fails(200, "Could not deserialize the response body stream as std::string.", "")},
        {"PutApiSeatsAsync 400", [](A& a) { return a.PutApiSeatsAsync(Seat()); },
         Route("PUT /api/Seats"), Answer::Json(400, R"("no such seat")"),
         FailsWith<Text>(400, "Error occurred in the Seat modification.", "", R"("no such seat")")},
        {"PutApiSeatsAsync 400 null", [](A& a) { return a.PutApiSeatsAsync(Seat()); },
         Route("PUT /api/Seats"), Answer::Json(400, "null"), NullBody(400)},
    });
    // clang-format on
}

// Only this operation refuses an absent identifier; GetApiSeatsAsync treats the same value as a
// request without a query, and PutApiSeatsAsync sends a null body.
TEST_F(SeatManagerApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        {"GetApiSeatsSubscriptionAsync", [](A& a) { return a.GetApiSeatsSubscriptionAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
    });
    // clang-format on
}

}  // namespace
