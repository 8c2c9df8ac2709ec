/*
 * Keeps the signed-in user's state in one main-thread object, built on first use and reached
 * through State(). The accessors hand out references into it, so a sign-out changes what a held
 * reference shows. Sign-out and the test reset share Clear, which leaves the listeners in place.
 */
#include "service/core/UserAccount.h"

#include <cassert>
#include <utility>

#include "engine/async/Dispatcher.h"
#include "engine/core/StaticState.h"

namespace Tavrisk {
namespace {

struct SignedInState {
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    DateTime expiryDate = DateTime::FromTicks(0, DateTimeKind::Local);
    std::shared_ptr<UserDto> userData;
    std::uint64_t generation = 0;
    Events::UserDataEvent userDataChanged;

    SignedInState() {
        Engine::RegisterStatic(userDataChanged);
        // The captured `this` needs an object that stays put; the sole instance is the static in
        // State().
        Engine::StaticState::Register([this] { Clear(); });
    }

    void Clear() {
        accessToken.reset();
        refreshToken.reset();
        expiryDate = DateTime::FromTicks(0, DateTimeKind::Local);
        userData.reset();
        // Counts on instead of returning to 0, so a number taken before the clear no longer
        // matches.
        ++generation;
    }
};

SignedInState& State() {
    assert(Engine::Dispatcher::IsMainThread());
    static SignedInState state;
    return state;
}

}  // namespace

const std::optional<std::string>& UserAccount::AccessToken() {
    return State().accessToken;
}

void UserAccount::SetUserAccessToken(std::optional<std::string> newAccessToken) {
    State().accessToken = std::move(newAccessToken);
}

std::optional<std::string>& UserAccount::RefreshToken() {
    return State().refreshToken;
}

DateTime& UserAccount::ExpiryDate() {
    return State().expiryDate;
}

const std::shared_ptr<UserDto>& UserAccount::UserAccountData() {
    return State().userData;
}

void UserAccount::SetUserData(std::shared_ptr<UserDto> newUserData) {
    SignedInState& state = State();
    state.userData = std::move(newUserData);
    // A copy: a listener may store another record while the raise runs.
    const std::shared_ptr<UserDto> raised = state.userData;
    state.userDataChanged.Invoke(raised);
}

Events::UserDataEvent& UserAccount::OnUserDataChanged() {
    return State().userDataChanged;
}

DateTime UserAccount::ExpiryAfter(std::int32_t lifetimeSeconds) {
    // A lifetime of 3600 gives 3540 seconds; one of 30 gives -30, an expiry already past.
    const std::int64_t seconds = static_cast<std::int64_t>(lifetimeSeconds) - 60;
    return DateTime::Now().AddTicks(seconds * DateTime::TicksPerSecond);
}

bool UserAccount::IsExpired() {
    // Compares tick counts alone, so ExpiryDate must hold local time like Now().
    return ExpiryDate().Ticks() < DateTime::Now().Ticks();
}

void UserAccount::SignOut() {
    State().Clear();
}

std::uint64_t UserAccount::Generation() {
    return State().generation;
}

}  // namespace Tavrisk
