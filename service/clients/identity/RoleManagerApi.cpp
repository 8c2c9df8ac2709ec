/*
 * Describes the upkeep of roles and of their assignment to users, and passes each description to
 * Send. Two ways of reading an answer stand side by side: roles and role lists are decoded as
 * JSON, while giving and taking away a role keep the body as plain text. The operations that
 * change something also list 400, with a fixed message and the service's details; for the reads a
 * 400 is unexpected.
 */
#include "service/clients/identity/RoleManagerApi.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
using Texts = std::optional<std::vector<std::string>>;
using Role = std::shared_ptr<RoleDefinition>;
}  // namespace

Engine::Task<ApiResponse<RoleManagerApi::Roles>> RoleManagerApi::GetApiRoleAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Roles>>("GET", "/api/Role")
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Creating a role fails a 400 with the message of the user-role operations.
Engine::Task<ApiResponse<Role>> RoleManagerApi::PostApiRoleAsync(
    Role body, Engine::CancellationToken cancellationToken) {
    // A 400 is decoded as a list of texts and a 200 as a role, so the failure's details and the
    // result have different types.
    return Send(Operation<ApiResponse<Role>>("POST", "/api/Role")
                    .Json("body", std::move(body))
                    .Accept("application/json")
                    .On({200}, Decoded<Role>())
                    .On({400}, FailsDecoded<Texts>("Error in role assignment."))
                    .OAuth(),
                std::move(cancellationToken));
}

// The role is picked by its name, not by an id, and a 200 brings back a role definition.
Engine::Task<ApiResponse<Role>> RoleManagerApi::DeleteApiRoleAsync(
    Text roleName, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Role>>("DELETE", "/api/Role?")
                    .Query("roleName", roleName)
                    .Accept("application/json")
                    .On({200}, Decoded<Role>())
                    .On({400}, FailsDecoded<Texts>("Error in role deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Looks the user up by userId, whereas the removal of a role below takes an e-mail address; one
// cannot stand in for the other.
Engine::Task<ApiResponse<RoleManagerApi::Roles>> RoleManagerApi::GetApiRoleUserAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Roles>>("GET", "/api/Role/User?")
                    .Query("userId", userId)
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

// AsText fits an answer that is not JSON: a bare Done would fail to decode, while a quoted "Done"
// would keep its quotes here. The 400 is read the same way, so both readers have to change
// together if the service turns to JSON.
Engine::Task<ApiResponse<Text>> RoleManagerApi::PostApiRoleUserAsync(
    std::shared_ptr<UserRole> body, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Text>>("POST", "/api/Role/User")
                    .Json("body", std::move(body))
                    .Accept("text/plain")
                    .On({200}, AsText<Text>())
                    .On({400}, FailsAsText<Text>("Error in role assignment."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Sends the role and the user as query values, where giving a role puts them in a UserRole body.
// Both are Text, so swapped arguments compile.
Engine::Task<ApiResponse<Text>> RoleManagerApi::DeleteApiRoleUserAsync(
    Text roleName, Text email, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Text>>("DELETE", "/api/Role/User?")
                    .Query("roleName", roleName)
                    .Query("email", email)
                    .Accept("text/plain")
                    .On({200}, AsText<Text>())
                    .On({400}, FailsAsText<Text>("Error in role assignment."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Although the path ends in "User/List", the entries are decoded as RoleDefinition, so only what
// that record holds reaches the caller.
Engine::Task<ApiResponse<RoleManagerApi::Roles>> RoleManagerApi::GetApiRoleUserListAsync(
    Text roleName, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Roles>>("GET", "/api/Role/User/List?")
                    .Query("roleName", roleName)
                    .Accept("application/json")
                    .On({200}, Decoded<Roles>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
