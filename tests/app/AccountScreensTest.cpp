// The password reset, the logout, the sign-up link and the profile display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ForgotPassword.h"
#include "app/LogoutController.h"
#include "app/RegisterAccount.h"
#include "app/UserProfileInfoContainer.h"
#include "engine/core/Log.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/Sprite.h"
#include "engine/platform/InAppBrowser.h"
#include "foundation/LoginEvents.h"
#include "foundation/NetworkUtilities.h"
#include "service/access/UserApiController.h"
#include "service/core/InitialiseApi.h"
#include "service/core/UserAccount.h"
#include "tests/app/ScreenFixture.h"

namespace {

using Tavrisk::LoginEvents;
using Tavrisk::MainPageController;
using Tavrisk::UserAccount;
using Tavrisk::Support::Answer;
using Pages = Tavrisk::LoginController::Pages;

constexpr const char* kForgot = "/api/Password/Forgot";
constexpr const char* kSent =
    "A reset link has been sent to your email, if you don\u2019t receive an email within a few minutes "
    "please check "
    "your junk mail and try again.";

class AccountScreensTest : public Tavrisk::Testing::ScreenFixture {
protected:
    // The helpers return void because the ASSERT macros leave the function they stand in with a
    // bare return.
    void OpenForgotPassword() {
        ASSERT_TRUE(app_.forgotPasswordLink->Click());
        Step();
        ASSERT_EQ(SubPage(), static_cast<int>(Pages::FORGOT_PASSWORD));
    }
    // Presses the button and waits for a message box. A message still on screen would satisfy the
    // wait at once, so a test that resets twice closes the first message in between.
    void Reset() {
        ASSERT_TRUE(app_.resetButton->Click());
        StepUntilReal([&] { return !MessageBodies().empty(); });
    }
    // Leaves the app signed in on the library page with the sign-in traffic sent, so that what a
    // test records after ClearRequests is its own.
    void SignInAsAda() {
        server_.On("POST", kSignIn, Answer::Json(200, kTokens));
        TypeCredentials("ada@example.com", "pw");
        SignIn();
        ASSERT_TRUE(UserAccount::AccessToken());
        // The profile display's avatar request comes last.
        ASSERT_TRUE(StepUntilReal([&] { return !RequestsTo("/api/Me/Avatar").empty(); }));
        // Set directly, without the page's transition, so that the logout tests begin from a known
        // page.
        app_.mainPages->FocusWithoutTransition(MainPageController::MainPage::SCAN_LIBRARY, false);
        Step();
    }
};

TEST_F(AccountScreensTest, ResetChecksTheEmailFirst) {
    OpenForgotPassword();
    Reset();
    EXPECT_EQ(MessageBodies(),
              std::vector<std::string>{"You have not enter an email. Please fill in this field"});
    CloseMessages();
    // The first round covers an empty field, this one text that is no address. The request check
    // after both shows that neither reached the server.
    app_.resetEmailInput->Type("not an address");
    Reset();
    EXPECT_EQ(MessageBodies(),
              std::vector<std::string>{"The email you entered is not an email, please try again."});
    EXPECT_TRUE(RequestsTo(kForgot).empty());
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::FORGOT_PASSWORD));
}

TEST_F(AccountScreensTest, ResetSendsTheBuildsPageKeyAndNoProbe) {
    // The start-up component decides the build: development builds send the test page's key.
    scene().CreateObject("Start-up")->AddComponent<Tavrisk::InitialiseApi>();
    // Assigned after AddComponent, so whatever address that call leaves behind is replaced by the
    // test server's.
    Tavrisk::Settings::ApiSettings::ActiveUrl() = server_.BaseUrl();
    server_.On("GET", kForgot, Answer::Empty(204));
    OpenForgotPassword();
    app_.resetEmailInput->Type("ada@example.com");
    // The count of paths below must start from zero to show that the two presses caused two
    // requests and nothing else.
    server_.ClearRequests();
    // Two presses: two requests, one window (the second asks for the body already shown).
    // (The second press as the button makes it: the first answer's window may already cover the button.)
    ASSERT_TRUE(app_.resetButton->Click());
    app_.forgotPassword->ResetPassword();
    ASSERT_TRUE(StepUntilReal([&] { return RequestsTo(kForgot).size() == 2 && !MessageBodies().empty(); }));
    // The extra frames give a second window the chance to appear; without them the comparison with
    // a single message could pass too early.
    StepFrames(3);
    EXPECT_EQ(MessageBodies(), std::vector<std::string>{kSent});
    const std::string key =
        Tavrisk::InitialiseApi::kDevelopmentBuild ? "TEST_MY_TAVRISK_SECURE" : "MY_TAVRISK_PROD";
    // The address is percent-encoded, so "@" arrives as "%40", and redirectUrl is sent even though
    // it is empty.
    EXPECT_EQ(RequestsTo(kForgot).at(0).query,
              "email=ada%40example.com&redirectUrl=&resetPasswordUrl=" + key);
    EXPECT_EQ(Paths().size(), 2u) << "no connectivity probe";
    EXPECT_TRUE(RequestsTo(kProbe).empty());
    EXPECT_EQ(LoadingWindows(), 0u);
}

