// AclControl: a control of the access rules (a page or function that a role may reach).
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

struct AclRoleControl;

struct AclControl {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
    // One AclRoleControl, not a list.
    std::shared_ptr<Tavrisk::AclRoleControl> AclRoleControl;
};

TAVRISK_JSON_RECORD(AclControl, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(Description), TAVRISK_JSON_MEMBER(AclRoleControl))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
