// ObjectItem: the stored object that an S3Event concerns.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ObjectItem {
    std::optional<std::string> Key;
    // In bytes.
    std::int64_t Size = 0;
    // Orders the events of one object.
    std::optional<std::string> Sequencer;
};

TAVRISK_JSON_RECORD(ObjectItem, TAVRISK_JSON_KEYED(Key, "key"), TAVRISK_JSON_KEYED(Size, "size"),
                    TAVRISK_JSON_KEYED(Sequencer, "sequencer"))

}  // namespace Tavrisk
