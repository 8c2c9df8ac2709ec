/*
 * Describes the administration tool's requests and passes each one, with the caller's token, to
 * Send. Apart from the key request, a 200 is decoded into the same optional list of role
 * definitions, whether the path names controls, page access or roles, so a change to Roles reaches
 * all of those operations. The POST and the PUT carry their arguments in the query and send an
 * empty body.
 */
#include "service/clients/identity/AdminToolManagerApi.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
using RolesResponse = ApiResponse<AdminToolManagerApi::Roles>;
}  // namespace

Engine::Task<RolesResponse> AdminToolManagerApi::GetApiAdminToolControlAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<RolesResponse>("GET", "/api/AdminTool/Control")
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

// The missing OAuth step is what keeps 401 and 403 off the list of known failures; adding it would
// change how those two statuses fail for callers.
Engine::Task<RolesResponse> AdminToolManagerApi::GetApiAdminToolControlPageAccessAsync(
    Text pageName, Engine::CancellationToken cancellationToken) {
    return Send(Operation<RolesResponse>("GET", "/api/AdminTool/Control/PageAccess")
                    .Query("pageName", pageName)
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>()),
                std::move(cancellationToken));
}

// Shares its path with the read above, so the HTTP method alone selects the change. The page name
// travels in the query, and Empty supplies a body without content.
Engine::Task<RolesResponse> AdminToolManagerApi::PostApiAdminToolControlPageAccessAsync(
    Text pageName, Engine::CancellationToken cancellationToken) {
    return Send(Operation<RolesResponse>("POST", "/api/AdminTool/Control/PageAccess")
                    .Query("pageName", pageName)
                    .Empty()
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

// No argument names the caller; the "/Me" at the end of the path is what asks for the caller's own
// access instead of the page's.
Engine::Task<RolesResponse> AdminToolManagerApi::GetApiAdminToolControlPageAccessMeAsync(
    Text pageName, Engine::CancellationToken cancellationToken) {
    return Send(Operation<RolesResponse>("GET", "/api/AdminTool/Control/PageAccess/Me")
                    .Query("pageName", pageName)
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

// The answer is a single record, so it arrives as a shared pointer and not as an optional list.
// The local alias keeps the response type and the decoder's type in step.
Engine::Task<ApiResponse<std::shared_ptr<EncryptionKey>>> AdminToolManagerApi::GetApiAdminToolKeyAsync(
    Engine::CancellationToken cancellationToken) {
    using Key = std::shared_ptr<EncryptionKey>;
    return Send(Operation<ApiResponse<Key>>("GET", "/api/AdminTool/Key")
                    .Accept("application/json")
                    .On({200}, Decoded<Key>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Both ids are Text, so a swapped pair still compiles and sends each value under the other's name.
Engine::Task<RolesResponse> AdminToolManagerApi::GetApiAdminToolRoleControlAsync(
    Text roleId, Text controlId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<RolesResponse>("GET", "/api/AdminTool/Role/Control")
                    .Query("roleId", roleId)
                    .Query("controlId", controlId)
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

// The two ids are the whole change: "r1" and "c2" go out as "roleId=r1&controlId=c2" with nothing
// in the body. A 200 brings back a role list, not just a status.
Engine::Task<RolesResponse> AdminToolManagerApi::PutApiAdminToolRoleControlAsync(
    Text roleId, Text controlId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<RolesResponse>("PUT", "/api/AdminTool/Role/Control")
                    .Query("roleId", roleId)
                    .Query("controlId", controlId)
                    .Empty()
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<RolesResponse> AdminToolManagerApi::GetApiAdminToolRolesAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<RolesResponse>("GET", "/api/AdminTool/Roles")
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
