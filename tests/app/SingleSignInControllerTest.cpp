/*
 * Presses the single sign-on buttons of the main scene against a scripted sign-in service and a
 * scripted server, and checks the requests sent, the messages shown and the account left behind.
 * The base fixture answers the token exchange and records what is on the screen when the login
 * event is raised; a derived fixture restarts the app as an iPhone, where the Apple button asks
 * the Apple manager first and hands its token to the federated service. An outcome has to be
 * scripted before the press, since the press runs the sign-in to its end. The last test checks the
 * nonce functions without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/AppleSignInManager.h"
#include "app/AppleSingleSignIn.h"
#include "app/GoogleSingleSignIn.h"
#include "app/MicrosoftSingleSignIn.h"
#include "app/SingleSignInController.h"
#include "engine/core/Log.h"
#include "engine/platform/AppleSignIn.h"
#include "engine/platform/FederatedSignIn.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/RuntimePlatform.h"
#include "foundation/LoginEvents.h"
#include "service/core/UserAccount.h"
#include "tests/app/ScreenFixture.h"

namespace {

using Tavrisk::AppleSignInManager;
using Tavrisk::LoginEvents;
using Tavrisk::UserAccount;
using Tavrisk::Support::Answer;

constexpr const char* kSso = "/api/Me/SSO";
constexpr const char* kFaulted = "Something went wrong signing you in. Please try again later.";

class SingleSignInControllerTest : public Tavrisk::Testing::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Engine::FederatedSignIn::Install(service_);
        server_.On("GET", kSso, Answer::Json(200, kTokens));
        // By the time Press returns the window is closed and the Apple manager off, so what was on
        // during the sign-in can be seen only from inside the event.
        LoginEvents::OnLoggedIn().AddListener([this] {
            ++loggedIn_;
            loadingAtLoggedIn_ = LoadingTexts();
            managerOnAtLoggedIn_ = app_.appleSignIn->isEnabled();
        });
    }

    // Presses `button` and runs until "Signing in..." has closed (a quick failure may close it within the
    // press); the Apple manager is off again then.
    void Press(const Engine::Handle<Tavrisk::IconButton>& button) {
        ASSERT_TRUE(button->Click());
        ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
        EXPECT_FALSE(app_.appleSignIn->isEnabled());
    }

    std::shared_ptr<Engine::ScriptedFederatedSignIn> service_ =
        std::make_shared<Engine::ScriptedFederatedSignIn>();
    int loggedIn_ = 0;
    std::vector<std::string> loadingAtLoggedIn_;
    bool managerOnAtLoggedIn_ = false;
};

TEST_F(SingleSignInControllerTest, EachButtonSignsInWithFirebaseWhileSigningInIsOpen) {
    using Tavrisk::MainScene;
    struct Case {
        const char* name;
        // A pointer to member: the row names the button, and app_.*c.button picks it from the
        // running scene.
        Engine::Handle<Tavrisk::IconButton> MainScene::*button;
        const char* providerId;
        std::vector<std::string> scopes;
    };
    const Case cases[] = {
        {"google", &MainScene::googleButton, "google.com", {"email", "profile"}},
        {"microsoft", &MainScene::microsoftButton, "microsoft.com", {"email", "profile"}},
        {"apple outside an iPhone", &MainScene::appleButton, "apple.com", {"email", "name"}},
    };
    // The service's request list and loggedIn_ grow from case to case, so both are compared with a
    // running count, 3 in the last case; the server's requests are cleared before each press and
    // stay at one exchange.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plus sign and the slash have a meaning of their own in URLs, so the token shows
        // whether the query is escaped: "id+token/google" has to arrive as "id%2Btoken%2Fgoogle".
        service_->SucceedWith({"uid", "ada@example.com", std::string("id+token/") + c.name});
        server_.ClearRequests();
        Press(app_.*c.button);
        ASSERT_EQ(service_->providerRequests().size(), static_cast<std::size_t>(++expected));
        EXPECT_EQ(service_->providerRequests().back().providerId, c.providerId);
        EXPECT_EQ(service_->providerRequests().back().scopes, c.scopes);
        const auto exchange = RequestsTo(kSso);
        ASSERT_EQ(exchange.size(), 1u);
        // 24 is the length of the prefix compared: 17 characters up to the end of "firebase", then
        // 7 for "&token=".
        EXPECT_EQ(exchange[0].query.substr(0, 24), "provider=firebase&token=");
        EXPECT_NE(exchange[0].query.find("id%2Btoken%2F"), std::string::npos);
        // From the second case on, an access token is already stored from the case before; the
        // exchange still has to go out without it.
        EXPECT_FALSE(exchange[0].HasHeader("Authorization"));
        EXPECT_EQ(UserAccount::AccessToken(), "at-1");
        EXPECT_EQ(RequestsTo("/api/Me").size(), 1u);
        EXPECT_EQ(loggedIn_, expected);
        EXPECT_EQ(loadingAtLoggedIn_, std::vector<std::string>{"Signing in..."})
            << "raised before the window closes";
        EXPECT_TRUE(managerOnAtLoggedIn_) << "the Apple manager is on while a sign-in runs";
        EXPECT_TRUE(MessageBodies().empty());
    }
    EXPECT_FALSE(Engine::Preferences::HasKey("RememberMe")) << "no remember-me for single sign-on";
}

TEST_F(SingleSignInControllerTest, CancelledAndFailedSignIns) {
    struct Case {
        const char* name;
        std::function<void(Engine::ScriptedFederatedSignIn&)> script;
        std::vector<std::string> windows;
    };
    // Cancelling is the user's own choice and shows no message, whether it comes as a plain cancel
    // or as an error whose text tells of a cancelled web operation; another error text brings up
    // kFaulted.
    const Case cases[] = {
        {"cancelled", [](auto& s) { s.CancelSignIn(); }, {}},
        {"cancelled in the web view",
         [](auto& s) { s.FailWith("Error: The web operation was canceled by the user. (code 12501)"); },
         {}},
        {"failed", [](auto& s) { s.FailWith("network error"); }, {kFaulted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(*service_);
        Press(app_.googleButton);
        EXPECT_EQ(MessageBodies(), c.windows);
        EXPECT_TRUE(RequestsTo(kSso).empty());
        CloseMessages();
    }
    EXPECT_EQ(loggedIn_, 0);
}

TEST_F(SingleSignInControllerTest, WithoutAConfiguredProviderTheSignInFails) {
    Engine::FederatedSignIn::Install(nullptr);
    Press(app_.microsoftButton);
    EXPECT_EQ(MessageBodies(), std::vector<std::string>{kFaulted});
    EXPECT_EQ(loggedIn_, 0);
}

TEST_F(SingleSignInControllerTest, AnEmailWithoutAnAccountSaysSoOnTwoLines) {
    service_->SucceedWith({"uid", "new@example.com", "tok"});
    // Replaces the answer SetUp gave for the same path. The sign-in itself succeeds here; it is
    // the server that refuses, and the 400 with this title gets its own message while the 500
    // below shows none.
    server_.On("GET", kSso, Answer::Json(400, R"({"title":"no user"})"));
    Press(app_.googleButton);
    EXPECT_EQ(MessageBodies(),
              std::vector<std::string>{"No User Found\nNo user registered to that email. Please "
                                       "register a Lumora account before continuing."});
    EXPECT_FALSE(UserAccount::AccessToken());
    // Other refusals show nothing.
    CloseMessages();
    server_.On("GET", kSso, Answer::Json(500, "{}"));
    Press(app_.googleButton);
    EXPECT_TRUE(MessageBodies().empty());
    // No answer at all (the client's own failure): nothing shown, the window closed, the manager off.
    Engine::Log::Quiet quiet;
    server_.On("GET", kSso, Answer::Json(200, kTokens).WithFault(Tavrisk::Support::Fault::CloseBeforeAnswer));
    Press(app_.googleButton);
    EXPECT_TRUE(MessageBodies().empty());
    EXPECT_EQ(loggedIn_, 0);
}

// ---- Sign in with Apple on an iPhone ----

class AppleOnIphoneTest : public SingleSignInControllerTest {
protected:
    void SetUp() override {
        SingleSignInControllerTest::SetUp();
        // The manager is made when the component starts on an iPhone: a scene started there.
        Restart([this] {
            // What the base SetUp installed is set up again for the restarted app. The old
            // listener is gone by then: with both alive one sign-in would count 2, and the test
            // below expects 1.
            Engine::FederatedSignIn::Install(service_);
            Engine::Platform::SetCurrent(Engine::RuntimePlatform::IPhonePlayer);
            Engine::AppleAuthManager::Install(apple_);
            server_.On("GET", kSso, Answer::Json(200, kTokens));
            LoginEvents::OnLoggedIn().AddListener([this] {
                ++loggedIn_;
                loadingAtLoggedIn_ = LoadingTexts();
                managerOnAtLoggedIn_ = app_.appleSignIn->isEnabled();
            });
        });
    }

    std::shared_ptr<Engine::ScriptedAppleAuthManager> apple_ =
        std::make_shared<Engine::ScriptedAppleAuthManager>();
};

// Follows one sign-in through its three steps: apple_ gives an ID token and a code, service_ takes
// them with the raw nonce and gives "federated-token", and the server is sent that last token, not
// Apple's.
TEST_F(AppleOnIphoneTest, AppleTokenAndRawNonceGoToTheFederatedService) {
    ASSERT_EQ(AppleSignInManager::AppleAuthManager(), apple_);
    apple_->SucceedWith("apple-id-token", "auth-code");
    service_->CredentialSucceedsWith({"uid", "ada@example.com", "federated-token"});
    Press(app_.appleButton);
    EXPECT_TRUE(service_->providerRequests().empty()) << "no provider sign-in on an iPhone";
    ASSERT_EQ(apple_->requests().size(), 1u);
    ASSERT_EQ(service_->credentials().size(), 1u);
    const Engine::FederatedCredential credential = service_->credentials()[0];
    EXPECT_EQ(credential.providerId, "apple.com");
    EXPECT_EQ(credential.idToken, "apple-id-token");
    EXPECT_EQ(credential.accessToken, "auth-code");
    EXPECT_EQ(credential.rawNonce.size(), 32u);
    const Engine::AppleLoginArgs args = apple_->requests()[0];
    // Apple is given only the hash and the federated service the raw value, so the service can
    // hash it and compare the result with the nonce inside Apple's token. Swapping the two would
    // break that match.
    EXPECT_EQ(args.nonce, AppleSignInManager::GenerateSHA256NonceFromRawNonce(credential.rawNonce));
    EXPECT_TRUE(args.fullName && args.email && !args.state);
    EXPECT_NE(RequestsTo(kSso).at(0).query.find("token=federated-token"), std::string::npos);
    EXPECT_EQ(loggedIn_, 1);
    EXPECT_EQ(loadingAtLoggedIn_, std::vector<std::string>{"Signing in..."});
    EXPECT_TRUE(managerOnAtLoggedIn_);
}

TEST_F(AppleOnIphoneTest, AppleErrorsAndOtherCredentials) {
    struct Case {
        const char* name;
        std::function<void(Engine::ScriptedAppleAuthManager&)> script;
        std::vector<std::string> windows;
    };
    // Error 1001 is the user's cancel and stays silent; 1004 and a credential of another kind both
    // end in kFaulted.
    const Case cases[] = {
        {"cancelled", [](auto& a) { a.FailWith(1001); }, {}},
        {"failed", [](auto& a) { a.FailWith(1004); }, {kFaulted}},
        {"not an Apple ID credential", [](auto& a) { a.SucceedWithOtherCredential(); }, {kFaulted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(*apple_);
        Press(app_.appleButton);
        EXPECT_EQ(MessageBodies(), c.windows);
        EXPECT_TRUE(service_->credentials().empty());
        CloseMessages();
    }
}

TEST(AppleNonceTest, RawNoncesAndTheirHashes) {
    // 64 characters: 10 digits, 25 capitals (no W), 26 small letters and 3 signs.
    static constexpr std::string_view kAlphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
    const Tavrisk::AppleAuthenticationData data = AppleSignInManager::GenerateAppleAuthLoginArgs();
    ASSERT_EQ(data.RawNonce.size(), 32u);
    EXPECT_TRUE(std::all_of(data.RawNonce.begin(), data.RawNonce.end(),
                            [](char c) { return kAlphabet.find(c) != std::string_view::npos; }));
    // SHA-256 gives 32 bytes, written as two lower-case hex digits each.
    EXPECT_EQ(data.Nonce.size(), 64u);
    EXPECT_EQ(data.Nonce.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(data.AuthenticationArgs.nonce, data.Nonce);
    EXPECT_EQ(AppleSignInManager::GenerateSHA256NonceFromRawNonce(data.RawNonce), data.Nonce);
    EXPECT_NE(AppleSignInManager::GenerateRandomString(32), data.RawNonce);
    // A known digest: SHA-256 of "abc".
    EXPECT_EQ(AppleSignInManager::GenerateSHA256NonceFromRawNonce("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(AppleSignInManager::GenerateRandomString(1000).size(), 1000u);
    for (int length : {0, -3}) {
        // Zero and negative lengths must both throw. ADD_FAILURE is reached only if nothing was
        // thrown; another type of exception passes the catch and fails the test by itself.
        try {
            AppleSignInManager::GenerateRandomString(length);
            ADD_FAILURE() << length;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Expected nonce to have positive length");
        }
    }
}

}  // namespace
