// ChangelogDto: the change log of one version.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/ChangelogItemDto.h"
#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ChangelogDto {
    std::optional<std::string> Version;
    DateTimeOffset Date;
    std::optional<std::vector<std::shared_ptr<::Tavrisk::ChangelogItemDto>>> Logs;
};

TAVRISK_JSON_RECORD(ChangelogDto, TAVRISK_JSON_MEMBER(Version), TAVRISK_JSON_MEMBER(Date),
                    TAVRISK_JSON_MEMBER(Logs))

}  // namespace Tavrisk
