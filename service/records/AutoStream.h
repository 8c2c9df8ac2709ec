// AutoStream: a release channel that a subscription level is put on automatically.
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

struct Stream;
struct SubscriptionLevel;

struct AutoStream {
    std::optional<std::string> Id;
    std::optional<std::string> SubscriptionLevelId;
    std::optional<std::string> StreamId;
    std::shared_ptr<Tavrisk::SubscriptionLevel> SubscriptionLevel;
    std::shared_ptr<Tavrisk::Stream> Stream;
};

TAVRISK_JSON_RECORD(AutoStream, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(SubscriptionLevelId),
                    TAVRISK_JSON_MEMBER(StreamId), TAVRISK_JSON_MEMBER(SubscriptionLevel),
                    TAVRISK_JSON_MEMBER(Stream))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
