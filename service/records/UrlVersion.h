// UrlVersion: the address and version of a language pack.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct UrlVersion {
    std::optional<std::string> Url;
    std::optional<std::string> Version;
};

TAVRISK_JSON_RECORD(UrlVersion, TAVRISK_JSON_MEMBER(Url), TAVRISK_JSON_MEMBER(Version))

}  // namespace Tavrisk
