// UserActivity: the last activity recorded for a user.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct BrenmoorUser;

struct UserActivity {
    std::optional<std::string> Id;
    std::optional<std::string> UserId;
    DateTimeOffset CreatedAt;
    std::shared_ptr<Tavrisk::BrenmoorUser> User;
};

TAVRISK_JSON_RECORD(UserActivity, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(UserId),
                    TAVRISK_JSON_MEMBER(CreatedAt), TAVRISK_JSON_MEMBER(User))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
