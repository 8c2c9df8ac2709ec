// Release: a stored release of a product for one platform.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct DiagnosticRelease;
struct Platform;
struct Product;
struct ReleasesLive;

struct Release {
    std::optional<std::string> Id;
    std::optional<std::string> ProductId;
    std::optional<std::string> PlatformId;
    // Version text.
    std::optional<std::string> Version;
    // Extension of the release file.
    std::optional<std::string> FileExtension;
    // Size of the release file in bytes.
    std::int64_t SizeBytes = 0;
    std::optional<DateTimeOffset> UploadedAt;
    std::optional<DateTimeOffset> UpdatedAt;
    std::shared_ptr<Tavrisk::Product> Product;
    std::shared_ptr<Tavrisk::Platform> Platform;
    std::optional<std::vector<std::shared_ptr<Tavrisk::ReleasesLive>>> ReleasesLives;
    std::optional<std::vector<std::shared_ptr<Tavrisk::DiagnosticRelease>>> DiagnosticReleases;
};

TAVRISK_JSON_RECORD(Release, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ProductId),
                    TAVRISK_JSON_MEMBER(PlatformId), TAVRISK_JSON_MEMBER(Version),
                    TAVRISK_JSON_MEMBER(FileExtension), TAVRISK_JSON_MEMBER(SizeBytes),
                    TAVRISK_JSON_MEMBER(UploadedAt), TAVRISK_JSON_MEMBER(UpdatedAt),
                    TAVRISK_JSON_MEMBER(Product), TAVRISK_JSON_MEMBER(Platform),
                    TAVRISK_JSON_MEMBER(ReleasesLives), TAVRISK_JSON_MEMBER(DiagnosticReleases))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
