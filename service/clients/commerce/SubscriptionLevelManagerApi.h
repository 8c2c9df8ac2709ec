// SubscriptionLevelManagerApi: the REST client of the service's subscription levels
// ("/api/SubscriptionLevel"): list them, send one (a modification), and delete one by its identifier.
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
#include "service/records/SubscriptionLevel.h"

namespace Tavrisk {

class SubscriptionLevelManagerApi : public ClientBase {
public:
    using Levels = std::optional<std::vector<std::shared_ptr<SubscriptionLevel>>>;

    // GET "/api/SubscriptionLevel".
    virtual Engine::Task<ApiResponse<Levels>> GetApiSubscriptionLevelAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/SubscriptionLevel" with the level ("application/json-patch+json"; an absent body is null).
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PostApiSubscriptionLevelAsync(
        std::shared_ptr<SubscriptionLevel> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/SubscriptionLevel?subscriptionLevelId=".
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> DeleteApiSubscriptionLevelAsync(
        std::optional<std::string> subscriptionLevelId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
