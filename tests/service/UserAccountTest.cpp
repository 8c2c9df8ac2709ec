/*
 * Checks the sign-in state that UserAccount holds in static members: tokens, expiry date, user
 * record, change event and generation counter. The state outlives a single test, so the tests
 * count on starting from a cleared one. Tests that compare times pin the wall clock first, since
 * expiry is worked out from the current time, and the fixture unpins it afterwards. Sign-out and a
 * full static reset both clear the values, but only the reset is shown to drop the event's
 * listeners.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/StaticState.h"
#include "service/core/UserAccount.h"
#include "tests/records/PinnedTimeZone.h"
#include "tests/support/SceneFixture.h"

namespace {

using Tavrisk::DateTime;
using Tavrisk::DateTimeKind;
using Tavrisk::UserAccount;
using Tavrisk::UserDto;

class UserAccountTest : public Engine::Testing::SceneFixture {
protected:
    // The pin is global, so it is released here, where it also happens after a failed assertion
    // has cut a test short. Otherwise the next test would run at this test's frozen time.
    void TearDown() override {
        Engine::WallClock::Unpin();
        SceneFixture::TearDown();
    }
};

// Builds a UTC instant from calendar parts, independent of the machine's time zone. The date is
// not validated, so callers must pass a real one.
std::chrono::system_clock::time_point Utc(int y, int mo, int d, int h, int mi, int s) {
    using namespace std::chrono;
    return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
}

TEST_F(UserAccountTest, StartsSignedOutWithAnExpiredToken) {
    Engine::WallClock::Pin(Utc(2024, 5, 1, 12, 0, 0));
    EXPECT_FALSE(UserAccount::AccessToken().has_value());
    EXPECT_FALSE(UserAccount::RefreshToken().has_value());
    EXPECT_EQ(UserAccount::UserAccountData(), nullptr);
    // Zero ticks is the earliest DateTime, so with no token held the expiry lies before the pinned
    // time and counts as past.
    EXPECT_EQ(UserAccount::ExpiryDate().Ticks(), 0);
    EXPECT_TRUE(UserAccount::IsExpired());
}

// 12:00 UTC is 14:00 in the pinned zone; 3600 s later is 15:00, and less one minute 14:59.
TEST_F(UserAccountTest, ExpiryIsLocalNowPlusLifetimeLessOneMinute) {
    PinnedTimeZone zone;  // +02:00 in May
    Engine::WallClock::Pin(Utc(2024, 5, 1, 12, 0, 0));

    const DateTime expiry = UserAccount::ExpiryAfter(3600);
    EXPECT_EQ(expiry.Kind(), DateTimeKind::Local);
    EXPECT_EQ(expiry, DateTime(2024, 5, 1, 14, 59, 0, DateTimeKind::Local));

    UserAccount::ExpiryDate() = expiry;
    EXPECT_FALSE(UserAccount::IsExpired());
    // 3540 s is the lifetime less the 60 s margin, so the clock now stands exactly on the expiry.
    // The comparison is strict: one more millisecond is needed before it counts as expired.
    Engine::WallClock::Advance(std::chrono::seconds(3540));
    EXPECT_FALSE(UserAccount::IsExpired()) << "an expiry equal to now is not yet past";
    Engine::WallClock::Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(UserAccount::IsExpired()) << "due 60 s before the token's own end";
}

TEST_F(UserAccountTest, LifetimesAtTheEdgesOfTheirRangeDoNotWrapRound) {
    Engine::WallClock::Pin(Utc(2024, 5, 1, 12, 0, 0));
    // The clock is pinned, so this reading and the one behind ExpiryAfter are the same instant and
    // the difference can be compared to the exact tick.
    const std::int64_t now = DateTime::Now().Ticks();
    constexpr std::int64_t kSecond = DateTime::TicksPerSecond;
    struct Case {
        std::int32_t lifetime;
        std::int64_t offsetSeconds;
    };
    // Each offset is the lifetime less 60, computed in 64 bits. A lifetime of 60 therefore expires
    // at once, and 0 already expired a minute ago.
    const Case cases[] = {
        {60, 0},
        {0, -60},
        {INT32_MAX, std::int64_t{INT32_MAX} - 60},
        // In 32 bits this lifetime less 60 would wrap round to 68 years ahead.
        {INT32_MIN, std::int64_t{INT32_MIN} - 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserAccount::ExpiryAfter(c.lifetime).Ticks() - now, c.offsetSeconds * kSecond)
            << c.lifetime;
    }
}

TEST_F(UserAccountTest, SignOutForgetsTheUserAndAdvancesTheGeneration) {
    Engine::WallClock::Pin(Utc(2024, 5, 1, 12, 0, 0));
    UserAccount::SetUserAccessToken("access");
    UserAccount::RefreshToken() = "refresh";
    UserAccount::ExpiryDate() = UserAccount::ExpiryAfter(3600);
    UserAccount::SetUserData(std::make_shared<UserDto>());
    int raised = 0;
    // Added after SetUserData, so that call is not counted. The count must stay 0: sign-out clears
    // the record without raising the event.
    UserAccount::OnUserDataChanged().AddListener([&](const std::shared_ptr<UserDto>&) { ++raised; });
    const std::uint64_t before = UserAccount::Generation();

    UserAccount::SignOut();
    EXPECT_FALSE(UserAccount::AccessToken().has_value());
    EXPECT_FALSE(UserAccount::RefreshToken().has_value());
    EXPECT_EQ(UserAccount::ExpiryDate().Ticks(), 0);
    EXPECT_TRUE(UserAccount::IsExpired());
    EXPECT_EQ(UserAccount::UserAccountData(), nullptr);
    EXPECT_EQ(raised, 0);
    // Only growth is required, not a step of one. The second sign-out below has nothing left to
    // clear and must still advance the number.
    EXPECT_GT(UserAccount::Generation(), before);
    const std::uint64_t after = UserAccount::Generation();
    UserAccount::SignOut();
    EXPECT_GT(UserAccount::Generation(), after) << "every sign-out advances it";
}

TEST_F(UserAccountTest, SetUserDataStoresThenRaisesEveryTime) {
    std::vector<std::shared_ptr<UserDto>> raised;
    // What UserAccountData returned while the listener was running. Matching it against the raised
    // records shows that a listener may read the account and already find the new value, null
    // included.
    std::vector<std::shared_ptr<UserDto>> storedAtRaise;
    UserAccount::OnUserDataChanged().AddListener([&](const std::shared_ptr<UserDto>& user) {
        raised.push_back(user);
        storedAtRaise.push_back(UserAccount::UserAccountData());
    });

    auto user = std::make_shared<UserDto>();
    user->FirstName = "Ada";
    UserAccount::SetUserData(user);
    UserAccount::SetUserData(user);  // the same record raises again
    UserAccount::SetUserData(nullptr);

    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[0], user);
    EXPECT_EQ(raised[1], user);
    EXPECT_EQ(raised[2], nullptr);
    EXPECT_EQ(storedAtRaise, raised) << "the record is stored before the event";
    EXPECT_EQ(UserAccount::UserAccountData(), nullptr);
}

TEST_F(UserAccountTest, ValuesStayUntilReplacedAndResetClearsThem) {
    UserAccount::SetUserAccessToken("first");
    UserAccount::RefreshToken() = "refresh";
    UserAccount::SetUserData(std::make_shared<UserDto>());
    // Nothing clears the state but a sign-out and the next sign-in.
    EXPECT_EQ(UserAccount::AccessToken(), "first");
    UserAccount::SetUserAccessToken("second");
    EXPECT_EQ(UserAccount::AccessToken(), "second");

    int calls = 0;
    UserAccount::OnUserDataChanged().AddListener([&](const std::shared_ptr<UserDto>&) { ++calls; });
    Engine::StaticState::ResetAll();
    EXPECT_FALSE(UserAccount::AccessToken().has_value());
    EXPECT_FALSE(UserAccount::RefreshToken().has_value());
    EXPECT_EQ(UserAccount::UserAccountData(), nullptr);
    EXPECT_EQ(UserAccount::ExpiryDate().Ticks(), 0);
    // Setting null raises the event too, so a listener that had survived the reset would be
    // counted here.
    UserAccount::SetUserData(nullptr);
    EXPECT_EQ(calls, 0) << "the reset removes the listeners";
}

}  // namespace
