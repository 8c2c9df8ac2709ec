// S3Event: an object-storage event in the envelope that EventBridge delivers for S3 objects.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"
#include "service/records/ObjectDetail.h"

namespace Tavrisk {

struct S3Event {
    std::optional<std::string> Version;
    std::optional<std::string> Id;
    std::optional<std::string> DetailType;
    std::optional<std::string> Source;
    std::optional<std::string> Account;
    DateTimeOffset Time;
    std::optional<std::string> Region;
    std::optional<std::vector<std::optional<std::string>>> Resources;
    std::shared_ptr<::Tavrisk::ObjectDetail> Detail;
};

TAVRISK_JSON_RECORD(S3Event, TAVRISK_JSON_KEYED(Version, "version"), TAVRISK_JSON_KEYED(Id, "id"),
                    TAVRISK_JSON_KEYED(DetailType, "detail-type"), TAVRISK_JSON_KEYED(Source, "source"),
                    TAVRISK_JSON_KEYED(Account, "account"), TAVRISK_JSON_KEYED(Time, "time"),
                    TAVRISK_JSON_KEYED(Region, "region"), TAVRISK_JSON_KEYED(Resources, "resources"),
                    TAVRISK_JSON_KEYED(Detail, "detail"))

}  // namespace Tavrisk
