// Meta: one event in the history of a scan.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct Meta {
    std::optional<std::string> Type;
    std::optional<std::string> Actor;
    std::optional<std::string> Acted;
    DateTimeOffset CreatedAt;
};

TAVRISK_JSON_RECORD(Meta, TAVRISK_JSON_MEMBER(Type), TAVRISK_JSON_MEMBER(Actor), TAVRISK_JSON_MEMBER(Acted),
                    TAVRISK_JSON_MEMBER(CreatedAt))

}  // namespace Tavrisk
