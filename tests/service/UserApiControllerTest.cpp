/*
 * Runs UserApiController against a test server and checks both what reaches the server and what
 * the caller gets back. The fixture supplies the server, the waiting helpers and the online
 * switch: Await yields a successful answer, Failure the expected exception, RequestsTo the
 * requests recorded for a path. Sign-in and refresh return their tokens without saving them in
 * UserAccount, so storing them is left to the caller.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/access/UserApiController.h"
#include "service/core/ApiException.h"
#include "tests/service/AccessFixture.h"

namespace {

using Tavrisk::ApiException;
using Tavrisk::TokenProvider;
using Tavrisk::UserAccount;
using Tavrisk::UserApiController;
using Tavrisk::Support::Answer;

constexpr const char* kSignIn = "/api/Me/AccessToken";
constexpr const char* kToken = R"({"access_token":"at","refresh_token":"rt","expires_in":3600})";

class UserApiControllerTest : public Tavrisk::Testing::AccessFixture {};

// The server refuses the first sign-in and accepts the second. The refresh in between is answered
// with 400, yet the login is still repeated, with an identical body and without an Authorization
// header.
TEST_F(UserApiControllerTest, A401ToTheSignInRefreshesAndSendsTheSameLoginOnce) {
    server_.On("POST", kSignIn, std::vector<Answer>{Answer::Text(401, ""), Answer::Json(200, kToken)});
    server_.On("POST", "/api/Me/RefreshToken", Answer::Json(400, R"("no")"));
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;

    const auto answer =
        Await(UserApiController::GetUserLoginAsync("a@b.c", "pw", "123456", TokenProvider::_1));
    EXPECT_EQ(answer.Result()->AccessToken, "at");
    const auto sent = RequestsTo(kSignIn);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, R"({"Email":"a@b.c","Password":"pw","Token":"123456","TokenProvider":1})");
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_FALSE(sent[0].HasHeader("Authorization"));
    // Waited for rather than checked at once, so the test does not depend on the message being
    // logged before the answer arrives.
    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Token refresh failed"); }));
    EXPECT_FALSE(UserAccount::AccessToken().has_value()) << "the controller stores nothing";
}

TEST_F(UserApiControllerTest, ASecondFactorIsAsked204WithThePhoneMask) {
    server_.On("POST", kSignIn, Answer::Empty(204).WithHeader("phone_mask", "*** 42"));
    // A 204 is a success status in HTTP, but here it surfaces as an exception, and the caller
    // reads the mask from its headers. With no code given, Token is left out of the body and
    // TokenProvider is 0.
    const auto e = Failure<ApiException<>>(UserApiController::GetUserLoginAsync("a@b.c", "pw"));
    EXPECT_EQ(e.ErrorCode(), 204);
    EXPECT_EQ(e.Headers()->at("phone_mask").front(), "*** 42");
    EXPECT_EQ(RequestsTo(kSignIn).front().body, R"({"Email":"a@b.c","Password":"pw","TokenProvider":0})");
}

TEST_F(UserApiControllerTest, SingleSignOnSendsProviderAndToken) {
    server_.On("GET", "/api/Me/SSO", Answer::Json(200, kToken));
    EXPECT_EQ(Await(UserApiController::GetUserSSOLoginAsync("firebase", "id+tok")).StatusCode(), 200);
    // The plus must travel as %2B, because a bare plus in a query is commonly read as a space.
    EXPECT_EQ(RequestsTo("/api/Me/SSO").front().query, "provider=firebase&token=id%2Btok");
}

TEST_F(UserApiControllerTest, RefreshAccessTokenHandsBackWithoutStoring) {
    server_.On("POST", "/api/Me/RefreshToken", Answer::Json(200, kToken));
    EXPECT_EQ(Await(UserApiController::RefreshAccessTokenAsync("old-rt")).Result()->RefreshToken, "rt");
    EXPECT_EQ(RequestsTo("/api/Me/RefreshToken").front().body, R"({"Token":"old-rt"})");
    EXPECT_FALSE(UserAccount::RefreshToken().has_value());
}

TEST_F(UserApiControllerTest, UserDataOfflineShowsTheWindow) {
    SignIn("tok", "rt");
    server_.On("GET", "/api/Me", Answer::Json(200, R"({"FirstName":"Ada"})"));
    const auto answer = Await(UserApiController::GetUserDataAsync());
    EXPECT_EQ(answer.Result()->FirstName, "Ada");
    EXPECT_EQ(RequestsTo("/api/Me").front().Header("Swagger-Origin"), "");

    SetOnline(false);
    // Offline the error code is 0, which is no HTTP status, so callers can tell it from a server's
    // refusal.
    EXPECT_EQ(Failure<ApiException<>>(UserApiController::GetUserDataAsync()).ErrorCode(), 0);
    EXPECT_EQ(OpenWindows(), 1u);
}

// Two requests: the first returns a JSON string holding the address, the second fetches the bytes
// from it. The second carries no Authorization header, so the access token does not go to wherever
// the file is kept.
TEST_F(UserApiControllerTest, TheAvatarIsItsAddressThenItsBytes) {
    SignIn("tok", "rt");
    server_.On("GET", "/api/Me/Avatar", Answer::Json(200, "\"" + server_.BaseUrl() + "/files/me.png\""));
    server_.On("GET", "/files/me.png", Answer::Text(200, "PNGDATA"));
    const auto bytes = Await(UserApiController::GetUserThumbnailAsync());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "PNGDATA");
    EXPECT_FALSE(RequestsTo("/files/me.png").front().HasHeader("Authorization"));

    // A blank address gives nothing, and no second request.
    server_.ClearRequests();
    // Two spaces, so the decoded address is not empty, only blank. The earlier requests were
    // cleared above; otherwise the first download would still be found below.
    server_.On("GET", "/api/Me/Avatar", Answer::Json(200, R"("  ")"));
    EXPECT_FALSE(Await(UserApiController::GetUserThumbnailAsync()).has_value());
    EXPECT_TRUE(RequestsTo("/files/me.png").empty());
}

}  // namespace
