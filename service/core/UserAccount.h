// UserAccount: who is signed in, held in memory only for the life of the process.
//
// The access and refresh tokens, the local time at which the access token counts as expired, and the user's
// record. Nothing is stored, so every start begins signed out; a logout leaves the values in place until the
// next sign-in replaces them. Initial values: no tokens, no record, and the least date as expiry (which
// counts as expired). The test reset restores them and removes every listener of `OnUserDataChanged`.
//
// Main thread only: the screens and the token refresh write it; the clients read `AccessToken` while they
// build a request, on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/core/UserDataEvent.h"
#include "service/records/DateTime.h"
#include "service/records/UserDto.h"

namespace Tavrisk {

class UserAccount {
public:
    UserAccount() = delete;

    // The bearer token; absent until SetUserAccessToken stores one.
    static const std::optional<std::string>& AccessToken();
    static void SetUserAccessToken(std::optional<std::string> newAccessToken);

    // The token sent to the refresh operation; written directly.
    static std::optional<std::string>& RefreshToken();
    // When the access token counts as expired, a local time; written directly.
    static DateTime& ExpiryDate();

    // The signed-in user's record; null until SetUserData stores one.
    static const std::shared_ptr<UserDto>& UserAccountData();
    // Stores the record (null included), then raises OnUserDataChanged with it, also when it is the same
    // record as before.
    static void SetUserData(std::shared_ptr<UserDto> newUserData);
    static Events::UserDataEvent& OnUserDataChanged();

    // The expiry to store for an access token that lives `lifetimeSeconds` from now: the local time now (from
    // Engine::WallClock) plus the lifetime less 60 seconds, so that a token is renewed before the service
    // refuses it.
    static DateTime ExpiryAfter(std::int32_t lifetimeSeconds);
    // Whether ExpiryDate is not later than the local time now.
    static bool IsExpired();
};

}  // namespace Tavrisk
