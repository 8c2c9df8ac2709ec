/*
 * Turns each payment call into a request description and passes it to Send, which runs it and
 * yields a task. All operations but the webhook begin in FromOrigin, which fixes the verb, the
 * path and the origin header; the method then adds its query arguments or body, the accepted type
 * and a handler for each status it expects. A 200 or 204 normally makes the result, while a 400,
 * and in two lookups a 204, becomes a failure with a fixed text. The methods share no changing
 * state, and the code here imposes no order between them.
 */
#include "service/clients/commerce/StripeApi.h"

namespace Tavrisk {
namespace {
using Text = StripeApi::Text;
// Return types stand before the StripeApi:: qualifier and are looked up outside the class, so this
// alias, like Text above, lets them name the class's own list type. The list is optional, so a
// caller allows for an absent list as well as an empty one.
template <class T>
using List = StripeApi::List<T>;

// The start of every operation but the webhook: verb, path and the required "Swagger-Origin".
template <class R>
Operation<R> FromOrigin(std::string verb, std::string path, const Text& swagger_Origin) {
    // R appears in no parameter and cannot be deduced, so each caller names it, as in
    // FromOrigin<ApiResponse<Text>>.
    Operation<R> operation(std::move(verb), std::move(path));
    // The first name is the header as sent, the second the argument's own name. Though it is
    // registered before everything else, a missing origin is noticed only when the request is
    // assembled, so an absent query argument or required body is reported ahead of it.
    operation.Header("Swagger-Origin", "swagger_Origin", swagger_Origin);
    return operation;
}

// The fixed text of the service's execution failures; nothing is put in place of the placeholder.
constexpr const char* kExecutionError = "Error in execution. Header: [ErrorCode:<error_code>]";
}  // namespace

// ---- Catalogue and account

Engine::Task<ApiResponse<List<SubscriptionAddon>>> StripeApi::GetApiStripeAddonAsync(
    Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<SubscriptionAddon>>;
    // This list carries no OAuth mark, and the origin is the only argument the caller must supply.
    return Send(FromOrigin<R>("GET", "/api/Stripe/Addon", swagger_Origin)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<SubscriptionAddon>>()),
                std::move(cancellationToken));
}

