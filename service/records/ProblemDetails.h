// ProblemDetails: the problem-details error body (RFC 7807) of the second-factor operations; members it does
// not name are kept in AdditionalProperties and written back after the named ones.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ProblemDetails {
    std::optional<std::string> Type;
    std::optional<std::string> Title;
    std::optional<std::int32_t> Status;
    std::optional<std::string> Detail;
    std::optional<std::string> Instance;
    JsonBinding::ExtensionData AdditionalProperties;
};

TAVRISK_JSON_RECORD(ProblemDetails, TAVRISK_JSON_MEMBER(Type), TAVRISK_JSON_MEMBER(Title),
                    TAVRISK_JSON_MEMBER(Status), TAVRISK_JSON_MEMBER(Detail), TAVRISK_JSON_MEMBER(Instance),
                    TAVRISK_JSON_EXTENSION(AdditionalProperties))

}  // namespace Tavrisk
