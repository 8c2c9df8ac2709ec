// SubscriptionManagerApi: the REST client of the service's subscriptions ("/api/Subscription"): list them
// (all, or a user's), create, change and remove one, and list "/api/Subscription/States".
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
#include "service/records/AddSubscription.h"
#include "service/records/ModifySubscription.h"
#include "service/records/SubscriptionDefinition.h"

namespace Tavrisk {

class SubscriptionManagerApi : public ClientBase {
public:
    using Subscriptions = std::optional<std::vector<std::shared_ptr<SubscriptionDefinition>>>;

    // GET "/api/Subscription?userId=" ("userId" left out when absent).
    virtual Engine::Task<ApiResponse<Subscriptions>> GetApiSubscriptionAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Subscription" with the new subscription (an absent body is null).
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PostApiSubscriptionAsync(
        std::shared_ptr<AddSubscription> body, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/Subscription?subscriptionId=" with the changes (an absent body is null).
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PutApiSubscriptionAsync(
        std::optional<std::string> subscriptionId, std::shared_ptr<ModifySubscription> body,
        Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Subscription?subscriptionId=".
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> DeleteApiSubscriptionAsync(
        std::optional<std::string> subscriptionId, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Subscription/States".
    virtual Engine::Task<ApiResponse<Subscriptions>> GetApiSubscriptionStatesAsync(
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
