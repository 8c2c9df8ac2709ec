// Subscription: a stored subscription with its product, seat, level, devices and items.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct BrenmoorUser;
struct DeviceMetadata;
struct Product;
struct Seat;
struct SubscriptionItems;
struct SubscriptionLevel;

struct Subscription {
    std::optional<std::string> Id;
    std::optional<std::string> ProductId;
    std::optional<std::string> SubscriptionLevelId;
    std::optional<std::string> UserId;
    std::optional<DateTimeOffset> RenewalDate;
    // State of the subscription as text.
    std::optional<std::string> State;
    // Identifier of the subscription at Stripe.
    std::optional<std::string> StripeSubscriptionId;
    // Identifier of the Stripe set-up intent.
    std::optional<std::string> StripeSetupIntentId;
    // The subscription ends with the current billing period.
    bool CancelAtPeriodEnd = false;
    std::optional<DateTimeOffset> CreatedAt;
    std::shared_ptr<Tavrisk::Product> Product;
    // One Seat.
    std::shared_ptr<Tavrisk::Seat> Seat;
    std::shared_ptr<Tavrisk::SubscriptionLevel> SubscriptionLevel;
    std::optional<std::vector<std::shared_ptr<Tavrisk::DeviceMetadata>>> DeviceMetadatas;
    std::optional<std::vector<std::shared_ptr<Tavrisk::SubscriptionItems>>> SubscriptionItems;
    std::shared_ptr<Tavrisk::BrenmoorUser> User;
};

TAVRISK_JSON_RECORD(Subscription, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ProductId),
                    TAVRISK_JSON_MEMBER(SubscriptionLevelId), TAVRISK_JSON_MEMBER(UserId),
                    TAVRISK_JSON_MEMBER(RenewalDate), TAVRISK_JSON_MEMBER(State),
                    TAVRISK_JSON_MEMBER(StripeSubscriptionId), TAVRISK_JSON_MEMBER(StripeSetupIntentId),
                    TAVRISK_JSON_MEMBER(CancelAtPeriodEnd), TAVRISK_JSON_MEMBER(CreatedAt),
                    TAVRISK_JSON_MEMBER(Product), TAVRISK_JSON_MEMBER(Seat),
                    TAVRISK_JSON_MEMBER(SubscriptionLevel), TAVRISK_JSON_MEMBER(DeviceMetadatas),
                    TAVRISK_JSON_MEMBER(SubscriptionItems), TAVRISK_JSON_MEMBER(User))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
