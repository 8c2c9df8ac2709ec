// UserType: a kind of user account, with the user information of that kind.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct UserInfo;

struct UserType {
    std::int32_t Id = 0;
    std::optional<std::string> Name;
    // One UserInfo, not a list.
    std::shared_ptr<Tavrisk::UserInfo> UserInfos;
};

TAVRISK_JSON_RECORD(UserType, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(UserInfos))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
