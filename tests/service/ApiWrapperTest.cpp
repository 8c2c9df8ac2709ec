#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "service/access/ApiWrapper.h"
#include "service/access/UserApi.h"
#include "service/core/ApiException.h"
#include "tests/service/AccessFixture.h"
#include "tests/support/AsyncTesting.h"

namespace {

using Tavrisk::ApiException;
using Tavrisk::ApiResponse;
using Tavrisk::ApiWrapper;
using Tavrisk::DateTime;
using Tavrisk::UserAccount;
using Tavrisk::UserApi;
using Tavrisk::UserDto;
using Tavrisk::Support::Answer;
using Tavrisk::Support::Fault;

constexpr const char* kMe = "/api/Me";
constexpr const char* kRefresh = "/api/Me/RefreshToken";

// The strings go into the JSON unescaped, so pass tokens without quotes or backslashes. lifetime
// is in seconds.
Answer Tokens(const std::string& access, const std::string& refresh, int lifetime = 3600) {
    return Answer::Json(200, R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                                 R"(","expires_in":)" + std::to_string(lifetime) + "}");
}

class ApiWrapperTest : public Tavrisk::Testing::AccessFixture {
protected:
    // The user record through the wrapper, on one client for both attempts.
    Engine::Task<ApiResponse<std::shared_ptr<UserDto>>> GetMe(bool authorised = false) {
        // The wrapper may run the call twice, and it may still run after GetMe has returned, so
        // the lambda shares ownership of the client instead of referring to a local.
        auto api = std::make_shared<UserApi>();
        auto call = [api] { return api->GetApiMeAsync(""); };
        return authorised ? ApiWrapper::MakeAuthorisedApiCall(call) : ApiWrapper::MakeApiCall(call);
    }
};

// Both calls are started before either is awaited, so they overlap. Each makes its own probe, but
// the identical message is shown once.
TEST_F(ApiWrapperTest, OfflineTwiceGivesOneWindowAndSendsNothing) {
    SetOnline(false);
    auto first = GetMe();
    auto second = GetMe();
    for (auto* task : {&first, &second}) {
        const auto e = Failure<ApiException<>>(*task);
        // No answer was received, so there is neither a status nor a header map; the explanation
        // for the user takes the place of the response.
        EXPECT_EQ(e.ErrorCode(), 0);
        EXPECT_EQ(std::string(e.what()).substr(0, 22), "No Internet Connection");
        EXPECT_EQ(e.Response(), kOfflineBody);
        EXPECT_FALSE(e.Headers().has_value());
    }
    ASSERT_EQ(OpenWindows(), 1u) << "the second request for the same body reuses the open window";
    EXPECT_EQ(popups_->uniqueMessages().front()->bodyText->text(), kOfflineBody);
    EXPECT_TRUE(RequestsTo(kMe).empty());
    EXPECT_EQ(RequestsTo(kProbe).size(), 2u);
}

// The scripted answers are used in order: 401 for the first send, the record for the repeat. The
// caller sees only the second answer, and the refresh improves later calls, not this one.
TEST_F(ApiWrapperTest, A401IsSentOnceMoreAtOnceWithARefreshBehindIt) {
    SignIn("old", "rt");
    server_.On("GET", kMe,
               std::vector<Answer>{Answer::Text(401, ""), Answer::Json(200, R"({"FirstName":"Ada"})")});
    server_.On("POST", kRefresh, Tokens("new", "rt2"));

    const auto answer = Await(GetMe());
    EXPECT_EQ(answer.StatusCode(), 200);
    EXPECT_EQ(answer.Result()->FirstName, "Ada");
    const auto sends = RequestsTo(kMe);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[1].Header("Authorization"), "Bearer old")
        << "the repeat goes before the refresh can land";

    // The refresh may still run when the call has its answer, so the stored values can be read
    // only after the new token appears.
    ASSERT_TRUE(StepUntilReal([] { return UserAccount::AccessToken() == "new"; }));
    EXPECT_EQ(UserAccount::RefreshToken(), "rt2");
    // The stored expiry lies 60 seconds before the real one: a lifetime of 3600 at 12:00:00 gives
    // 12:59:00. The comparison can be exact because the clock stands still.
    EXPECT_EQ(UserAccount::ExpiryDate().Ticks(),
              DateTime::Now().AddTicks(3540 * DateTime::TicksPerSecond).Ticks());
    const auto refreshes = RequestsTo(kRefresh);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].body, R"({"Token":"rt"})");
    EXPECT_FALSE(refreshes[0].HasHeader("Authorization"));
    EXPECT_EQ(RequestsTo(kProbe).size(), 2u)
        << "one probe for the call, one for the refresh; none for the repeat";
}

