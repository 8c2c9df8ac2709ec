// ReleasesLive: when a release went live on a release channel.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct Release;
struct Stream;

struct ReleasesLive {
    std::optional<std::string> Id;
    std::optional<std::string> ReleaseId;
    std::optional<std::string> StreamId;
    DateTimeOffset LiveAt;
    DateTimeOffset CreatedAt;
    std::shared_ptr<Tavrisk::Release> Release;
    std::shared_ptr<Tavrisk::Stream> Stream;
};

TAVRISK_JSON_RECORD(ReleasesLive, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ReleaseId),
                    TAVRISK_JSON_MEMBER(StreamId), TAVRISK_JSON_MEMBER(LiveAt),
                    TAVRISK_JSON_MEMBER(CreatedAt), TAVRISK_JSON_MEMBER(Release), TAVRISK_JSON_MEMBER(Stream))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