TEST_F(AccountScreensTest, ARefusedResetSaysSomethingWentWrong) {
    // The answer carries a title of its own, "bad", and the expected message shows that the user
    // sees the general text instead.
    server_.On("GET", kForgot, Answer::Json(400, R"({"title":"bad"})"));
    OpenForgotPassword();
    app_.resetEmailInput->Type("ada@example.com");
    Reset();
    EXPECT_EQ(MessageBodies(), std::vector<std::string>{"Something went wrong. Please try again later."});
}

TEST_F(AccountScreensTest, LogoutAnsweredNoChangesNothing) {
    SignInAsAda();
    int logouts = 0;
    LoginEvents::OnLogout().AddListener([&] { ++logouts; });
    ASSERT_TRUE(app_.logoutButton->Click());
    ASSERT_EQ(app_.popups->messageContainer->GetComponentsInChildren<Tavrisk::PopupMessageWindow>().size(),
              1u);
    auto window = app_.popups->messageContainer->GetComponentInChildren<Tavrisk::PopupMessageWindow>();
    EXPECT_EQ(window->bodyText->text(), "Are you sure you want to logout?");
    // The cancel button must leave all three untouched: no logout event, the same page and the
    // same token.
    ASSERT_TRUE(window->cancelButton->Click());
    Step();
    EXPECT_EQ(logouts, 0);
    EXPECT_EQ(app_.mainPages->GetPage(), MainPageController::MainPage::SCAN_LIBRARY);
    EXPECT_EQ(UserAccount::AccessToken(), "at-1");
}

// Logout ends the session: no token, no record, an empty profile, and nothing fetched on resume.
TEST_F(AccountScreensTest, LogoutAnsweredYesEndsTheSession) {
    SignInAsAda();
    // The name has to be on screen before the logout; otherwise the empty name checked at the end
    // would prove nothing.
    ASSERT_TRUE(StepUntilReal([&] { return app_.username->text() == "Ada L"; }));
    // Moves the login area off its first page, so that finding LOGIN there afterwards shows that
    // the logout put it back.
    app_.loginPages->FocusWithoutTransition(static_cast<int>(Pages::MFA_SMS), false);
    int logouts = 0;
    LoginEvents::OnLogout().AddListener([&] {
        ++logouts;
        // This runs inside the logout itself and so fixes an order: the token is dropped before
        // the event is raised.
        EXPECT_FALSE(UserAccount::AccessToken()) << "listeners see the session ended";
    });
    ASSERT_TRUE(app_.logoutButton->Click());
    auto window = app_.popups->messageContainer->GetComponentInChildren<Tavrisk::PopupMessageWindow>();
    ASSERT_TRUE(window->acceptButton->Click());
    Step();
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::LOGIN));
    EXPECT_EQ(app_.mainPages->GetPage(), MainPageController::MainPage::LOGIN);
    EXPECT_FALSE(UserAccount::AccessToken());
    EXPECT_FALSE(UserAccount::RefreshToken());
    EXPECT_FALSE(UserAccount::UserAccountData());
    EXPECT_TRUE(UserAccount::IsExpired());
    EXPECT_EQ(app_.username->text(), "");
    EXPECT_EQ(app_.avatar->sprite(), nullptr);

    server_.ClearRequests();
    scene().SetApplicationPaused(true);
    scene().SetApplicationPaused(false);
    // Ten frames leave time for a fetch started by the resume to reach the server and be recorded.
    StepFrames(10);
    EXPECT_TRUE(Paths().empty()) << "a resume after logout fetches nothing";
}

