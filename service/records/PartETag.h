// PartETag: one uploaded part and the entity tag that the storage returned for it.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct PartETag {
    std::int32_t PartNumber = 0;
    std::optional<std::string> ETag;
};

TAVRISK_JSON_RECORD(PartETag, TAVRISK_JSON_MEMBER(PartNumber), TAVRISK_JSON_MEMBER(ETag))

}  // namespace Tavrisk
