// AclRoleControl: one access right: which user or role may reach which control.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct AclControl;
struct BrenmoorRole;
struct BrenmoorUser;

struct AclRoleControl {
    std::optional<std::string> Id;
    std::optional<std::string> RoleId;
    // The Id of the AclControl.
    std::optional<std::string> ControlId;
    std::optional<std::string> UserId;
    std::shared_ptr<Tavrisk::BrenmoorUser> User;
    std::shared_ptr<Tavrisk::BrenmoorRole> Role;
    std::shared_ptr<Tavrisk::AclControl> Control;
};

TAVRISK_JSON_RECORD(AclRoleControl, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(RoleId),
                    TAVRISK_JSON_MEMBER(ControlId), TAVRISK_JSON_MEMBER(UserId), TAVRISK_JSON_MEMBER(User),
                    TAVRISK_JSON_MEMBER(Role), TAVRISK_JSON_MEMBER(Control))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
