/*
 * Builds the list, modify and delete requests for subscription levels and passes each to Send,
 * which yields the caller's task. Listing decodes records, while the two changes answer with an
 * optional text and give a 400 a message of their own. No state is kept between calls.
 */
#include "service/clients/commerce/SubscriptionLevelManagerApi.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
}  // namespace

Engine::Task<ApiResponse<SubscriptionLevelManagerApi::Levels>>
SubscriptionLevelManagerApi::GetApiSubscriptionLevelAsync(Engine::CancellationToken cancellationToken) {
    // The OAuth mark does not add an "Authorization" header; requests of this client carry none.
    return Send(Operation<ApiResponse<Levels>>("GET", "/api/SubscriptionLevel")
                    .Accept("text/plain")
                    .On({200}, Decoded<Levels>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> SubscriptionLevelManagerApi::PostApiSubscriptionLevelAsync(
    std::shared_ptr<SubscriptionLevel> body, Engine::CancellationToken cancellationToken) {
    // A null level is admitted and does not fail the call by itself.
    return Send(Operation<ApiResponse<Text>>("POST", "/api/SubscriptionLevel")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the SubscriptionLevel modification."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> SubscriptionLevelManagerApi::DeleteApiSubscriptionLevelAsync(
    Text subscriptionLevelId, Engine::CancellationToken cancellationToken) {
    // The question mark is already part of the path, ahead of subscriptionLevelId, which is
    // required, so null fails the task.
    return Send(Operation<ApiResponse<Text>>("DELETE", "/api/SubscriptionLevel?")
                    .Query("subscriptionLevelId", subscriptionLevelId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the SubscriptionLevel Deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
