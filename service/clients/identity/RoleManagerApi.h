// RoleManagerApi: the REST client of the service's roles ("/api/Role"): list, create and delete roles, list a
// user's roles, give a role to a user by e-mail address and take it away, and list "/api/Role/User/List".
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
#include "service/records/RoleDefinition.h"
#include "service/records/UserRole.h"

namespace Tavrisk {

class RoleManagerApi : public ClientBase {
public:
    using Roles = std::optional<std::vector<std::shared_ptr<RoleDefinition>>>;

    // GET "/api/Role": every role.
    virtual Engine::Task<ApiResponse<Roles>> GetApiRoleAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/Role" with the new role.
    virtual Engine::Task<ApiResponse<std::shared_ptr<RoleDefinition>>> PostApiRoleAsync(
        std::shared_ptr<RoleDefinition> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Role?roleName=".
    virtual Engine::Task<ApiResponse<std::shared_ptr<RoleDefinition>>> DeleteApiRoleAsync(
        std::optional<std::string> roleName, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Role/User?userId=": the user's roles.
    virtual Engine::Task<ApiResponse<Roles>> GetApiRoleUserAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Role/User": gives a role to a user; the answer is plain text.
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PostApiRoleUserAsync(
        std::shared_ptr<UserRole> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Role/User?roleName=&email=": takes a role away; the answer is plain text.
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> DeleteApiRoleUserAsync(
        std::optional<std::string> roleName, std::optional<std::string> email,
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/Role/User/List?roleName=".
    virtual Engine::Task<ApiResponse<Roles>> GetApiRoleUserListAsync(
        std::optional<std::string> roleName, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