// The repeat happens once only. With 401 as the standing answer, an unlimited repeat would never
// end; here the caller gets the second 401 with its body, and no window opens.
TEST_F(ApiWrapperTest, ASecond401ReachesTheCaller) {
    SignIn("old", "rt");
    server_.On("GET", kMe, Answer::Text(401, "still no"));
    server_.On("POST", kRefresh, Tokens("new", "rt2"));

    const auto e = Failure<ApiException<>>(GetMe());
    EXPECT_EQ(e.ErrorCode(), 401);
    EXPECT_EQ(e.Response(), "still no");
    EXPECT_EQ(RequestsTo(kMe).size(), 2u);
    EXPECT_EQ(OpenWindows(), 0u);
    ASSERT_TRUE(StepUntilReal([] { return UserAccount::AccessToken() == "new"; }));
    EXPECT_EQ(RequestsTo(kRefresh).size(), 1u) << "one refresh for the call";
}

TEST_F(ApiWrapperTest, OtherFailuresPassUntouched) {
    SignIn("old", "rt");
    for (const int status : {400, 403, 500}) {
        // Without clearing, the second status would already count two requests and the check for a
        // single send would fail.
        server_.ClearRequests();
        server_.On("GET", kMe, Answer::Text(status, "body " + std::to_string(status)));
        const auto e = Failure<ApiException<>>(GetMe());
        EXPECT_EQ(e.ErrorCode(), status);
        EXPECT_EQ(e.Response(), "body " + std::to_string(status));
        EXPECT_EQ(RequestsTo(kMe).size(), 1u) << status << ": no repeat";
    }
    EXPECT_TRUE(RequestsTo(kRefresh).empty());
    EXPECT_EQ(OpenWindows(), 0u);
}

// The refresh goes through the same wrapper as other calls, so its own 401 must not trigger
// another refresh, or the two would start each other endlessly. It still gets the single repeat.
TEST_F(ApiWrapperTest, TheRefreshRequestAnswered401StartsNoSecondRefresh) {
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    SignIn("old", "rt-secret");
    server_.On("POST", kRefresh, Answer::Text(401, "secret-body"));

    ApiWrapper::RefreshTokenAsync();
    // The failure has no caller to reach, so the log line is the only sign that the refresh has
    // ended.
    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Token refresh failed"); }));
    EXPECT_EQ(RequestsTo(kRefresh).size(), 2u) << "sent once more after the 401, as every carried call";
    EXPECT_EQ(RequestsTo(kProbe).size(), 1u) << "no second refresh, so no second probe";
    EXPECT_EQ(UserAccount::AccessToken(), "old");
    EXPECT_EQ(UserAccount::RefreshToken(), "rt-secret");

    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Both the refresh token and the answer's body contain "secret", so a line that carried either
    // would be caught below. The type and the code are enough to tell what happened.
    EXPECT_EQ(lines[0], "Token refresh failed: Tavrisk::ApiException<void>, ErrorCode 401");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << "no body and no token in the log: " << line;
    }
}

// A refresh that no user action waits for still opens the offline window. It stops at the probe,
// so the refresh token is not sent and stays valid for later.
TEST_F(ApiWrapperTest, AnOfflineRefreshShowsTheWindowAndStoresNothing) {
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    SignIn("old", "rt");
    SetOnline(false);
    ApiWrapper::RefreshTokenAsync();
    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Token refresh failed"); }));
    EXPECT_TRUE(log.Contains("ErrorCode 0"));
    EXPECT_EQ(OpenWindows(), 1u);
    EXPECT_TRUE(RequestsTo(kRefresh).empty());
    EXPECT_EQ(UserAccount::AccessToken(), "old");
}

// The comparison is strict: a token is refreshed only when its expiry lies before now. With the
// clock pinned, equality can be hit exactly, and one millisecond more crosses the border.
TEST_F(ApiWrapperTest, AnExpiryEqualToNowStartsNoRefreshAndOneAMomentPastDoes) {
    SignIn("old", "rt");
    server_.On("GET", kMe, Answer::Json(200, "{}"));
    server_.On("POST", kRefresh, Tokens("new", "rt2"));
    UserAccount::ExpiryDate() = DateTime::Now();

    Await(GetMe(true));
    // A refresh makes a probe of its own, so a second probe would betray one even before its
    // request was sent.
    EXPECT_EQ(RequestsTo(kProbe).size(), 1u) << "the call's probe alone";
    EXPECT_TRUE(RequestsTo(kRefresh).empty());

    Engine::WallClock::Advance(std::chrono::milliseconds(1));
    const auto answer = Await(GetMe(true));
    EXPECT_EQ(answer.StatusCode(), 200);
    // The call does not wait for the refresh it starts, so the request may arrive after the
    // answer.
    EXPECT_TRUE(StepUntilRequests(kRefresh, 1));
}