// Three parameters share the type Text, so swapping subscriptionId, addonId and the origin
// compiles without complaint; the identifiers come first and the origin follows them.
Engine::Task<ApiResponse<>> StripeApi::PostApiStripeAddonCancelAsync(
    Text subscriptionId, Text addonId, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    // Success has no content, so the call yields a plain ApiResponse<> and names no accepted type.
    // A service that began to answer 200 would need a handler of its own here.
    return Send(FromOrigin<ApiResponse<>>("POST", "/api/Stripe/Addon/Cancel", swagger_Origin)
                    .Query("subscriptionId", subscriptionId)
                    .Query("addonId", addonId)
                    .Empty()
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kExecutionError))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> StripeApi::GetApiStripeConversionGoogleAsync(
    Text priceId, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    // A 204 counts as a failure here although HTTP classes it as a success: a price without a
    // conversion reaches the caller as a failed task, not as a response holding an absent text.
    return Send(FromOrigin<ApiResponse<Text>>("GET", "/api/Stripe/Conversion/Google", swagger_Origin)
                    .Query("priceId", priceId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({204}, Fails("PriceId<->Conversion not found.")),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<DiagnosticDto>>> StripeApi::GetApiStripeDiagnosticAsync(
    Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<DiagnosticDto>>;
    return Send(FromOrigin<R>("GET", "/api/Stripe/Diagnostic", swagger_Origin)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<DiagnosticDto>>()),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> StripeApi::GetApiStripePortalAsync(
    Text redirectUrlEnum, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    // A user who is not a Stripe customer shows up as a failed task with this text, so a caller
    // offering the portal should expect that outcome. redirectUrlEnum is handed on as given, with
    // no check here against a set of permitted values.
    return Send(FromOrigin<ApiResponse<Text>>("GET", "/api/Stripe/Portal", swagger_Origin)
                    .Query("redirectUrlEnum", redirectUrlEnum)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("User is not a stripe customer."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<ProductStripe>>> StripeApi::GetApiStripeProductsAsync(
    Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<ProductStripe>>;
    // The two country variants below return the same list type, so callers can handle all three
    // answers alike.
    return Send(FromOrigin<R>("GET", "/api/Stripe/Products", swagger_Origin)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ProductStripe>>()),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<ProductStripe>>> StripeApi::GetApiStripeProductsCountryAsync(
    Text countryCode, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<ProductStripe>>;
    // countryCode is required: passing none fails the task instead of falling back to the full
    // catalogue.
    return Send(FromOrigin<R>("GET", "/api/Stripe/Products/Country", swagger_Origin)
                    .Query("countryCode", countryCode)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ProductStripe>>()),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<ProductStripe>>> StripeApi::GetApiStripeProductsCountryMeAsync(
    Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<ProductStripe>>;
    // No country is sent. The request is marked with OAuth, which the other two product lists are
    // not.
    return Send(FromOrigin<R>("GET", "/api/Stripe/Products/Country/Me", swagger_Origin)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ProductStripe>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> StripeApi::GetApiStripeSessionAsync(
    Text priceId, Text redirectUrlEnum, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    // Both arguments are required and are added in this order: priceId "p1" with redirectUrlEnum
    // "home" gives "?priceId=p1&redirectUrlEnum=home" after the path.
    return Send(FromOrigin<ApiResponse<Text>>("GET", "/api/Stripe/Session", swagger_Origin)
                    .Query("priceId", priceId)
                    .Query("redirectUrlEnum", redirectUrlEnum)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> StripeApi::GetApiStripeSessionUpdateAsync(
    Text subscriptionId, Text redirectUrlEnum, Text swagger_Origin,
    Engine::CancellationToken cancellationToken) {
    // Takes a subscriptionId where the session call above takes a priceId. Both are Text, so the
    // compiler will not catch one passed for the other.
    return Send(FromOrigin<ApiResponse<Text>>("GET", "/api/Stripe/Session/Update", swagger_Origin)
                    .Query("subscriptionId", subscriptionId)
                    .Query("redirectUrlEnum", redirectUrlEnum)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<std::shared_ptr<SetupIntentError>>>
StripeApi::GetApiStripeSetupIntentLastPaymentErrorAsync(Text setupIntentId, Text swagger_Origin,
                                                        Engine::CancellationToken cancellationToken) {
    using Error = std::shared_ptr<SetupIntentError>;
    // Having no error to report is itself a failure: 204 fails with "No errors.", 400 fails with
    // "Some error occurred.", and 200 yields the SetupIntentError. A caller has to tell the first
    // two apart before treating a failed task as trouble.
    return Send(
        FromOrigin<ApiResponse<Error>>("GET", "/api/Stripe/SetupIntent/LastPaymentError", swagger_Origin)
            .Query("setupIntentId", setupIntentId)
            .Accept("text/plain")
            .On({200}, Decoded<Error>())
            .On({204}, Fails("No errors."))
            .On({400}, FailsDecoded<Text>("Some error occurred."))
            .OAuth(),
        std::move(cancellationToken));
}

// ---- Subscriptions, checkout and webhook

Engine::Task<ApiResponse<List<StripeInvoice>>> StripeApi::PostApiStripeSubscriptionCancelAsync(
    Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<StripeInvoice>>;
    // The empty body is still declared as text/plain, whereas the add-on cancellation names no
    // type. Success brings back a list of StripeInvoice, not a bare confirmation.
    return Send(FromOrigin<R>("POST", "/api/Stripe/Subscription/Cancel", swagger_Origin)
                    .Query("subscriptionId", subscriptionId)
                    .Empty("text/plain")
                    .Accept("text/plain")
                    .On({200}, Decoded<List<StripeInvoice>>())
                    .On({400}, FailsDecoded<Text>("Subscription does not exist."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<bool>> StripeApi::GetApiStripeSubscriptionCheckoutAsync(
    Text id, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    // The result is a plain bool and not an optional one, so false stands both for an answer of
    // false and for one without content; the value alone does not tell them apart.
    return Send(FromOrigin<ApiResponse<bool>>("GET", "/api/Stripe/Subscription/Checkout", swagger_Origin)
                    .Query("id", id)
                    .Accept("text/plain")
                    .On({200}, Decoded<bool>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Operations with a body take the origin first and the body second, the reverse of the query
// operations, where the origin follows the arguments.
Engine::Task<ApiResponse<std::shared_ptr<StripeCheckoutSubscriptionResponse>>>
StripeApi::PostApiStripeSubscriptionCheckoutAsync(Text swagger_Origin,
                                                  std::shared_ptr<StripeCheckoutSubscription> body,
                                                  Engine::CancellationToken cancellationToken) {
    using Checkout = std::shared_ptr<StripeCheckoutSubscriptionResponse>;
    // The body is not marked optional, so a null checkout fails the task, and does so first: with
    // both body and origin absent, the body is the one reported. The pointer is moved into the
    // operation, so body must not be read after this statement.
    return Send(FromOrigin<ApiResponse<Checkout>>("POST", "/api/Stripe/Subscription/Checkout", swagger_Origin)
                    .Json("body", std::move(body), "application/json-patch+json")
                    .Accept("text/plain")
                    .On({200}, Decoded<Checkout>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> StripeApi::DeleteApiStripeSubscriptionCheckoutAsync(
    Text invoiceId, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    // Shares its path with the GET and POST above and differs by verb. It takes an invoiceId,
    // while the GET takes an id, and it shares its 400 text with the add-on cancellation.
    return Send(FromOrigin<ApiResponse<>>("DELETE", "/api/Stripe/Subscription/Checkout", swagger_Origin)
                    .Query("invoiceId", invoiceId)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kExecutionError))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<SubscriptionAddonResponse>>>
StripeApi::GetApiStripeSubscriptionCheckoutAddonAsync(Text swagger_Origin,
                                                      Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<SubscriptionAddonResponse>>;
    return Send(FromOrigin<R>("GET", "/api/Stripe/Subscription/Checkout/Addon", swagger_Origin)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<SubscriptionAddonResponse>>()),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> StripeApi::PostApiStripeSubscriptionFreeAsync(
    Text swagger_Origin, std::shared_ptr<PriceIdAddress> body, Engine::CancellationToken cancellationToken) {
    // Unlike the checkout POST, this one admits a null body, which leaves the origin as its one
    // required argument.
    return Send(FromOrigin<ApiResponse<Text>>("POST", "/api/Stripe/Subscription/Free", swagger_Origin)
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("An error occurred."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<StripeInvoice>>> StripeApi::GetApiStripeSubscriptionInvoiceAsync(
    Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<StripeInvoice>>;
    // Cancel and reactivate use the same 400 text, so the text alone does not say which of the
    // three calls failed.
    return Send(FromOrigin<R>("GET", "/api/Stripe/Subscription/Invoice", swagger_Origin)
                    .Query("subscriptionId", subscriptionId)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<StripeInvoice>>())
                    .On({400}, FailsDecoded<Text>("Subscription does not exist."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<StripeInvoice>>> StripeApi::GetApiStripeSubscriptionPaymentMethodAsync(
    Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<StripeInvoice>>;
    // Yields StripeInvoice records, as the invoice call does, and not a payment method type; the
    // path and the 400 text are what differ.
    return Send(FromOrigin<R>("GET", "/api/Stripe/Subscription/PaymentMethod", swagger_Origin)
                    .Query("subscriptionId", subscriptionId)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<StripeInvoice>>())
                    .On({400}, FailsDecoded<Text>("Error in payment method."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<StripeInvoice>>> StripeApi::PostApiStripeSubscriptionReactivateAsync(
    Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    using R = ApiResponse<List<StripeInvoice>>;
    // Matches the cancellation in argument, empty body, result and 400 text, with only the path
    // different, so a change to one should be checked against the other.
    return Send(FromOrigin<R>("POST", "/api/Stripe/Subscription/Reactivate", swagger_Origin)
                    .Query("subscriptionId", subscriptionId)
                    .Empty("text/plain")
                    .Accept("text/plain")
                    .On({200}, Decoded<List<StripeInvoice>>())
                    .On({400}, FailsDecoded<Text>("Subscription does not exist."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> StripeApi::GetApiStripeSubscriptionSetupIntentAsync(
    Text priceId, Text promotionalCode, Text swagger_Origin, Engine::CancellationToken cancellationToken) {
    // promotionalCode is required just as priceId is: null fails the task even when the caller has
    // no code to give.
    return Send(FromOrigin<ApiResponse<Text>>("GET", "/api/Stripe/Subscription/SetupIntent", swagger_Origin)
                    .Query("priceId", priceId)
                    .Query("promotionalCode", promotionalCode)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> StripeApi::PostApiStripeWebhookAsync(
    Engine::CancellationToken cancellationToken) {
    // Starts from Operation directly, because FromOrigin would demand an origin and this call
    // takes none. It also has no OAuth mark, and it accepts application/json where the other calls
    // that return content accept text/plain.
    return Send(Operation<ApiResponse<Text>>("POST", "/api/Stripe/Webhook")
                    .Empty()
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("StripeException occurred.")),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
