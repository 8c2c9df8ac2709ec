// Stream: a release channel with its users, automatic streams and live times.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct AutoStream;
struct ReleasesLive;
struct UserStream;

struct Stream {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
    std::optional<std::vector<std::shared_ptr<Tavrisk::AutoStream>>> AutoStreams;
    std::optional<std::vector<std::shared_ptr<Tavrisk::UserStream>>> UserStreams;
    std::optional<std::vector<std::shared_ptr<Tavrisk::ReleasesLive>>> ReleasesLives;
};

TAVRISK_JSON_RECORD(Stream, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(Description), TAVRISK_JSON_MEMBER(AutoStreams),
                    TAVRISK_JSON_MEMBER(UserStreams), TAVRISK_JSON_MEMBER(ReleasesLives))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
