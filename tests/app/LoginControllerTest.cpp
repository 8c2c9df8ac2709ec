#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LoginController.h"
#include "engine/platform/Preferences.h"
#include "foundation/LoginEvents.h"
#include "service/core/Encryption.h"
#include "service/core/UserAccount.h"
#include "tests/app/ScreenFixture.h"

namespace {

using Tavrisk::LoginController;
using Tavrisk::LoginEvents;
using Tavrisk::UserAccount;
using Tavrisk::Support::Answer;
using Pages = LoginController::Pages;

constexpr const char* kInvalid = "Invalid Credentials";

class LoginControllerTest : public Tavrisk::Testing::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The screen is sampled inside the listener because the order is the point: after SignIn()
        // has returned, the loading window is gone whether it closed before or after the event.
        LoginEvents::OnLoggedIn().AddListener([this] {
            ++loggedIn_;
            loadingAtLoggedIn_ = LoadingWindows();
            inputsAtLoggedIn_ = app_.emailInput->IsInteractable() && app_.loginButton->IsInteractable();
        });
        LoginEvents::OnMfaRequested().AddListener(
            [this](const std::string& mask) { masks_.push_back(mask); });
    }

    int loggedIn_ = 0;
    // Starts at a value no test expects, so a listener that was not called fails the comparison
    // with 0 instead of passing by default.
    std::size_t loadingAtLoggedIn_ = 99;
    bool inputsAtLoggedIn_ = false;
    // One entry per event, so comparing with a one-element list also proves that the event came
    // exactly once, even when the mask is empty.
    std::vector<std::string> masks_;
};

// The road of a password sign-in with a second factor by SMS, as a user takes it.
TEST_F(LoginControllerTest, RoadThroughTheSecondFactorBySms) {
    // Both sign-ins go to the same path, so the answer is chosen by the body: without the code it
    // is a 204 with the masked number, with the code a1b2c3 it is the tokens.
    server_.On("POST", kSignIn, [](const Tavrisk::Support::Request& request) {
        if (request.body.find("\"Token\":\"a1b2c3\"") != std::string::npos) {
            return Answer::Json(200, kTokens);
        }
        return Answer::Empty(204).WithHeader("phone_mask", "+44 **** ***789");
    });
    server_.On("GET", "/api/MFA/SMS", Answer::Empty(204));

    TypeCredentials("ada@example.com", "secret pw");
    SignIn();
    EXPECT_EQ(masks_, std::vector<std::string>{"+44 **** ***789"});
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::MFA_REQUEST));
    EXPECT_EQ(app_.maskedNumberDisplay->text(), "Please enter the code sent to +44 **** ***789");
    EXPECT_EQ(app_.login->email(), "ada@example.com");
    EXPECT_TRUE(MessageBodies().empty());
    const auto probeThenSignIn = server_.Requests();
    // Stops here if there are fewer than two, since the next lines index the list; further
    // requests are allowed because the order of the first two is what counts.
    ASSERT_GE(probeThenSignIn.size(), 2u);
    EXPECT_EQ(probeThenSignIn[0].path, kProbe);
    EXPECT_EQ(probeThenSignIn[1].path, kSignIn);

    ASSERT_TRUE(app_.smsChoice->Click());
    ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
    Step();
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::MFA_SMS));
    ASSERT_EQ(RequestsTo("/api/MFA/SMS").size(), 1u);
    // The @ of the address is percent-encoded as %40 in the query, while the JSON body of the
    // sign-in carries it as it is.
    EXPECT_EQ(RequestsTo("/api/MFA/SMS").at(0).query, "email=ada%40example.com");
    EXPECT_EQ(app_.mfa->resendText->text(), "Resend Code - 60s");

    app_.smsCodeInput->Type("a1b2c3");
    ASSERT_TRUE(app_.smsSubmit->Click());
    ASSERT_TRUE(StepUntilReal([&] { return loggedIn_ > 0; }));
    const auto signIns = RequestsTo(kSignIn);
    ASSERT_EQ(signIns.size(), 2u);
    // The whole body is compared, so an added, missing or moved key fails. The password goes out
    // again with the code, and TokenProvider is 2 here against 0 for a sign-in without a code.
    EXPECT_EQ(signIns[1].body,
              R"({"Email":"ada@example.com","Password":"secret pw","Token":"a1b2c3","TokenProvider":2})");
    const auto user = RequestsTo("/api/Me");
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].Header("Authorization"), "Bearer at-1");
    EXPECT_EQ(UserAccount::AccessToken(), "at-1");
    EXPECT_EQ(UserAccount::RefreshToken(), "rt-1");
    ASSERT_TRUE(UserAccount::UserAccountData());
    EXPECT_EQ(UserAccount::UserAccountData()->FirstName, "Ada");
    // The wait above ends at the first event; the exact count catches a second one.
    EXPECT_EQ(loggedIn_, 1);
    EXPECT_EQ(loadingAtLoggedIn_, 0u) << "the loading window closes before OnLoggedIn";
    EXPECT_TRUE(app_.smsCodeInput->text().empty());
    // The result is left unchecked because the comparison below then reports the text that was
    // really there.
    StepUntilReal([&] { return app_.username->text() == "Ada L"; });
    EXPECT_EQ(app_.username->text(), "Ada L");
}