// With no sign-in the stored expiry already counts as past, so the authorised call starts a
// refresh although there is nothing to refresh with. The call itself is sent anyway, with an empty
// bearer token.
TEST_F(ApiWrapperTest, BeforeAnySignInAnAuthorisedCallRefreshesWithoutAToken) {
    server_.On("GET", kMe, Answer::Text(401, ""));
    server_.On("POST", kRefresh, Answer::Json(400, R"("Invalid")"));
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;

    EXPECT_EQ(Failure<ApiException<>>(GetMe(true)).ErrorCode(), 401);
    EXPECT_EQ(RequestsTo(kMe).front().Header("Authorization"), "Bearer ");
    // The expiry's refresh; the 401 waits for it when it still runs, or starts the next one.
    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Token refresh failed"); }));
    // How many refreshes run depends on timing, so the test asks for at least one and checks each
    // of them.
    EXPECT_FALSE(RequestsTo(kRefresh).empty());
    for (const auto& refresh : RequestsTo(kRefresh)) {
        EXPECT_EQ(refresh.body, "{}") << "no token member";
    }
    EXPECT_FALSE(UserAccount::AccessToken().has_value());
}

// The order matters: the request must have arrived before the sign-out, and its answer is released
// only after the next user has signed in. A check that merely asked whether someone is signed in
// would let the old user's tokens overwrite the new ones.
TEST_F(ApiWrapperTest, ARefreshThatLandsAfterSignOutStoresNothing) {
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    SignIn("old", "rt");
    server_.On("POST", kRefresh, Tokens("stale", "stale-rt").WithFault(Fault::StallBeforeHeaders));

    ApiWrapper::RefreshTokenAsync();
    ASSERT_TRUE(StepUntilRequests(kRefresh, 1));
    UserAccount::SignOut();
    SignIn("next", "next-rt");
    // Taken before the release, so that a changed expiry shows even if the tokens were left alone.
    const DateTime nextExpiry = UserAccount::ExpiryDate();
    server_.ReleaseStalled();

    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Token refresh dropped"); }));
    EXPECT_EQ(UserAccount::AccessToken(), "next");
    EXPECT_EQ(UserAccount::RefreshToken(), "next-rt");
    EXPECT_EQ(UserAccount::ExpiryDate(), nextExpiry);
}

// The first answer is held back, so the second request for a refresh surely falls into the running
// one. The two answers differ in tokens and lifetime, which shows whose values were stored.
TEST_F(ApiWrapperTest, ARefreshAskedForWhileOneRunsStartsNone) {
    SignIn("old", "rt");
    server_.On("POST", kRefresh,
               std::vector<Answer>{Tokens("first", "first-rt", 7200).WithFault(Fault::StallBeforeHeaders),
                                   Tokens("second", "second-rt", 600)});

    ApiWrapper::RefreshTokenAsync();
    ASSERT_TRUE(StepUntilRequests(kRefresh, 1));
    ApiWrapper::RefreshTokenAsync();
    server_.ReleaseStalled();
    ASSERT_TRUE(StepUntilReal([] { return UserAccount::AccessToken() == "first"; }));
    EXPECT_EQ(RequestsTo(kRefresh).size(), 1u);
    EXPECT_EQ(UserAccount::ExpiryDate(), ApiWrapper::GetTokenExpiryDate(7200));

    // Once it has ended, the next one starts, with the refresh token it stored.
    ApiWrapper::RefreshTokenAsync();
    ASSERT_TRUE(StepUntilReal([] { return UserAccount::AccessToken() == "second"; }));
    const auto refreshes = RequestsTo(kRefresh);
    ASSERT_EQ(refreshes.size(), 2u);
    // The second refresh sends the token the first one stored. Sending "rt" again would fail with
    // a service that accepts each refresh token once.
    EXPECT_EQ(refreshes[1].body, R"({"Token":"first-rt"})");
}

