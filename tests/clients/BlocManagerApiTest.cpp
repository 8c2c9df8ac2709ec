/*
 * Checks the client for blocs, their countries and their prices, three resources that share one
 * pattern: a list answered with 200, and writes and removals answered with 204. Small builders
 * supply the bodies, and each test passes rows to Run that pair a call with its request, the
 * served answer and the outcome. Blocs alone also have a PUT. What sets removals apart is that
 * they decode a 400, which the lists and the other writes do not.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/clients/commerce/BlocManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::BlocManagerApi;
using Text = std::optional<std::string>;

// The message expected for a removal's 400. The <error_code> part is literal text and is not
// filled in: a removal answered with "E7" still reports this exact string, and the code itself
// arrives as the decoded value.
constexpr const char* kExecution = "Error in execution. Header: [ErrorCode:<error_code>]";

// Shared by the creation and the change rows, which both expect {"Name":"Europe","Rank":2}. No Id
// is set, and none may appear in the JSON. Rank is a number and is written without quotes.
std::shared_ptr<Tavrisk::Bloc> Europe() {
    auto bloc = std::make_shared<Tavrisk::Bloc>();
    bloc->Name = "Europe";
    bloc->Rank = 2;
    return bloc;
}

// Links a country to a bloc by their ids. Both values show up in the expected creation body, in
// the order in which they are set here.
std::shared_ptr<Tavrisk::BlocCountry> France() {
    auto country = std::make_shared<Tavrisk::BlocCountry>();
    country->BlocId = "b1";
    country->CountryId = "FR";
    return country;
}

// Links a price to the bloc "b1". The price id is sample text that is compared as it stands in the
// expected JSON.
std::shared_ptr<Tavrisk::BlocPrice> Price() {
    auto price = std::make_shared<Tavrisk::BlocPrice>();
    price->BlocId = "b1";
    price->StripePriceId = "price_1";
    return price;
}

// The fixture holds nothing itself, and the sample bodies come from the free functions above, so
// rows do not affect each other through them.
class BlocManagerApiConformance : public ClientConformance<A> {};

// Lists expect an Accept value and no query; writes with a body expect a content type and the
// exact JSON; removals expect just the id in the query. The id "b 1" must go out as b%201, with
// %20 and not a plus sign for the space. An empty id is passed on as "id=" and is not treated as
// absent.
TEST_F(BlocManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiBlocAsync", [](A& a) { return a.GetApiBlocAsync(); },
         Sent("GET /api/Bloc").Accept("application/json"), Answer::Json(200, R"([{"Id":"b1","Name":"Europe","Rank":2}])"),
         Succeeds(200, R"([{"Id":"b1","Name":"Europe","Rank":2}])")},
        {"PostApiBlocAsync", [](A& a) { return a.PostApiBlocAsync(Europe()); },
         Sent("POST /api/Bloc").ContentType("application/json").Body(R"({"Name":"Europe","Rank":2})"),
         Answer::Empty(204), Succeeds(204)},
        {"PutApiBlocAsync", [](A& a) { return a.PutApiBlocAsync(Europe()); },
         Sent("PUT /api/Bloc").ContentType("application/json").Body(R"({"Name":"Europe","Rank":2})"),
         Answer::Empty(204), Succeeds(204)},
        {"DeleteApiBlocAsync", [](A& a) { return a.DeleteApiBlocAsync("b 1"); },
         Sent("DELETE /api/Bloc").Query("id=b%201"), Answer::Empty(204), Succeeds(204)},
        {"GetApiBlocCountryAsync", [](A& a) { return a.GetApiBlocCountryAsync(); },
         Sent("GET /api/Bloc/Country").Accept("application/json"), Answer::Json(200, R"([{"Id":"c1","CountryId":"FR"}])"),
         Succeeds(200, R"([{"Id":"c1","CountryId":"FR"}])")},
        {"PostApiBlocCountryAsync", [](A& a) { return a.PostApiBlocCountryAsync(France()); },
         Sent("POST /api/Bloc/Country").ContentType("application/json").Body(R"({"BlocId":"b1","CountryId":"FR"})"),
         Answer::Empty(204), Succeeds(204)},
        {"DeleteApiBlocCountryAsync with an empty id", [](A& a) { return a.DeleteApiBlocCountryAsync(""); },
         Sent("DELETE /api/Bloc/Country").Query("id="), Answer::Empty(204), Succeeds(204)},
        {"GetApiBlocPriceAsync", [](A& a) { return a.GetApiBlocPriceAsync(); },
         Sent("GET /api/Bloc/Price").Accept("application/json"),
         Answer::Json(200, R"([{"Id":"bp1","StripePriceId":"price_1"}])"),
         Succeeds(200, R"([{"Id":"bp1","StripePriceId":"price_1"}])")},
        {"PostApiBlocPriceAsync", [](A& a) { return a.PostApiBlocPriceAsync(Price()); },
         Sent("POST /api/Bloc/Price").ContentType("application/json").Body(R"({"BlocId":"b1","StripePriceId":"price_1"})"),
         Answer::Empty(204), Succeeds(204)},
        {"DeleteApiBlocPriceAsync", [](A& a) { return a.DeleteApiBlocPriceAsync("bp1"); },
         Sent("DELETE /api/Bloc/Price").Query("id=bp1"), Answer::Empty(204), Succeeds(204)},
    });
    // clang-format on
}

// A removal's 400 can end in three ways. The JSON string "E7" is decoded into a typed failure, a
// JSON null gives a null body failure, and the bare text E7, which is not valid JSON, gives a
// failure that reports the decoding error with an empty response text. A creation does not list
// 400, so the JSON "x" stays undecoded and is reported with its quotes. Statuses are matched
// exactly: 200 or 201 does not stand in for 204, nor 204 for a list's 200.
TEST_F(BlocManagerApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The standard set: 200 lists, 204 writes, 401 and 403 as text; a removal decodes its 400.
        {"401 without content", [](A& a) { return a.GetApiBlocPriceAsync(); },
         Route("GET /api/Bloc/Price"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.PutApiBlocAsync(Europe()); },
         Route("PUT /api/Bloc"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"200 null", [](A& a) { return a.GetApiBlocCountryAsync(); },
         Route("GET /api/Bloc/Country"), Answer::Json(200, "null"), NullBody(200)},
        {"removal 400", [](A& a) { return a.DeleteApiBlocAsync("b1"); },
         Route("DELETE /api/Bloc"), Answer::Json(400, R"("E7")"), FailsWith<Text>(400, kExecution, "", R"("E7")")},
        {"country removal 400 null", [](A& a) { return a.DeleteApiBlocCountryAsync("c1"); },
         Route("DELETE /api/Bloc/Country"), Answer::Json(400, "null"), NullBody(400)},
        {"price removal 400 not JSON", [](A& a) { return a.DeleteApiBlocPriceAsync("bp1"); },
         Route("DELETE /api/Bloc/Price"), Answer::Text(400, "E7"),
         Fails(400, "Could not deserialize the response body stream as std::string.", "")},
        {"unlisted 500", [](A& a) { return a.GetApiBlocAsync(); },
         Route("GET /api/Bloc"), Answer::Text(500, "boom"), Unexpected(500, "boom")},
        // The writes succeed on 204 alone and list no 400.
        {"creation 200 is unexpected", [](A& a) { return a.PostApiBlocCountryAsync(France()); },
         Route("POST /api/Bloc/Country"), Answer::Json(200, "{}"), Unexpected(200, "{}")},
        {"change 201 is unexpected", [](A& a) { return a.PutApiBlocAsync(Europe()); },
         Route("PUT /api/Bloc"), Answer::Json(201, "{}"), Unexpected(201, "{}")},
        {"removal 200 is unexpected", [](A& a) { return a.DeleteApiBlocPriceAsync("bp1"); },
         Route("DELETE /api/Bloc/Price"), Answer::Empty(200), Unexpected(200, std::nullopt)},
        {"creation 400 is unexpected", [](A& a) { return a.PostApiBlocPriceAsync(Price()); },
         Route("POST /api/Bloc/Price"), Answer::Json(400, R"("x")"), Unexpected(400, R"("x")")},
        {"list 204 is unexpected", [](A& a) { return a.GetApiBlocAsync(); },
         Route("GET /api/Bloc"), Answer::Empty(204), Unexpected(204, std::nullopt)},
    });
    // clang-format on
}

// Each of the seven operations here takes one argument, so a single absent value covers its check.
// The three lists take none and need no row. A null body must be refused, not sent as a JSON null.
TEST_F(BlocManagerApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        {"PostApiBlocAsync", [](A& a) { return a.PostApiBlocAsync(nullptr); }, NothingSent(), {}, ArgumentNull("body")},
        {"PutApiBlocAsync", [](A& a) { return a.PutApiBlocAsync(nullptr); }, NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiBlocAsync", [](A& a) { return a.DeleteApiBlocAsync(std::nullopt); }, NothingSent(), {}, ArgumentNull("id")},
        {"PostApiBlocCountryAsync", [](A& a) { return a.PostApiBlocCountryAsync(nullptr); },
         NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiBlocCountryAsync", [](A& a) { return a.DeleteApiBlocCountryAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("id")},
        {"PostApiBlocPriceAsync", [](A& a) { return a.PostApiBlocPriceAsync(nullptr); },
         NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiBlocPriceAsync", [](A& a) { return a.DeleteApiBlocPriceAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("id")},
    });
    // clang-format on
}

}  // namespace
