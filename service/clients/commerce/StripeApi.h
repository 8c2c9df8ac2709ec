// StripeApi: the REST client of the service's payments through Stripe ("/api/Stripe"): add-ons, the Google
// conversion text of a price, a diagnostic list, the customer portal, the product catalogue, checkout
// sessions, the last payment error of a setup intent, and the subscription operations (cancel, checkout and
// its add-ons, free subscription, invoices, payment method, reactivation, setup intent), and the webhook.
//
// Every operation but the webhook requires `swagger_Origin` and sends it as "Swagger-Origin" (an empty text
// is sent empty); its absence is found after the query arguments and a required body, when the request is
// assembled. The operations that ask for "text/plain" decode their answers as JSON all the same.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. No request carries
// "Authorization". A client may serve several calls at once; set its properties from one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ClientBase.h"
#include "service/records/DiagnosticDto.h"
#include "service/records/PriceIdAddress.h"
#include "service/records/ProductStripe.h"
#include "service/records/SetupIntentError.h"
#include "service/records/StripeCheckoutSubscription.h"
#include "service/records/StripeCheckoutSubscriptionResponse.h"
#include "service/records/StripeInvoice.h"
#include "service/records/SubscriptionAddon.h"
#include "service/records/SubscriptionAddonResponse.h"

namespace Tavrisk {

class StripeApi : public ClientBase {
public:
    using Text = std::optional<std::string>;
    template <class T>
    using List = std::optional<std::vector<std::shared_ptr<T>>>;

    // ---- Catalogue and account
    // GET "/api/Stripe/Addon".
    virtual Engine::Task<ApiResponse<List<SubscriptionAddon>>> GetApiStripeAddonAsync(
        Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Stripe/Addon/Cancel?subscriptionId=&addonId=" with an empty body; succeeds on 204 alone.
    virtual Engine::Task<ApiResponse<>> PostApiStripeAddonCancelAsync(
        Text subscriptionId, Text addonId, Text swagger_Origin,
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Conversion/Google?priceId="; a 204 is the failure "PriceId<->Conversion not found.".
    virtual Engine::Task<ApiResponse<Text>> GetApiStripeConversionGoogleAsync(
        Text priceId, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Diagnostic".
    virtual Engine::Task<ApiResponse<List<DiagnosticDto>>> GetApiStripeDiagnosticAsync(
        Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Portal?redirectUrlEnum=".
    virtual Engine::Task<ApiResponse<Text>> GetApiStripePortalAsync(
        Text redirectUrlEnum, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Products".
    virtual Engine::Task<ApiResponse<List<ProductStripe>>> GetApiStripeProductsAsync(
        Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Products/Country?countryCode=".
    virtual Engine::Task<ApiResponse<List<ProductStripe>>> GetApiStripeProductsCountryAsync(
        Text countryCode, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Products/Country/Me": the products of the caller's own country.
    virtual Engine::Task<ApiResponse<List<ProductStripe>>> GetApiStripeProductsCountryMeAsync(
        Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Session?priceId=&redirectUrlEnum=".
    virtual Engine::Task<ApiResponse<Text>> GetApiStripeSessionAsync(
        Text priceId, Text redirectUrlEnum, Text swagger_Origin,
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Session/Update?subscriptionId=&redirectUrlEnum=".
    virtual Engine::Task<ApiResponse<Text>> GetApiStripeSessionUpdateAsync(
        Text subscriptionId, Text redirectUrlEnum, Text swagger_Origin,
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/SetupIntent/LastPaymentError?setupIntentId="; a 204 is the failure "No errors.".
    virtual Engine::Task<ApiResponse<std::shared_ptr<SetupIntentError>>>
    GetApiStripeSetupIntentLastPaymentErrorAsync(Text setupIntentId, Text swagger_Origin,
                                                 Engine::CancellationToken cancellationToken = {});

    // ---- Subscriptions, checkout and webhook
    // POST "/api/Stripe/Subscription/Cancel?subscriptionId=" with an empty "text/plain" body.
    virtual Engine::Task<ApiResponse<List<StripeInvoice>>> PostApiStripeSubscriptionCancelAsync(
        Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Subscription/Checkout?id=": a truth value; an answer without content is false.
    virtual Engine::Task<ApiResponse<bool>> GetApiStripeSubscriptionCheckoutAsync(
        Text id, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Stripe/Subscription/Checkout" with the checkout ("application/json-patch+json"); an absent
    // body is refused before `swagger_Origin` is looked at.
    virtual Engine::Task<ApiResponse<std::shared_ptr<StripeCheckoutSubscriptionResponse>>>
    PostApiStripeSubscriptionCheckoutAsync(Text swagger_Origin,
                                           std::shared_ptr<StripeCheckoutSubscription> body,
                                           Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Stripe/Subscription/Checkout?invoiceId="; succeeds on 204 alone.
    virtual Engine::Task<ApiResponse<>> DeleteApiStripeSubscriptionCheckoutAsync(
        Text invoiceId, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Subscription/Checkout/Addon".
    virtual Engine::Task<ApiResponse<List<SubscriptionAddonResponse>>>
    GetApiStripeSubscriptionCheckoutAddonAsync(Text swagger_Origin,
                                               Engine::CancellationToken cancellationToken = {});
    // POST "/api/Stripe/Subscription/Free" with the price and address ("application/json-patch+json"; an
    // absent body is null).
    virtual Engine::Task<ApiResponse<Text>> PostApiStripeSubscriptionFreeAsync(
        Text swagger_Origin, std::shared_ptr<PriceIdAddress> body,
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Subscription/Invoice?subscriptionId=".
    virtual Engine::Task<ApiResponse<List<StripeInvoice>>> GetApiStripeSubscriptionInvoiceAsync(
        Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Subscription/PaymentMethod?subscriptionId=".
    virtual Engine::Task<ApiResponse<List<StripeInvoice>>> GetApiStripeSubscriptionPaymentMethodAsync(
        Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Stripe/Subscription/Reactivate?subscriptionId=" with an empty "text/plain" body.
    virtual Engine::Task<ApiResponse<List<StripeInvoice>>> PostApiStripeSubscriptionReactivateAsync(
        Text subscriptionId, Text swagger_Origin, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stripe/Subscription/SetupIntent?priceId=&promotionalCode=".
    virtual Engine::Task<ApiResponse<Text>> GetApiStripeSubscriptionSetupIntentAsync(
        Text priceId, Text promotionalCode, Text swagger_Origin,
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/Stripe/Webhook" with an empty body and no "Swagger-Origin".
    virtual Engine::Task<ApiResponse<Text>> PostApiStripeWebhookAsync(
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
