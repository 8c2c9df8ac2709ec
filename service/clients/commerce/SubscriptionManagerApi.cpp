/*
 * Builds the requests that list, create, change and delete subscriptions and passes each to Send,
 * which yields the caller's task. Both listing calls decode into the same Subscriptions type,
 * while the three changes answer with an optional text and turn a 400 into a failure with a fixed
 * message. Bodies and answers use application/json throughout, and no state is kept between calls.
 */
#include "service/clients/commerce/SubscriptionManagerApi.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
using ListResponse = ApiResponse<SubscriptionManagerApi::Subscriptions>;
}  // namespace

Engine::Task<ListResponse> SubscriptionManagerApi::GetApiSubscriptionAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    // userId is the one query argument in this client that may be absent; null does not fail the
    // call, unlike a null subscriptionId below.
    return Send(Operation<ListResponse>("GET", "/api/Subscription")
                    .Query("userId", userId, Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<Subscriptions>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> SubscriptionManagerApi::PostApiSubscriptionAsync(
    std::shared_ptr<AddSubscription> body, Engine::CancellationToken cancellationToken) {
    // A null body is admitted here. The pointer is moved into the operation, so body must not be
    // read afterwards.
    return Send(Operation<ApiResponse<Text>>("POST", "/api/Subscription")
                    .Json("body", std::move(body), "application/json", Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Subscription creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

// A failed change reads as a failed creation: the service gives both one message.
Engine::Task<ApiResponse<Text>> SubscriptionManagerApi::PutApiSubscriptionAsync(
    Text subscriptionId, std::shared_ptr<ModifySubscription> body,
    Engine::CancellationToken cancellationToken) {
    // The two arguments differ in strictness: a null subscriptionId fails the task, while a null
    // body is let through.
    return Send(Operation<ApiResponse<Text>>("PUT", "/api/Subscription")
                    .Query("subscriptionId", subscriptionId)
                    .Json("body", std::move(body), "application/json", Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Subscription creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> SubscriptionManagerApi::DeleteApiSubscriptionAsync(
    Text subscriptionId, Engine::CancellationToken cancellationToken) {
    // The identifier is required, so a null one ends in a failed task and cannot become a deletion
    // without a target.
    return Send(Operation<ApiResponse<Text>>("DELETE", "/api/Subscription")
                    .Query("subscriptionId", subscriptionId)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Subscription deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ListResponse> SubscriptionManagerApi::GetApiSubscriptionStatesAsync(
    Engine::CancellationToken cancellationToken) {
    // Takes no user argument, and returns the same response type as the list above, so callers can
    // handle both answers with the same code.
    return Send(Operation<ListResponse>("GET", "/api/Subscription/States")
                    .Accept("application/json")
                    .On({200}, Decoded<Subscriptions>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
