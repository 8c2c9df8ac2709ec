/*
 * Builds the requests for non-conformity records and for their links to product subscription
 * levels, each as one Operation given to Send. Two answer styles run through it: creating or
 * updating a record expects a bare 204, while the other calls expect a 200 whose JSON list becomes
 * the result. Most of those lists hold role definitions, hence the shared alias.
 */
#include "service/clients/release/NonConformityManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using RolesResponse = ApiResponse<List<RoleDefinition>>;
}  // namespace

Engine::Task<RolesResponse> NonConformityManagerApi::GetApiNonConformityAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    // The result is a list even though one id is asked for, so callers must cope with any number
    // of entries.
    return Send(Operation<RolesResponse>("GET", "/api/NonConformity")
                    .Query("id", id)
                    .Accept("application/json")
                    .On({200}, Decoded<List<RoleDefinition>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> NonConformityManagerApi::PostApiNonConformityAsync(
    std::shared_ptr<NonConformity> body, Engine::CancellationToken cancellationToken) {
    // The shared pointer is moved into the description, so body must not be read after this
    // statement.
    return Send(Operation<ApiResponse<>>("POST", "/api/NonConformity")
                    .Json("body", std::move(body), "application/json")
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> NonConformityManagerApi::PutApiNonConformityAsync(
    std::shared_ptr<NonConformity> body, Engine::CancellationToken cancellationToken) {
    // Differs from the creation only in its verb. No id goes in the query, so whatever identifies
    // the record has to be inside the body.
    return Send(Operation<ApiResponse<>>("PUT", "/api/NonConformity")
                    .Json("body", std::move(body), "application/json")
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<RolesResponse> NonConformityManagerApi::DeleteApiNonConformityAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    // Unlike the creation, this needs a 200 with a list; a bare 204 matches no entry here.
    return Send(Operation<RolesResponse>("DELETE", "/api/NonConformity")
                    .Query("id", id)
                    .Accept("application/json")
                    .On({200}, Decoded<List<RoleDefinition>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<StreamDto>>> NonConformityManagerApi::GetApiNonConformityProductAsync(
    Engine::CancellationToken cancellationToken) {
    // Accept asks for plain text here, but the list is decoded just as in the calls that ask for
    // JSON.
    return Send(Operation<ApiResponse<List<StreamDto>>>("GET", "/api/NonConformity/Product")
                    .Accept("text/plain")
                    .On({200}, Decoded<List<StreamDto>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<RolesResponse> NonConformityManagerApi::PostApiNonConformityProductAsync(
    Text nonConformityId, Text productSubscriptionLevelId, Engine::CancellationToken cancellationToken) {
    // Both identifiers are Text and would compile if exchanged; the record comes first, then the
    // level.
    return Send(Operation<RolesResponse>("POST", "/api/NonConformity/Product")
                    .Query("nonConformityId", nonConformityId)
                    .Query("productSubscriptionLevelId", productSubscriptionLevelId)
                    .Empty("application/json")
                    .Accept("application/json")
                    .On({200}, Decoded<List<RoleDefinition>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<RolesResponse> NonConformityManagerApi::DeleteApiNonConformityProductAsync(
    Text productSubscriptionLevelId, Engine::CancellationToken cancellationToken) {
    // Only the level is named. A link made with record A and level 7 is removed by sending 7
    // alone, without A.
    return Send(Operation<RolesResponse>("DELETE", "/api/NonConformity/Product")
                    .Query("productSubscriptionLevelId", productSubscriptionLevelId)
                    .Accept("application/json")
                    .On({200}, Decoded<List<RoleDefinition>>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
