// BrenmoorUser: a stored user account with everything the service keeps about it.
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

struct AclRoleControl;
struct Agreements;
struct AppleId;
struct CadroScans;
struct DeviceMetadata;
struct ScheduledEmailsSent;
struct Subscription;
struct UserActivity;
struct UserInfo;
struct UserStream;

struct BrenmoorUser {
    std::optional<std::string> FullName;
    std::optional<std::string> FirstName;
    std::optional<std::string> LastName;
    // A second factor is forced on the user.
    bool ForceMfa = false;
    std::optional<std::string> Address;
    std::optional<std::vector<std::shared_ptr<Tavrisk::Subscription>>> Subscriptions;
    std::optional<std::vector<std::shared_ptr<Tavrisk::UserStream>>> UserStreams;
    std::optional<std::vector<std::shared_ptr<Tavrisk::DeviceMetadata>>> DeviceMetadatas;
    std::optional<std::vector<std::shared_ptr<Tavrisk::CadroScans>>> CadroScans;
    std::optional<std::vector<std::shared_ptr<Tavrisk::AclRoleControl>>> AclRoleControl;
    std::optional<std::vector<std::shared_ptr<Tavrisk::ScheduledEmailsSent>>> ScheduledEmailsSent;
    // One UserInfo, not a list.
    std::shared_ptr<Tavrisk::UserInfo> UserInfos;
    // One Agreements, not a list.
    std::shared_ptr<Tavrisk::Agreements> Agreements;
    std::shared_ptr<Tavrisk::UserActivity> UserActivity;
    std::shared_ptr<Tavrisk::AppleId> AppleId;
    std::optional<std::string> Id;
    std::optional<std::string> UserName;
    std::optional<std::string> NormalizedUserName;
    std::optional<std::string> Email;
    std::optional<std::string> NormalizedEmail;
    bool EmailConfirmed = false;
    std::optional<std::string> PasswordHash;
    std::optional<std::string> SecurityStamp;
    std::optional<std::string> ConcurrencyStamp;
    std::optional<std::string> PhoneNumber;
    bool PhoneNumberConfirmed = false;
    bool TwoFactorEnabled = false;
    std::optional<DateTimeOffset> LockoutEnd;
    bool LockoutEnabled = false;
    std::int32_t AccessFailedCount = 0;
};

TAVRISK_JSON_RECORD(BrenmoorUser, TAVRISK_JSON_MEMBER(FullName), TAVRISK_JSON_MEMBER(FirstName),
                    TAVRISK_JSON_MEMBER(LastName), TAVRISK_JSON_MEMBER(ForceMfa),
                    TAVRISK_JSON_MEMBER(Address), TAVRISK_JSON_MEMBER(Subscriptions),
                    TAVRISK_JSON_MEMBER(UserStreams), TAVRISK_JSON_MEMBER(DeviceMetadatas),
                    TAVRISK_JSON_MEMBER(CadroScans), TAVRISK_JSON_MEMBER(AclRoleControl),
                    TAVRISK_JSON_MEMBER(ScheduledEmailsSent), TAVRISK_JSON_MEMBER(UserInfos),
                    TAVRISK_JSON_MEMBER(Agreements), TAVRISK_JSON_MEMBER(UserActivity),
                    TAVRISK_JSON_MEMBER(AppleId), TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(UserName),
                    TAVRISK_JSON_MEMBER(NormalizedUserName), TAVRISK_JSON_MEMBER(Email),
                    TAVRISK_JSON_MEMBER(NormalizedEmail), TAVRISK_JSON_MEMBER(EmailConfirmed),
                    TAVRISK_JSON_MEMBER(PasswordHash), TAVRISK_JSON_MEMBER(SecurityStamp),
                    TAVRISK_JSON_MEMBER(ConcurrencyStamp), TAVRISK_JSON_MEMBER(PhoneNumber),
                    TAVRISK_JSON_MEMBER(PhoneNumberConfirmed), TAVRISK_JSON_MEMBER(TwoFactorEnabled),
                    TAVRISK_JSON_MEMBER(LockoutEnd), TAVRISK_JSON_MEMBER(LockoutEnabled),
                    TAVRISK_JSON_MEMBER(AccessFailedCount))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