TEST_F(LoginControllerTest, PasswordSignInStoresTheSessionAndAnnouncesAfterTheWindowCloses) {
    server_.On("POST", kSignIn, Answer::Json(200, kTokens));
    TypeCredentials("ada@example.com", "pw");
    SignIn();
    EXPECT_EQ(loggedIn_, 1);
    EXPECT_EQ(loadingAtLoggedIn_, 0u);
    EXPECT_TRUE(inputsAtLoggedIn_);
    // The profile display asks for the avatar once the record is stored.
    ASSERT_TRUE(StepUntilReal([&] { return !RequestsTo("/api/Me/Avatar").empty(); }));
    // The full list pins the order and rules out extra requests: sign-in, profile, avatar. The
    // probe that goes ahead of the sign-in is not among the expected paths.
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{"POST /api/Me/AccessToken", "GET /api/Me", "GET /api/Me/Avatar"}));
    // Without a code the Token key is absent altogether, not sent empty.
    EXPECT_EQ(RequestsTo(kSignIn).at(0).body,
              R"({"Email":"ada@example.com","Password":"pw","TokenProvider":0})");
    // The expiry is the local time now plus the lifetime, less a minute.
    EXPECT_EQ(UserAccount::ExpiryDate(), UserAccount::ExpiryAfter(3600));
}

// The local checks run in order on the flags the inputs last wrote; none sends anything.
TEST_F(LoginControllerTest, LocalChecksInOrder) {
    // The last row shows that the flags decide and not the texts: both fields hold good values,
    // yet the answer is the missing e-mail message because no check has run on them.
    struct Case {
        const char* name;
        const char* email;
        const char* password;
        bool typed;  // through the fields (their checks run), or set without the checks
        const char* message;
    } cases[] = {
        {"both empty", "", "", true, "You have not enter an email. Please fill in this field"},
        {"valid e-mail, no password", "ada@example.com", "", true,
         "You have not enter a password. Please fill in this field"},
        {"blank password", "ada@example.com", "   ", true,
         "You have not enter a password. Please fill in this field"},
        {"invalid e-mail", "ada-at-example", "pw", true, kInvalid},
        {"checks never ran", "ada@example.com", "pw", false,
         "You have not enter an email. Please fill in this field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags outlive a sign-in, so each case needs a fresh screen; the last one in
        // particular depends on flags that nothing has written yet.
        Restart();
        if (c.typed) {
            app_.emailInput->SetText(c.email);
            app_.passwordInput->SetText(c.password);
        } else {
            app_.emailInput->SetTextWithoutNotify(c.email);
            app_.passwordInput->SetTextWithoutNotify(c.password);
        }
        SignIn();
        // Exactly one message is expected, so the first failing check ends the attempt: with both
        // fields empty the e-mail is named and the password is not.
        EXPECT_EQ(MessageBodies(), std::vector<std::string>{c.message});
        EXPECT_TRUE(RequestsTo(kSignIn).empty());
        EXPECT_TRUE(app_.loginButton->IsInteractable());
    }
}

TEST_F(LoginControllerTest, RefusedSignInShowsTheAttemptsLeft) {
    struct Case {
        // No value means that the header is left out, which is a different case from a header with
        // unusable text.
        std::optional<std::string> attempts;
        const char* message;
    } cases[] = {
        {"3", "Invalid Credentials\n1 login attempt remaining."},
        {"4", "Invalid Credentials\nYou have made too many login attempts. Please try again later."},
        {"5", kInvalid},
        {"three", kInvalid},
        {"3x", kInvalid},
        {std::nullopt, kInvalid},
    };
    // Typed once for all cases, as a refusal keeps the fields and the flags. Exactly 3 and 4 add a
    // second line; 5, words and a number with a tail such as 3x fall back to the plain message.
    TypeCredentials("ada@example.com", "wrong");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempts.value_or("(none)"));
        Answer refused = Answer::Json(400, R"({"title":"no"})");
        if (c.attempts) {
            refused.WithHeader("access_attempts", *c.attempts);
        }
        server_.On("POST", kSignIn, refused);
        SignIn();
        EXPECT_EQ(MessageBodies(), std::vector<std::string>{c.message});
        // An open window would still be listed in the next case and break its one-message
        // comparison.
        CloseMessages();
    }
    EXPECT_EQ(loggedIn_, 0);
    EXPECT_FALSE(UserAccount::AccessToken());
}

