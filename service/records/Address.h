// Address: a billing address, under the payment provider's own keys.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct Address {
    std::optional<std::string> City;
    std::optional<std::string> State;
    std::optional<std::string> Country;
    std::optional<std::string> Postal_code;
    std::optional<std::string> Line1;
    std::optional<std::string> Line2;
};

TAVRISK_JSON_RECORD(Address, TAVRISK_JSON_KEYED(City, "city"), TAVRISK_JSON_KEYED(State, "state"),
                    TAVRISK_JSON_KEYED(Country, "country"), TAVRISK_JSON_KEYED(Postal_code, "postal_code"),
                    TAVRISK_JSON_KEYED(Line1, "line1"), TAVRISK_JSON_KEYED(Line2, "line2"))

}  // namespace Tavrisk
