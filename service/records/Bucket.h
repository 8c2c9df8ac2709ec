// Bucket: the storage container of an S3Event's object.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct Bucket {
    std::optional<std::string> Name;
};

TAVRISK_JSON_RECORD(Bucket, TAVRISK_JSON_KEYED(Name, "name"))

}  // namespace Tavrisk
