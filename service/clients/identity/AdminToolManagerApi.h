// AdminToolManagerApi: the REST client of the service's administration tool ("/api/AdminTool"): the tool's
// controls, the page access of a named page (for everyone and for the caller), the controls of a role, the
// list of roles, and one key record.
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
#include "service/records/EncryptionKey.h"
#include "service/records/RoleDefinition.h"

namespace Tavrisk {

class AdminToolManagerApi : public ClientBase {
public:
    using Roles = std::optional<std::vector<std::shared_ptr<RoleDefinition>>>;

    // GET "/api/AdminTool/Control".
    virtual Engine::Task<ApiResponse<Roles>> GetApiAdminToolControlAsync(
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/AdminTool/Control/PageAccess?pageName=": lists no sign-in failures (401 and 403 unexpected).
    virtual Engine::Task<ApiResponse<Roles>> GetApiAdminToolControlPageAccessAsync(
        std::optional<std::string> pageName, Engine::CancellationToken cancellationToken = {});
    // POST "/api/AdminTool/Control/PageAccess?pageName=" with an empty body.
    virtual Engine::Task<ApiResponse<Roles>> PostApiAdminToolControlPageAccessAsync(
        std::optional<std::string> pageName, Engine::CancellationToken cancellationToken = {});
    // GET "/api/AdminTool/Control/PageAccess/Me?pageName=": the caller's access to the page.
    virtual Engine::Task<ApiResponse<Roles>> GetApiAdminToolControlPageAccessMeAsync(
        std::optional<std::string> pageName, Engine::CancellationToken cancellationToken = {});
    // GET "/api/AdminTool/Key".
    virtual Engine::Task<ApiResponse<std::shared_ptr<EncryptionKey>>> GetApiAdminToolKeyAsync(
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/AdminTool/Role/Control?roleId=&controlId=".
    virtual Engine::Task<ApiResponse<Roles>> GetApiAdminToolRoleControlAsync(
        std::optional<std::string> roleId, std::optional<std::string> controlId,
        Engine::CancellationToken cancellationToken = {});
    // PUT "/api/AdminTool/Role/Control?roleId=&controlId=" with an empty body.
    virtual Engine::Task<ApiResponse<Roles>> PutApiAdminToolRoleControlAsync(
        std::optional<std::string> roleId, std::optional<std::string> controlId,
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/AdminTool/Roles".
    virtual Engine::Task<ApiResponse<Roles>> GetApiAdminToolRolesAsync(
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
