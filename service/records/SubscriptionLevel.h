// SubscriptionLevel: a subscription level with its streams, releases, subscriptions and products.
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

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct AutoStream;
struct ChangelogSubscriptionLevel;
struct DiagnosticRelease;
struct ProductSubscriptionLevel;
struct Subscription;
struct SubscriptionLevelWhitelist;

struct SubscriptionLevel {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
    std::int64_t SizeBytes = 0;
    bool IsDiagnostic = false;
    std::optional<std::vector<std::shared_ptr<Tavrisk::AutoStream>>> AutoStreams;
    std::optional<std::vector<std::shared_ptr<Tavrisk::DiagnosticRelease>>> DiagnosticReleases;
    std::optional<std::vector<std::shared_ptr<Tavrisk::Subscription>>> Subscriptions;
    std::optional<std::vector<std::shared_ptr<Tavrisk::ProductSubscriptionLevel>>> ProductSubscriptionLevels;
    std::optional<std::vector<std::shared_ptr<Tavrisk::ChangelogSubscriptionLevel>>>
        ChangelogSubscriptionLevel;
    std::optional<std::vector<std::shared_ptr<Tavrisk::SubscriptionLevelWhitelist>>>
        SubscriptionLevelWhitelists;
};

TAVRISK_JSON_RECORD(SubscriptionLevel, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(Description), TAVRISK_JSON_MEMBER(SizeBytes),
                    TAVRISK_JSON_MEMBER(IsDiagnostic), TAVRISK_JSON_MEMBER(AutoStreams),
                    TAVRISK_JSON_MEMBER(DiagnosticReleases), TAVRISK_JSON_MEMBER(Subscriptions),
                    TAVRISK_JSON_MEMBER(ProductSubscriptionLevels),
                    TAVRISK_JSON_MEMBER(ChangelogSubscriptionLevel),
                    TAVRISK_JSON_MEMBER(SubscriptionLevelWhitelists))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
