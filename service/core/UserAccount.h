// UserAccount: who is signed in, held in memory only for the life of the process.
//
// The access and refresh tokens, the local time at which the access token counts as expired, and the user's
// record. Nothing is stored, so every start begins signed out. Initial values: no tokens, no record, and the
// least date as expiry (which counts as expired). SignOut puts them back, so that the next user's calls never
// carry the last user's token, and advances a generation that a token refresh takes when it starts: a refresh
// that completes after a sign-out stores nothing. The test reset does the same and removes every listener of
// `OnUserDataChanged`.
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
    // Engine::WallClock) plus the lifetime less 60 seconds (in 64 bits, so no lifetime wraps round), so that
    // a token is renewed before the service refuses it.
    static DateTime ExpiryAfter(std::int32_t lifetimeSeconds);
    // Whether ExpiryDate lies strictly before the local time now (an expiry equal to now is not yet expired).
    static bool IsExpired();

    // Forgets who was signed in: no tokens, the least date as expiry, no record (OnUserDataChanged is not
    // raised); then advances Generation.
    static void SignOut();
    // Advanced by every SignOut (and the test reset); a refresh stores its answer only while it is unchanged.
    static std::uint64_t Generation();
};

}  // namespace Tavrisk
