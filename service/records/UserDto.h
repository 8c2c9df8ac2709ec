// UserDto: the signed-in user's profile record.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct UserDto {
    std::optional<std::string> Email;
    std::optional<std::string> FirstName;
    std::optional<std::string> LastName;
    bool EmailConfirmed = false;
    bool MfaRequired = false;
    bool MfaForced = false;
    std::int32_t UserTypeId = 0;
    std::optional<std::string> CountryId;
    std::optional<std::string> CompanyName;
    std::optional<std::string> PhoneNumberMask;
    bool Authenticator = false;
    std::int32_t PrimaryMfa = 0;
    std::optional<DateTimeOffset> TrialEnd;
};

TAVRISK_JSON_RECORD(UserDto, TAVRISK_JSON_MEMBER(Email), TAVRISK_JSON_MEMBER(FirstName),
                    TAVRISK_JSON_MEMBER(LastName), TAVRISK_JSON_MEMBER(EmailConfirmed),
                    TAVRISK_JSON_MEMBER(MfaRequired), TAVRISK_JSON_MEMBER(MfaForced),
                    TAVRISK_JSON_MEMBER(UserTypeId), TAVRISK_JSON_MEMBER(CountryId),
                    TAVRISK_JSON_MEMBER(CompanyName), TAVRISK_JSON_MEMBER(PhoneNumberMask),
                    TAVRISK_JSON_MEMBER(Authenticator), TAVRISK_JSON_MEMBER(PrimaryMfa),
                    TAVRISK_JSON_MEMBER(TrialEnd))

}  // namespace Tavrisk
