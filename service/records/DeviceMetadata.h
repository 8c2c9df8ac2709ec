// DeviceMetadata: a stored device of a user and the subscription it counts against.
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
struct Subscription;

struct DeviceMetadata {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    DateTimeOffset LastLogin;
    std::optional<std::string> UserId;
    // Identifier of the device hardware.
    std::optional<std::string> HardwareId;
    std::optional<std::string> SubscriptionId;
    // Kind of device.
    std::optional<std::string> Type;
    std::shared_ptr<Tavrisk::BrenmoorUser> User;
    std::shared_ptr<Tavrisk::Subscription> Subscription;
};

TAVRISK_JSON_RECORD(DeviceMetadata, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(LastLogin), TAVRISK_JSON_MEMBER(UserId),
                    TAVRISK_JSON_MEMBER(HardwareId), TAVRISK_JSON_MEMBER(SubscriptionId),
                    TAVRISK_JSON_MEMBER(Type), TAVRISK_JSON_MEMBER(User), TAVRISK_JSON_MEMBER(Subscription))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