TEST_F(ApiWrapperTest, CallsAnswered401WhileARefreshRunsWaitForItAndRepeatWithItsTokens) {
    // A service that takes each refresh token once, as services that rotate them do.
    SignIn("old", "rt");
    auto taken = std::make_shared<std::atomic<int>>(0);
    server_.On("POST", kRefresh, [taken](const Tavrisk::Support::Request& request) {
        // The counter moves only for requests that carry "rt", because && stops at the first false
        // part. fetch_add returns the previous value, so just the first such request sees 0; a
        // second refresh would get 400.
        const bool fresh = request.body == R"({"Token":"rt"})" && taken->fetch_add(1) == 0;
        return fresh ? Tokens("new", "rt2").WithFault(Fault::StallBeforeHeaders)
                     : Answer::Json(400, R"("Invalid")");
    });
    // The answer depends on the token and not on the number of requests, so a repeat with the old
    // token gets another 401.
    server_.On("GET", kMe, [](const Tavrisk::Support::Request& request) {
        return request.Header("Authorization") == "Bearer new" ? Answer::Json(200, R"({"FirstName":"Ada"})")
                                                               : Answer::Text(401, "");
    });

    constexpr int kCalls = 5;
    std::vector<Engine::Task<ApiResponse<std::shared_ptr<UserDto>>>> calls;
    for (int i = 0; i < kCalls; ++i) {
        // The calls are started without being awaited, so all five are under way together. The
        // first to see its 401 starts the refresh; the others find it running.
        calls.push_back(GetMe());
    }
    // Every call's first 401, and the starter's own repeat, before the refresh may answer.
    ASSERT_TRUE(StepUntilRequests(kMe, kCalls + 1));
    ASSERT_TRUE(StepUntilRequests(kRefresh, 1));
    server_.ReleaseStalled();

    int succeeded = 0;
    for (auto& call : calls) {
        ASSERT_TRUE(Engine::Testing::RunUntilComplete(call));
        try {
            // Result() rethrows the call's failure, in which case nothing is added. The starter is
            // the one expected to fail: it does not wait, so its repeat still carries "Bearer
            // old".
            succeeded += call.Result().Result()->FirstName == "Ada" ? 1 : 0;
        } catch (const ApiException<>& e) {
            EXPECT_EQ(e.ErrorCode(), 401) << "only the starter, which repeats at once with the old token";
        }
    }
    // Five calls less the starter: four waited for the refresh and repeated with "Bearer new".
    EXPECT_EQ(succeeded, kCalls - 1);
    EXPECT_EQ(RequestsTo(kRefresh).size(), 1u) << "one refresh for all of them";
    EXPECT_EQ(UserAccount::RefreshToken(), "rt2");
}

// The first send goes out with "old", and its 401 is held back until a separate refresh has stored
// "new". The wrapper has to notice that the rejected token is no longer the current one and simply
// repeat; refreshing again would use up a refresh token for nothing.
TEST_F(ApiWrapperTest, A401ForATokenARefreshHasReplacedRepeatsWithoutAnotherRefresh) {
    SignIn("old", "rt");
    server_.On("GET", kMe,
               std::vector<Answer>{Answer::Text(401, "").WithFault(Fault::StallBeforeHeaders),
                                   Answer::Json(200, R"({"FirstName":"Ada"})")});
    server_.On("POST", kRefresh, Tokens("new", "rt2"));

    auto call = GetMe();
    ASSERT_TRUE(StepUntilRequests(kMe, 1));
    ApiWrapper::RefreshTokenAsync();
    ASSERT_TRUE(StepUntilReal([] { return !ApiWrapper::IsRefreshing(); }));
    ASSERT_EQ(UserAccount::AccessToken(), "new");
    server_.ReleaseStalled();

    EXPECT_EQ(Await(call).Result()->FirstName, "Ada");
    // Gives a needless refresh the time to finish, so that the count below would include it.
    ASSERT_TRUE(StepUntilReal([] { return !ApiWrapper::IsRefreshing(); }));
    const auto sends = RequestsTo(kMe);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[1].Header("Authorization"), "Bearer new");
    EXPECT_EQ(RequestsTo(kRefresh).size(), 1u) << "the 401 was for the replaced token";
    EXPECT_EQ(UserAccount::RefreshToken(), "rt2");
}

// Status 200 alone does not make a refresh succeed: a missing, null or empty access token counts
// as failure. Nothing of such an answer is stored, not even the refresh token and lifetime it does
// contain, so the stored values stay a matching set.
TEST_F(ApiWrapperTest, ARefreshAnsweredWithoutAnAccessTokenKeepsTheTokens) {
    const std::string answers[] = {"{}", R"({"access_token":null,"refresh_token":"rt2","expires_in":3600})",
                                   R"({"access_token":"","refresh_token":"rt2","expires_in":3600})"};
    for (const auto& body : answers) {
        SCOPED_TRACE(body);
        // A new capture for each answer; with a shared one, the line from the previous pass would
        // end the wait below at once.
        Engine::Log::Capture log;
        SignIn("old", "rt");
        const DateTime expiry = UserAccount::ExpiryDate();
        server_.On("POST", kRefresh, Answer::Json(200, body));

        ApiWrapper::RefreshTokenAsync();
        ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Token refresh failed"); }));
        EXPECT_EQ(UserAccount::AccessToken(), "old");
        EXPECT_EQ(UserAccount::RefreshToken(), "rt");
        EXPECT_EQ(UserAccount::ExpiryDate(), expiry);
    }
}

}  // namespace