TEST_F(LoginControllerTest, OtherOutcomesShowWhatTheyShould) {
    TypeCredentials("ada@example.com", "pw");
    // A 204 without a masked number hands over with the empty text.
    server_.On("POST", kSignIn, Answer::Empty(204));
    SignIn();
    EXPECT_EQ(masks_, std::vector<std::string>{""});
    // An empty mask is replaced by a row of asterisks on the display, although the event itself
    // carries the empty text.
    EXPECT_EQ(app_.maskedNumberDisplay->text(), "Please enter the code sent to **** *** ***");
    EXPECT_TRUE(MessageBodies().empty());
    // The 204 has led away from the form, so it is put back by hand before the next outcome.
    app_.loginPages->FocusWithoutTransition(static_cast<int>(Pages::LOGIN));

    // An answer without an access token.
    server_.On("POST", kSignIn, Answer::Json(200, R"({"access_token":"  ","expires_in":10})"));
    // The token is two spaces: a blank token counts as none, even with status 200 and a lifetime
    // beside it.
    SignIn();
    EXPECT_EQ(MessageBodies(), std::vector<std::string>{"No Server Response. Try again later."});
    CloseMessages();

    // A server error shows nothing; offline shows the call wrapper's window only.
    server_.On("POST", kSignIn, Answer::Json(500, "{}"));
    SignIn();
    EXPECT_TRUE(MessageBodies().empty());
    // The failed probe alone makes the app report that it is offline; the sign-in path still has
    // its 500 answer, which shows no window.
    server_.On("GET", kProbe, Answer::Empty(503));
    SignIn();
    EXPECT_EQ(MessageBodies(),
              std::vector<std::string>{
                  "You appear to be offline, please check your device's internet connection."});
    EXPECT_EQ(loggedIn_, 0);
    EXPECT_TRUE(app_.emailInput->IsInteractable());
}

// Remember-me across a restart of the scene on the same data folder.
TEST_F(LoginControllerTest, RememberMeOnAndOffAcrossARestart) {
    using Engine::Preferences;
    server_.On("POST", kSignIn, Answer::Json(200, kTokens));
    TypeCredentials("ada@example.com", "s3cret");
    app_.rememberMe->SetIsOn(true);
    SignIn();
    ASSERT_EQ(loggedIn_, 1);
    EXPECT_EQ(Preferences::GetInt("RememberMe"), 1);
    EXPECT_EQ(Tavrisk::Encryption::Decrypt(Preferences::GetString("Email")), "ada@example.com");
    EXPECT_EQ(Tavrisk::Encryption::Decrypt(Preferences::GetString("Password")), "s3cret");
    // Checks the raw stored text too, since the decrypting comparison alone does not show that the
    // value on disk differs from the password.
    EXPECT_NE(Preferences::GetString("Password"), "s3cret");

    // A new start on the same folder: the fields and the switch come back, and the flags with them, so the
    // button goes straight to the request. Nothing signs in by itself.
    Restart();
    EXPECT_EQ(app_.emailInput->text(), "ada@example.com");
    EXPECT_EQ(app_.passwordInput->text(), "s3cret");
    EXPECT_TRUE(app_.rememberMe->isOn());
    // The sign-in from before the restart is not counted, so the list of requests starts anew with
    // the scene.
    EXPECT_TRUE(RequestsTo(kSignIn).empty());
    EXPECT_FALSE(UserAccount::AccessToken());
    // Writes the same text without running the field's check, so the next sign-in passes on the
    // flags that the restored fields brought with them.
    app_.emailInput->SetTextWithoutNotify("ada@example.com");
    app_.rememberMe->SetIsOn(false);
    SignIn();
    EXPECT_EQ(RequestsTo(kSignIn).size(), 1u);

    // Switched off: both fields emptied and the three keys gone.
    EXPECT_TRUE(app_.emailInput->text().empty());
    EXPECT_TRUE(app_.passwordInput->text().empty());
    // Asks for the key itself, because an emptied value left behind would be easy to mistake for a
    // removed one.
    for (const char* key : {"RememberMe", "Email", "Password"}) {
        EXPECT_FALSE(Preferences::HasKey(key)) << key;
    }
}

TEST_F(LoginControllerTest, PasswordVisibilitySwitchesFontSizeAndMask) {
    app_.passwordInput->Type("abc");
    EXPECT_EQ(app_.passwordInput->textComponent()->fontSize(), 6);
    EXPECT_EQ(app_.passwordInput->displayText(), "***");
    ASSERT_TRUE(app_.showPassword->Click());
    EXPECT_EQ(app_.passwordInput->textComponent()->fontSize(), 16);
    EXPECT_EQ(app_.passwordInput->textComponent()->font(), app_.login->defaultFont);
    EXPECT_EQ(app_.passwordInput->displayText(), "abc");
    // With the text showing, the call with true brings back the hidden font and size 6, the state
    // the field had at the start.
    app_.login->TogglePasswordVisible(true);
    EXPECT_EQ(app_.passwordInput->textComponent()->font(), app_.login->hiddenFont);
    EXPECT_EQ(app_.passwordInput->textComponent()->fontSize(), 6);
}

}  // namespace
