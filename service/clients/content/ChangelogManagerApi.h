// ChangelogManagerApi: the REST client of the service's change logs ("/api/Changelog"): change logs, their
// items, the items' subscription-level records and the item types, each read, created, updated or deleted.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. The creations and
// updates without a result, and the deletions, succeed on 204 alone and send no Accept; a deletion's 400
// carries the service's text; no request carries "Authorization". A client may serve several calls at once;
// set its properties from one thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/ChangelogItem.h"
#include "service/records/ChangelogSubscriptionLevel.h"
#include "service/records/ChangelogType.h"
#include "service/records/Changelogs.h"

namespace Tavrisk {

class ChangelogManagerApi : public ClientBase {
public:
    // GET "/api/Changelog?id=" ("id" left out when absent).
    virtual Engine::Task<ApiResponse<Clients::List<Changelogs>>> GetApiChangelogAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Changelog" with the new change log.
    virtual Engine::Task<ApiResponse<>> PostApiChangelogAsync(
        std::shared_ptr<Changelogs> body, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/Changelog" with the changed change log.
    virtual Engine::Task<ApiResponse<>> PutApiChangelogAsync(
        std::shared_ptr<Changelogs> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Changelog?id=".
    virtual Engine::Task<ApiResponse<>> DeleteApiChangelogAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Changelog/Item?id=" ("id" left out when absent).
    virtual Engine::Task<ApiResponse<Clients::List<ChangelogItem>>> GetApiChangelogItemAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Changelog/Item" with the new item: the service's text.
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiChangelogItemAsync(
        std::shared_ptr<ChangelogItem> body, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/Changelog/Item" with the changed item.
    virtual Engine::Task<ApiResponse<>> PutApiChangelogItemAsync(
        std::shared_ptr<ChangelogItem> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Changelog/Item?id=".
    virtual Engine::Task<ApiResponse<>> DeleteApiChangelogItemAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Changelog/SubscriptionLevel?id=" ("id" left out when absent).
    virtual Engine::Task<ApiResponse<Clients::List<ChangelogSubscriptionLevel>>>
    GetApiChangelogSubscriptionLevelAsync(Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Changelog/SubscriptionLevel" with the new record: the service's text.
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiChangelogSubscriptionLevelAsync(
        std::shared_ptr<ChangelogSubscriptionLevel> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Changelog/SubscriptionLevel?id=".
    virtual Engine::Task<ApiResponse<>> DeleteApiChangelogSubscriptionLevelAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Changelog/Type?id=" ("id" left out when absent).
    virtual Engine::Task<ApiResponse<Clients::List<ChangelogType>>> GetApiChangelogTypeAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