// A token refresh still on its way when the user logs out stores nothing.
TEST_F(AccountScreensTest, ARefreshLandingAfterLogoutStoresNothing) {
    SignInAsAda();
    // The answer is held back until ReleaseStalled, which lets the test place the logout between
    // the request and its reply.
    server_.On("POST", "/api/Me/RefreshToken",
               Answer::Json(200, R"({"access_token":"at-2","refresh_token":"rt-2","expires_in":3600})")
                   .WithFault(Tavrisk::Support::Fault::StallBeforeHeaders));
    // An expiry one hour in the past makes the fetch below ask for new tokens first.
    UserAccount::ExpiryDate() = UserAccount::ExpiryAfter(-3600);
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    auto fetch = Tavrisk::UserApiController::GetUserDataAsync();
    // The refresh must have reached the server before the logout, or there would be no late answer
    // to drop.
    ASSERT_TRUE(StepUntilReal([&] { return RequestsTo("/api/Me/RefreshToken").size() == 1; }));
    Tavrisk::LogoutController::ConfirmLogout();
    server_.ReleaseStalled();
    // This log line shows that the late answer came in and was refused. Without the wait, empty
    // tokens might only mean that it had not arrived yet.
    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Token refresh dropped"); }));
    StepUntilComplete(fetch);
    EXPECT_FALSE(UserAccount::AccessToken());
    EXPECT_FALSE(UserAccount::RefreshToken());
}

TEST_F(AccountScreensTest, ResumeWhileSignedInShowsTheRecordAnew) {
    SignInAsAda();
    // The server's record changes from Ada to Grace after sign-in, so the new name can only come
    // from a fresh fetch. "Grace Hopper" is shown as "Grace H".
    server_.On("GET", "/api/Me", Answer::Json(200, R"({"FirstName":"Grace","LastName":"Hopper"})"));
    server_.ClearRequests();
    scene().SetApplicationPaused(true);
    StepFrames(3);
    EXPECT_TRUE(Paths().empty()) << "a pause does nothing";
    scene().SetApplicationPaused(false);
    ASSERT_TRUE(StepUntilReal([&] { return app_.username->text() == "Grace H"; }));
    EXPECT_EQ(RequestsTo("/api/Me").at(0).Header("Authorization"), "Bearer at-1");
}

TEST_F(AccountScreensTest, TheProfileShowsNameAndAvatar) {
    Engine::ImageData image{3, 2, 4, std::vector<std::uint8_t>(3 * 2 * 4, 200)};
    const std::vector<std::uint8_t> bytes = Engine::ImageCodec::EncodePng(image);
    // Built from a pair of iterators, so zero bytes inside the PNG are kept.
    const std::string png(bytes.begin(), bytes.end());
    Answer avatar = Answer::Text(200, png);
    avatar.headers = {{"Content-Type", "image/png"}};
    server_.On("GET", "/files/me.png", avatar);
    // The avatar takes two requests: the first answers with a JSON string holding the picture's
    // address, the second fetches the picture. Both answers are registered before sign-in, which
    // starts the first request.
    server_.On("GET", "/api/Me/Avatar", Answer::Json(200, "\"" + server_.BaseUrl() + "/files/me.png\""));
    SignInAsAda();
    ASSERT_TRUE(StepUntilReal([&] { return app_.avatar->sprite() != nullptr; }));
    EXPECT_EQ(app_.username->text(), "Ada L");
    // The width of 3 matches the picture encoded above, which ties the sprite to that file.
    EXPECT_EQ(app_.avatar->sprite()->rect().width, 3.0f);

    // A record without a last name shows the first name; an empty avatar address keeps the image.
    server_.On("GET", "/api/Me/Avatar", Answer::Json(200, "\"\""));
    auto grace = std::make_shared<Tavrisk::UserDto>();
    grace->FirstName = "Grace";
    // Setting a record asks for the avatar again, which makes two requests with the one from
    // sign-in.
    UserAccount::SetUserData(grace);
    StepUntilReal([&] { return RequestsTo("/api/Me/Avatar").size() == 2; });
    StepFrames(5);
    EXPECT_EQ(app_.username->text(), "Grace");
    EXPECT_NE(app_.avatar->sprite(), nullptr);
}

TEST_F(AccountScreensTest, SignUpOpensTheSignUpPage) {
    ASSERT_TRUE(app_.signUpLink->Click());
    // The expected address comes from the same enum value the app's link stands for, so the test
    // does not repeat the address itself.
    EXPECT_EQ(Engine::InAppBrowser::OpenedUrls(), std::vector<std::string>{EnumHelper::ToEnumString(
                                                      Tavrisk::NetworkUtilities::Urls::REGISTER_ACCOUNT)});
}

}  // namespace
