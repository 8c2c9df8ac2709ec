/*
 * Checks the payment client, the one here whose calls carry a Swagger-Origin header; the webhook
 * call alone goes without it. Requests are split over two tables, catalogue and account calls
 * first, then subscriptions, checkout and the webhook. A third table collects statuses, since the
 * operations differ in which ones they list, what message they give and whether 204 means success.
 * The last table fixes which absent argument is reported first. The constants hold JSON used as
 * answer and expected result alike, and Checkout and FreeIn build the posted bodies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/clients/commerce/StripeApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::StripeApi;
using Text = std::optional<std::string>;

// The part <error_code> is literal text in the expected message and is not filled in. The actual
// code arrives in the body instead: for the answer "E12" the message stays the same and E12 is the
// typed error result.
constexpr const char* kExecution = "Error in execution. Header: [ErrorCode:<error_code>]";
// One add-on with a text, a name and a number, so a row that plays it back checks both kinds of
// member in a single round trip.
constexpr const char* kAddons = R"([{"Id":"ad1","Name":"Extra","QuantityAllowed":2}])";
// The price list is nested inside the product, so the rows using this text also prove that inner
// lists of objects survive decoding and writing back. Three catalogue rows refer to it, and an
// edit here changes answer and expectation together.
constexpr const char* kProducts =
    R"([{"ProductName":"Viewer","PriceList":[{"Interval":"month","PriceDecimal":999}]}])";
// Member names here are lower case with an underscore, unlike the other JSON constants. The
// invoice type must map them exactly: a name that failed to match would leave its member unset,
// and the expected result would no longer agree with the answer. The cancel, invoice, payment
// method and reactivate rows all share it.
constexpr const char* kInvoices = R"([{"invoice_number":"in1","total":1200,"currency":"gbp"}])";

// Builds a body with one price and one add-on, expected as {"PriceId":"p1","AddonList":["a1"]}. It
// is also passed in the argument table, where a body that is present is needed to get past the
// body check and reach the one on the origin.
std::shared_ptr<Tavrisk::StripeCheckoutSubscription> Checkout() {
    auto checkout = std::make_shared<Tavrisk::StripeCheckoutSubscription>();
    checkout->PriceId = "p1";
    // The list is optional and starts without a value, so it has to be created before anything is
    // added; using the arrow on an empty optional is undefined behaviour. Without this step there
    // would be no list to hold the add-on.
    checkout->AddonList.emplace();
    // A single entry is enough to show that the list is written as a JSON array of strings,
    // ["a1"], and not as a bare string.
    checkout->AddonList->push_back("a1");
    return checkout;
}

// For FreeIn("Leeds") the expected body is {"priceId":"p0","address":{"city":"Leeds"}}. These
// names start in lower case although the members do not, whereas the checkout body writes PriceId
// with a capital, so the two types cannot share one naming rule. Address members that are not set
// are left out of the nested object.
std::shared_ptr<Tavrisk::PriceIdAddress> FreeIn(std::string city) {
    auto free = std::make_shared<Tavrisk::PriceIdAddress>();
    free->PriceId = "p0";
    // The address is held by pointer and has to exist before its city is assigned, otherwise the
    // next line would write through a null pointer.
    free->Address = std::make_shared<Tavrisk::Address>();
    // The city is the only address member set, which keeps the nested object in the expected body
    // down to one entry. It is moved because the parameter is not used again.
    free->Address->City = std::move(city);
    return free;
}

// GoogleTest creates a new fixture object for each TEST_F, so the four tests below hand no fixture
// members on to one another and can be run alone or in any order.
class StripeApiConformance : public ClientConformance<A> {};

// The add-on cancellation is the odd one: a POST without a body that states a JSON content type,
// puts both ids in the query and succeeds with 204, so Succeeds takes no result. One row appends a
// slash to the base address and still expects the path /api/Stripe/Products/Country, which means
// the client must not produce a double slash. "G B&" becomes G%20B%26, keeping the ampersand from
// starting a new parameter. An empty origin is a legal value and is sent as an empty header; only
// an absent one is refused.
TEST_F(StripeApiConformance, CatalogueAndAccountOperationsSendTheirRows) {
    // clang-format off
    Run({
        {"GetApiStripeAddonAsync", [](A& a) { return a.GetApiStripeAddonAsync("o"); },
         Sent("GET /api/Stripe/Addon").Accept("text/plain").SwaggerOrigin("o"), Answer::Json(200, kAddons),
         Succeeds(200, kAddons)},
        {"PostApiStripeAddonCancelAsync", [](A& a) { return a.PostApiStripeAddonCancelAsync("sub 1", "ad&1", "o"); },
         Sent("POST /api/Stripe/Addon/Cancel").Query("subscriptionId=sub%201&addonId=ad%261").SwaggerOrigin("o")
             .ContentType("application/json; charset=utf-8"),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiStripeConversionGoogleAsync", [](A& a) { return a.GetApiStripeConversionGoogleAsync("p1", "o"); },
         Sent("GET /api/Stripe/Conversion/Google").Query("priceId=p1").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, R"("AW-1/x")"), Succeeds(200, R"("AW-1/x")")},
        {"GetApiStripeDiagnosticAsync", [](A& a) { return a.GetApiStripeDiagnosticAsync("o"); },
         Sent("GET /api/Stripe/Diagnostic").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, R"([{"SubscriptionLevel":"Pro","CountryIds":["GB"]}])"),
         Succeeds(200, R"([{"SubscriptionLevel":"Pro","CountryIds":["GB"]}])")},
        {"GetApiStripePortalAsync", [](A& a) { return a.GetApiStripePortalAsync("Home", "o"); },
         Sent("GET /api/Stripe/Portal").Query("redirectUrlEnum=Home").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, R"("https://portal.example/s")"), Succeeds(200, R"("https://portal.example/s")")},
        {"GetApiStripeProductsAsync", [](A& a) { return a.GetApiStripeProductsAsync("o"); },
         Sent("GET /api/Stripe/Products").Accept("text/plain").SwaggerOrigin("o"), Answer::Json(200, kProducts),
         Succeeds(200, kProducts)},
        {"GetApiStripeProductsCountryAsync on a base address ending in /",
         [](A& a) { a.SetBaseUrl(*a.BaseUrl() + "/"); return a.GetApiStripeProductsCountryAsync("G B&", "o"); },
         Sent("GET /api/Stripe/Products/Country").Query("countryCode=G%20B%26").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, kProducts), Succeeds(200, kProducts)},
        {"GetApiStripeProductsCountryMeAsync", [](A& a) { return a.GetApiStripeProductsCountryMeAsync("o"); },
         Sent("GET /api/Stripe/Products/Country/Me").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"GetApiStripeSessionAsync with an empty origin", [](A& a) { return a.GetApiStripeSessionAsync("p1", "Home", ""); },
         Sent("GET /api/Stripe/Session").Query("priceId=p1&redirectUrlEnum=Home").Accept("text/plain").SwaggerOrigin(""),
         Answer::Json(200, R"("cs_1")"), Succeeds(200, R"("cs_1")")},
        {"GetApiStripeSessionUpdateAsync", [](A& a) { return a.GetApiStripeSessionUpdateAsync("sub1", "Home", "o"); },
         Sent("GET /api/Stripe/Session/Update").Query("subscriptionId=sub1&redirectUrlEnum=Home").Accept("text/plain")
             .SwaggerOrigin("o"),
         Answer::Json(200, R"("cs_2")"), Succeeds(200, R"("cs_2")")},
        {"GetApiStripeSetupIntentLastPaymentErrorAsync",
         [](A& a) { return a.GetApiStripeSetupIntentLastPaymentErrorAsync("si1", "o"); },
         Sent("GET /api/Stripe/SetupIntent/LastPaymentError").Query("setupIntentId=si1").Accept("text/plain")
             .SwaggerOrigin("o"),
         Answer::Json(200, R"({"Message":"card declined","Processed":true})"),
         Succeeds(200, R"({"Message":"card declined","Processed":true})")},
    });
    // clang-format on
}

// Argument order depends on the kind of call: with a query the origin comes last, with a posted
// body it comes first, as in ("o", Checkout()). Cancel and reactivate are POSTs without a body and
// state text/plain, whereas the webhook states JSON and is the only row without an origin. A null
// body for the free subscription is sent as null. An empty promotional code stays in the query as
// "promotionalCode=", and "SAVE 10" becomes SAVE%2010. Deleting a checkout expects 204 and no
// result.
TEST_F(StripeApiConformance, SubscriptionCheckoutAndWebhookOperationsSendTheirRows) {
    // clang-format off
    Run({
        {"PostApiStripeSubscriptionCancelAsync", [](A& a) { return a.PostApiStripeSubscriptionCancelAsync("sub1", "o"); },
         Sent("POST /api/Stripe/Subscription/Cancel").Query("subscriptionId=sub1").Accept("text/plain").SwaggerOrigin("o")
             .ContentType("text/plain; charset=utf-8"),
         Answer::Json(200, kInvoices), Succeeds(200, kInvoices)},
        {"GetApiStripeSubscriptionCheckoutAsync", [](A& a) { return a.GetApiStripeSubscriptionCheckoutAsync("c1", "o"); },
         Sent("GET /api/Stripe/Subscription/Checkout").Query("id=c1").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, "true"), Succeeds(200, "true")},
        {"PostApiStripeSubscriptionCheckoutAsync", [](A& a) { return a.PostApiStripeSubscriptionCheckoutAsync("o", Checkout()); },
         Sent("POST /api/Stripe/Subscription/Checkout").Accept("text/plain").SwaggerOrigin("o")
             .ContentType("application/json-patch+json").Body(R"({"PriceId":"p1","AddonList":["a1"]})"),
         Answer::Json(200, R"({"Total":1200,"Currency":"gbp","Discount":{"TotalDiscount":100}})"),
         Succeeds(200, R"({"Total":1200,"Currency":"gbp","Discount":{"TotalDiscount":100}})")},
        {"DeleteApiStripeSubscriptionCheckoutAsync", [](A& a) { return a.DeleteApiStripeSubscriptionCheckoutAsync("in1", "o"); },
         Sent("DELETE /api/Stripe/Subscription/Checkout").Query("invoiceId=in1").SwaggerOrigin("o"),
         Answer::Empty(204), Succeeds(204)},
        {"GetApiStripeSubscriptionCheckoutAddonAsync", [](A& a) { return a.GetApiStripeSubscriptionCheckoutAddonAsync("o"); },
         Sent("GET /api/Stripe/Subscription/Checkout/Addon").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, R"([{"AddonId":"a1","Monthly":true}])"), Succeeds(200, R"([{"AddonId":"a1","Monthly":true}])")},
        {"PostApiStripeSubscriptionFreeAsync", [](A& a) { return a.PostApiStripeSubscriptionFreeAsync("o", FreeIn("Leeds")); },
         Sent("POST /api/Stripe/Subscription/Free").Accept("text/plain").SwaggerOrigin("o")
             .ContentType("application/json-patch+json").Body(R"({"priceId":"p0","address":{"city":"Leeds"}})"),
         Answer::Json(200, R"("sub9")"), Succeeds(200, R"("sub9")")},
        {"PostApiStripeSubscriptionFreeAsync without a body", [](A& a) { return a.PostApiStripeSubscriptionFreeAsync("o", nullptr); },
         Sent("POST /api/Stripe/Subscription/Free").Accept("text/plain").SwaggerOrigin("o")
             .ContentType("application/json-patch+json").Body("null"),
         Answer::Json(200, R"("sub9")"), Succeeds(200, R"("sub9")")},
        {"GetApiStripeSubscriptionInvoiceAsync", [](A& a) { return a.GetApiStripeSubscriptionInvoiceAsync("sub1", "o"); },
         Sent("GET /api/Stripe/Subscription/Invoice").Query("subscriptionId=sub1").Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, kInvoices), Succeeds(200, kInvoices)},
        {"GetApiStripeSubscriptionPaymentMethodAsync",
         [](A& a) { return a.GetApiStripeSubscriptionPaymentMethodAsync("sub1", "o"); },
         Sent("GET /api/Stripe/Subscription/PaymentMethod").Query("subscriptionId=sub1").Accept("text/plain")
             .SwaggerOrigin("o"),
         Answer::Json(200, kInvoices), Succeeds(200, kInvoices)},
        {"PostApiStripeSubscriptionReactivateAsync",
         [](A& a) { return a.PostApiStripeSubscriptionReactivateAsync("sub1", "o"); },
         Sent("POST /api/Stripe/Subscription/Reactivate").Query("subscriptionId=sub1").Accept("text/plain")
             .SwaggerOrigin("o").ContentType("text/plain; charset=utf-8"),
         Answer::Json(200, kInvoices), Succeeds(200, kInvoices)},
        {"GetApiStripeSubscriptionSetupIntentAsync",
         [](A& a) { return a.GetApiStripeSubscriptionSetupIntentAsync("p 1", "SAVE 10", "o"); },
         Sent("GET /api/Stripe/Subscription/SetupIntent").Query("priceId=p%201&promotionalCode=SAVE%2010")
             .Accept("text/plain").SwaggerOrigin("o"),
         Answer::Json(200, R"("seti_1")"), Succeeds(200, R"("seti_1")")},
        {"GetApiStripeSubscriptionSetupIntentAsync with an empty code",
         [](A& a) { return a.GetApiStripeSubscriptionSetupIntentAsync("p1", "", "o"); },
         Sent("GET /api/Stripe/Subscription/SetupIntent").Query("priceId=p1&promotionalCode=").Accept("text/plain")
             .SwaggerOrigin("o"),
         Answer::Json(200, R"("seti_1")"), Succeeds(200, R"("seti_1")")},
        {"PostApiStripeWebhookAsync", [](A& a) { return a.PostApiStripeWebhookAsync(); },
         Sent("POST /api/Stripe/Webhook").Accept("application/json").ContentType("application/json; charset=utf-8"),
         Answer::Json(200, R"("handled")"), Succeeds(200, R"("handled")")},
    });
    // clang-format on
}

// Statuses are listed per operation, so the same code can mean different things. A 204 is the one
// success of the two calls without a result, for which 200 is unexpected; it is a failure with its
// own message for the conversion and last-payment-error reads, and unlisted for the subscription
// cancel. A 401 or 403 gets the OAuth message only where it is listed; the catalogue reads and the
// webhook report it as unexpected. The checkout query returns a plain truth value, so an empty 200
// yields false and callers cannot tell it from a real false.
TEST_F(StripeApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The usual rows: a decoded 200, a 400 decoded as a JSON text, 401 and 403 as text.
        {"200 null", [](A& a) { return a.GetApiStripePortalAsync("Home", "o"); },
         Route("GET /api/Stripe/Portal"), Answer::Json(200, "null"), NullBody(200)},
        {"200 plain text", [](A& a) { return a.GetApiStripeSessionAsync("p1", "Home", "o"); },
         Route("GET /api/Stripe/Session"), Answer::Text(200, "cs_1"),
         Fails(200, "Could not deserialize the response body stream as std::string.", "")},
        {"401 without content", [](A& a) { return a.GetApiStripeSessionUpdateAsync("s", "Home", "o"); },
         Route("GET /api/Stripe/Session/Update"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.GetApiStripeSubscriptionInvoiceAsync("s", "o"); },
         Route("GET /api/Stripe/Subscription/Invoice"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"unlisted 500", [](A& a) { return a.GetApiStripeProductsCountryMeAsync("o"); },
         Route("GET /api/Stripe/Products/Country/Me"), Answer::Text(500, "boom"), Unexpected(500, "boom")},
        {"400 null", [](A& a) { return a.GetApiStripePortalAsync("Home", "o"); },
         Route("GET /api/Stripe/Portal"), Answer::Json(400, "null"), NullBody(400)},
        // Each operation's own 400 message.
        {"PostApiStripeAddonCancelAsync 400", [](A& a) { return a.PostApiStripeAddonCancelAsync("s", "a", "o"); },
         Route("POST /api/Stripe/Addon/Cancel"), Answer::Json(400, R"("E12")"), FailsWith<Text>(400, kExecution, "", R"("E12")")},
        {"GetApiStripePortalAsync 400", [](A& a) { return a.GetApiStripePortalAsync("Home", "o"); },
         Route("GET /api/Stripe/Portal"), Answer::Json(400, R"("none")"),
         FailsWith<Text>(400, "User is not a stripe customer.", "", R"("none")")},
        {"GetApiStripeSetupIntentLastPaymentErrorAsync 400",
         [](A& a) { return a.GetApiStripeSetupIntentLastPaymentErrorAsync("si", "o"); },
         Route("GET /api/Stripe/SetupIntent/LastPaymentError"), Answer::Json(400, R"("x")"),
         FailsWith<Text>(400, "Some error occurred.", "", R"("x")")},
        {"PostApiStripeSubscriptionCancelAsync 400", [](A& a) { return a.PostApiStripeSubscriptionCancelAsync("s", "o"); },
         Route("POST /api/Stripe/Subscription/Cancel"), Answer::Json(400, R"("x")"),
         FailsWith<Text>(400, "Subscription does not exist.", "", R"("x")")},
        {"DeleteApiStripeSubscriptionCheckoutAsync 400",
         [](A& a) { return a.DeleteApiStripeSubscriptionCheckoutAsync("in", "o"); },
         Route("DELETE /api/Stripe/Subscription/Checkout"), Answer::Json(400, R"("x")"),
         FailsWith<Text>(400, kExecution, "", R"("x")")},
        {"PostApiStripeSubscriptionFreeAsync 400", [](A& a) { return a.PostApiStripeSubscriptionFreeAsync("o", nullptr); },
         Route("POST /api/Stripe/Subscription/Free"), Answer::Json(400, R"("x")"),
         FailsWith<Text>(400, "An error occurred.", "", R"("x")")},
        {"GetApiStripeSubscriptionInvoiceAsync 400", [](A& a) { return a.GetApiStripeSubscriptionInvoiceAsync("s", "o"); },
         Route("GET /api/Stripe/Subscription/Invoice"), Answer::Json(400, R"("x")"),
         FailsWith<Text>(400, "Subscription does not exist.", "", R"("x")")},
        {"GetApiStripeSubscriptionPaymentMethodAsync 400",
         [](A& a) { return a.GetApiStripeSubscriptionPaymentMethodAsync("s", "o"); },
         Route("GET /api/Stripe/Subscription/PaymentMethod"), Answer::Json(400, R"("x")"),
         FailsWith<Text>(400, "Error in payment method.", "", R"("x")")},
        {"PostApiStripeSubscriptionReactivateAsync 400",
         [](A& a) { return a.PostApiStripeSubscriptionReactivateAsync("s", "o"); },
         Route("POST /api/Stripe/Subscription/Reactivate"), Answer::Json(400, R"("x")"),
         FailsWith<Text>(400, "Subscription does not exist.", "", R"("x")")},
        {"PostApiStripeWebhookAsync 400", [](A& a) { return a.PostApiStripeWebhookAsync(); },
         Route("POST /api/Stripe/Webhook"), Answer::Json(400, R"("bad signature")"),
         FailsWith<Text>(400, "StripeException occurred.", "", R"("bad signature")")},
        // A 400 where no row lists it.
        {"GetApiStripeSubscriptionCheckoutAsync 400", [](A& a) { return a.GetApiStripeSubscriptionCheckoutAsync("c", "o"); },
         Route("GET /api/Stripe/Subscription/Checkout"), Answer::Json(400, R"("x")"), Unexpected(400, R"("x")")},
        {"GetApiStripeSubscriptionSetupIntentAsync 400",
         [](A& a) { return a.GetApiStripeSubscriptionSetupIntentAsync("p", "c", "o"); },
         Route("GET /api/Stripe/Subscription/SetupIntent"), Answer::Json(400, R"("x")"), Unexpected(400, R"("x")")},
        // 204 is a failure with its own message, or the only success.
        {"GetApiStripeConversionGoogleAsync 204", [](A& a) { return a.GetApiStripeConversionGoogleAsync("p", "o"); },
         Route("GET /api/Stripe/Conversion/Google"), Answer::Empty(204), Fails(204, "PriceId<->Conversion not found.", "")},
        {"GetApiStripeSetupIntentLastPaymentErrorAsync 204",
         [](A& a) { return a.GetApiStripeSetupIntentLastPaymentErrorAsync("si", "o"); },
         Route("GET /api/Stripe/SetupIntent/LastPaymentError"), Answer::Empty(204), Fails(204, "No errors.", "")},
        {"PostApiStripeAddonCancelAsync 200 is unexpected", [](A& a) { return a.PostApiStripeAddonCancelAsync("s", "a", "o"); },
         Route("POST /api/Stripe/Addon/Cancel"), Answer::Json(200, R"("ok")"), Unexpected(200, R"("ok")")},
        {"DeleteApiStripeSubscriptionCheckoutAsync 200 is unexpected",
         [](A& a) { return a.DeleteApiStripeSubscriptionCheckoutAsync("in", "o"); },
         Route("DELETE /api/Stripe/Subscription/Checkout"), Answer::Json(200, R"("ok")"), Unexpected(200, R"("ok")")},
        {"PostApiStripeSubscriptionCancelAsync 204 is unexpected",
         [](A& a) { return a.PostApiStripeSubscriptionCancelAsync("s", "o"); },
         Route("POST /api/Stripe/Subscription/Cancel"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        // The checkout query's truth value has no absent-value test.
        {"checkout query false", [](A& a) { return a.GetApiStripeSubscriptionCheckoutAsync("c", "o"); },
         Route("GET /api/Stripe/Subscription/Checkout"), Answer::Json(200, "false"), Succeeds(200, "false")},
        {"checkout query without content", [](A& a) { return a.GetApiStripeSubscriptionCheckoutAsync("c", "o"); },
         Route("GET /api/Stripe/Subscription/Checkout"), Answer::Empty(200), Succeeds(200, "false")},
        // Operations without the sign-in rows.
        {"GetApiStripeAddonAsync 401", [](A& a) { return a.GetApiStripeAddonAsync("o"); },
         Route("GET /api/Stripe/Addon"), Answer::Text(401, "no"), Unexpected(401, "no")},
        {"GetApiStripeConversionGoogleAsync 403", [](A& a) { return a.GetApiStripeConversionGoogleAsync("p", "o"); },
         Route("GET /api/Stripe/Conversion/Google"), Answer::Empty(403), Unexpected(403, std::nullopt)},
        {"GetApiStripeDiagnosticAsync 401", [](A& a) { return a.GetApiStripeDiagnosticAsync("o"); },
         Route("GET /api/Stripe/Diagnostic"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"GetApiStripeProductsAsync 401", [](A& a) { return a.GetApiStripeProductsAsync("o"); },
         Route("GET /api/Stripe/Products"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"GetApiStripeProductsCountryAsync 403", [](A& a) { return a.GetApiStripeProductsCountryAsync("GB", "o"); },
         Route("GET /api/Stripe/Products/Country"), Answer::Empty(403), Unexpected(403, std::nullopt)},
        {"GetApiStripeSubscriptionCheckoutAddonAsync 401",
         [](A& a) { return a.GetApiStripeSubscriptionCheckoutAddonAsync("o"); },
         Route("GET /api/Stripe/Subscription/Checkout/Addon"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"PostApiStripeWebhookAsync 403", [](A& a) { return a.PostApiStripeWebhookAsync(); },
         Route("POST /api/Stripe/Webhook"), Answer::Text(403, "no"), Unexpected(403, "no")},
    });
    // clang-format on
}

// Rows leave several arguments absent at once, because the name reported then shows which check
// comes first. For the add-on cancel, all absent gives subscriptionId, supplying "s" gives
// addonId, and supplying "a" as well gives swagger_Origin. The checkout reports body ahead of the
// origin, but the free subscription passes a null body and still reports the origin, since null is
// acceptable there. Although the origin is tested last, while the request is being put together,
// nothing may have been sent by then. The name in the error is the parameter's, swagger_Origin,
// not the header's.
TEST_F(StripeApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        // Query arguments first, in order; then "Swagger-Origin" when the request is assembled.
        {"AddonCancel both ids", [](A& a) { return a.PostApiStripeAddonCancelAsync(std::nullopt, std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
        {"AddonCancel addonId", [](A& a) { return a.PostApiStripeAddonCancelAsync("s", std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("addonId")},
        {"AddonCancel origin", [](A& a) { return a.PostApiStripeAddonCancelAsync("s", "a", std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"Addon origin", [](A& a) { return a.GetApiStripeAddonAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"ConversionGoogle", [](A& a) { return a.GetApiStripeConversionGoogleAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("priceId")},
        {"Portal", [](A& a) { return a.GetApiStripePortalAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("redirectUrlEnum")},
        {"ProductsCountry", [](A& a) { return a.GetApiStripeProductsCountryAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("countryCode")},
        {"Session priceId", [](A& a) { return a.GetApiStripeSessionAsync(std::nullopt, "Home", std::nullopt); },
         NothingSent(), {}, ArgumentNull("priceId")},
        {"Session redirectUrlEnum", [](A& a) { return a.GetApiStripeSessionAsync("p", std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("redirectUrlEnum")},
        {"Session origin", [](A& a) { return a.GetApiStripeSessionAsync("p", "Home", std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"SessionUpdate", [](A& a) { return a.GetApiStripeSessionUpdateAsync(std::nullopt, "Home", "o"); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
        {"SetupIntentLastPaymentError",
         [](A& a) { return a.GetApiStripeSetupIntentLastPaymentErrorAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("setupIntentId")},
        {"SubscriptionCancel", [](A& a) { return a.PostApiStripeSubscriptionCancelAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
        {"SubscriptionCheckout query", [](A& a) { return a.GetApiStripeSubscriptionCheckoutAsync(std::nullopt, "o"); },
         NothingSent(), {}, ArgumentNull("id")},
        {"Checkout: the body before the origin",
         [](A& a) { return a.PostApiStripeSubscriptionCheckoutAsync(std::nullopt, nullptr); },
         NothingSent(), {}, ArgumentNull("body")},
        {"Checkout origin", [](A& a) { return a.PostApiStripeSubscriptionCheckoutAsync(std::nullopt, Checkout()); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"CheckoutDelete", [](A& a) { return a.DeleteApiStripeSubscriptionCheckoutAsync(std::nullopt, "o"); },
         NothingSent(), {}, ArgumentNull("invoiceId")},
        {"CheckoutAddon origin", [](A& a) { return a.GetApiStripeSubscriptionCheckoutAddonAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"Free origin", [](A& a) { return a.PostApiStripeSubscriptionFreeAsync(std::nullopt, nullptr); },
         NothingSent(), {}, ArgumentNull("swagger_Origin")},
        {"Invoice", [](A& a) { return a.GetApiStripeSubscriptionInvoiceAsync(std::nullopt, "o"); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
        {"PaymentMethod", [](A& a) { return a.GetApiStripeSubscriptionPaymentMethodAsync(std::nullopt, "o"); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
        {"Reactivate", [](A& a) { return a.PostApiStripeSubscriptionReactivateAsync(std::nullopt, "o"); },
         NothingSent(), {}, ArgumentNull("subscriptionId")},
        {"SetupIntent priceId",
         [](A& a) { return a.GetApiStripeSubscriptionSetupIntentAsync(std::nullopt, std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("priceId")},
        {"SetupIntent promotionalCode", [](A& a) { return a.GetApiStripeSubscriptionSetupIntentAsync("p", std::nullopt, "o"); },
         NothingSent(), {}, ArgumentNull("promotionalCode")},
    });
    // clang-format on
}

}  // namespace
