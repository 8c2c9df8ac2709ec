// DiagnosticDto: a subscription level and the countries it is diagnostic in.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct DiagnosticDto {
    // The level's name.
    std::optional<std::string> SubscriptionLevel;
    std::optional<std::vector<std::optional<std::string>>> CountryIds;
};

TAVRISK_JSON_RECORD(DiagnosticDto, TAVRISK_JSON_MEMBER(SubscriptionLevel), TAVRISK_JSON_MEMBER(CountryIds))

}  // namespace Tavrisk
