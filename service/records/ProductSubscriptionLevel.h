// ProductSubscriptionLevel: a product at one subscription level, with its features, add-ons and conversions.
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

struct GoogleAdsConversion;
struct NonConformity;
struct Product;
struct ProductSubscriptionLevelFeature;
struct SubscriptionAddon;
struct SubscriptionLevel;

struct ProductSubscriptionLevel {
    std::optional<std::string> Id;
    std::optional<std::string> ProductId;
    std::optional<std::string> SubscriptionLevelId;
    // Identifier at Stripe.
    std::optional<std::string> StripeId;
    std::optional<std::string> NonConformityId;
    std::shared_ptr<Tavrisk::Product> Product;
    std::shared_ptr<Tavrisk::SubscriptionLevel> SubscriptionLevel;
    std::shared_ptr<Tavrisk::NonConformity> NonConformity;
    std::optional<std::vector<std::shared_ptr<Tavrisk::ProductSubscriptionLevelFeature>>>
        ProductSubscriptionLevelFeatures;
    // A list of add-on records (SubscriptionAddon) under this name.
    std::optional<std::vector<std::shared_ptr<Tavrisk::SubscriptionAddon>>> SubscriptionLevels;
    std::optional<std::vector<std::shared_ptr<Tavrisk::GoogleAdsConversion>>> GoogleAdsConversions;
};

TAVRISK_JSON_RECORD(ProductSubscriptionLevel, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ProductId),
                    TAVRISK_JSON_MEMBER(SubscriptionLevelId), TAVRISK_JSON_MEMBER(StripeId),
                    TAVRISK_JSON_MEMBER(NonConformityId), TAVRISK_JSON_MEMBER(Product),
                    TAVRISK_JSON_MEMBER(SubscriptionLevel), TAVRISK_JSON_MEMBER(NonConformity),
                    TAVRISK_JSON_MEMBER(ProductSubscriptionLevelFeatures),
                    TAVRISK_JSON_MEMBER(SubscriptionLevels), TAVRISK_JSON_MEMBER(GoogleAdsConversions))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
