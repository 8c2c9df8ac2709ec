// NonConformityManagerApi: the REST client of the service's non-conformity records ("/api/NonConformity"):
// reads, creates, updates and deletes records, lists the products, and links a record to a product
// subscription level or removes that link.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. The results are the
// ones the service declares (the read of a record yields role definitions); no error body is decoded; no
// request carries "Authorization". A client may serve several calls at once; set its properties from one
// thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/NonConformity.h"
#include "service/records/RoleDefinition.h"
#include "service/records/StreamDto.h"

namespace Tavrisk {

class NonConformityManagerApi : public ClientBase {
public:
    // GET "/api/NonConformity?id=".
    virtual Engine::Task<ApiResponse<Clients::List<RoleDefinition>>> GetApiNonConformityAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // POST "/api/NonConformity" with the new record.
    virtual Engine::Task<ApiResponse<>> PostApiNonConformityAsync(
        std::shared_ptr<NonConformity> body, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/NonConformity" with the changed record.
    virtual Engine::Task<ApiResponse<>> PutApiNonConformityAsync(
        std::shared_ptr<NonConformity> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/NonConformity?id=".
    virtual Engine::Task<ApiResponse<Clients::List<RoleDefinition>>> DeleteApiNonConformityAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // GET "/api/NonConformity/Product": the product list.
    virtual Engine::Task<ApiResponse<Clients::List<StreamDto>>> GetApiNonConformityProductAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/NonConformity/Product?nonConformityId=&productSubscriptionLevelId=" with an empty body.
    virtual Engine::Task<ApiResponse<Clients::List<RoleDefinition>>> PostApiNonConformityProductAsync(
        Clients::Text nonConformityId, Clients::Text productSubscriptionLevelId,
        Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/NonConformity/Product?productSubscriptionLevelId=".
    virtual Engine::Task<ApiResponse<Clients::List<RoleDefinition>>> DeleteApiNonConformityProductAsync(
        Clients::Text productSubscriptionLevelId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
