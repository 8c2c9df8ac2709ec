// UserInfo: the further information of a stored user: type, country, second factor, trial and billing.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct BrenmoorUser;
struct Countries;
struct UserType;

struct UserInfo {
    std::optional<std::string> Id;
    std::optional<std::string> UserId;
    // The Id of its UserType.
    std::int32_t UserTypeId = 0;
    std::optional<std::string> CountryId;
    // The primary second-factor method, as a number.
    std::int32_t PrimaryMfa = 0;
    std::optional<DateTimeOffset> TrialEnd;
    DateTimeOffset CreatedAt;
    std::shared_ptr<Tavrisk::BrenmoorUser> User;
    std::shared_ptr<Tavrisk::UserType> UserType;
    std::shared_ptr<Tavrisk::Countries> Country;
    std::optional<std::string> CompanyName;
    std::optional<std::string> ExternalAvatarUrl;
    // The customer identifier at the payment provider Stripe.
    std::optional<std::string> StripeCustomerId;
};

TAVRISK_JSON_RECORD(UserInfo, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(UserId),
                    TAVRISK_JSON_MEMBER(UserTypeId), TAVRISK_JSON_MEMBER(CountryId),
                    TAVRISK_JSON_MEMBER(PrimaryMfa), TAVRISK_JSON_MEMBER(TrialEnd),
                    TAVRISK_JSON_MEMBER(CreatedAt), TAVRISK_JSON_MEMBER(User), TAVRISK_JSON_MEMBER(UserType),
                    TAVRISK_JSON_MEMBER(Country), TAVRISK_JSON_MEMBER(CompanyName),
                    TAVRISK_JSON_MEMBER(ExternalAvatarUrl), TAVRISK_JSON_MEMBER(StripeCustomerId))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
