#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MFAController.h"
#include "engine/core/Log.h"
#include "foundation/LoginEvents.h"
#include "tests/app/ScreenFixture.h"

namespace {

using Tavrisk::LoginEvents;
using Tavrisk::Support::Answer;
using Pages = Tavrisk::LoginController::Pages;

constexpr const char* kSms = "/api/MFA/SMS";

// A sign-in that the service has answered with "a second factor is needed" for ada@example.com.
class MFAControllerTest : public Tavrisk::Testing::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        LoginEvents::OnLoggedIn().AddListener([this] {
            ++loggedIn_;
            loadingAtLoggedIn_ = LoadingWindows();
        });
        server_.On("POST", kSignIn, Answer::Empty(204).WithHeader("phone_mask", "*** 42"));
        server_.On("GET", kSms, Answer::Empty(204));
        TypeCredentials("ada@example.com", "pw");
        SignIn();
        ASSERT_EQ(SubPage(), static_cast<int>(Pages::MFA_REQUEST));
    }

    void ChooseSms() {
        Step();
        ASSERT_TRUE(app_.smsChoice->Click());
        ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
    }
    const std::string& ResendText() const { return app_.mfa->resendText->text(); }

    int loggedIn_ = 0;
    std::size_t loadingAtLoggedIn_ = 99;
};

TEST_F(MFAControllerTest, OnlyCodesOfSixUnitsAreSent) {
    // The refusal waits until the test lets it go, so the attempt is certainly running meanwhile.
    server_.On("POST", kSignIn,
               Answer::Json(400, "{}").WithFault(Tavrisk::Support::Fault::StallBeforeHeaders));
    ASSERT_TRUE(app_.authenticatorChoice->Click());
    Step();
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::MFA_APP));
    for (const char* code : {"12345", "1234567", ""}) {
        app_.authenticatorCodeInput->SetText(code);
        app_.authenticatorSubmit->Click();
        StepFrames(3);
        EXPECT_EQ(RequestsTo(kSignIn).size(), 1u) << code;
    }
    EXPECT_TRUE(MessageBodies().empty());
    // Six units of anything, letters included (é is one unit).
    app_.authenticatorCodeInput->SetText("abcdé1");
    ASSERT_TRUE(app_.authenticatorSubmit->Click());
    ASSERT_TRUE(StepUntilReal([&] { return RequestsTo(kSignIn).size() == 2; }));
    EXPECT_FALSE(app_.authenticatorSubmit->IsInteractable());
    EXPECT_EQ(LoadingTexts(), std::vector<std::string>{"Verifying Code..."});
    // A second tap while it runs is ignored.
    app_.mfa->AuthenticatorLogin();
    server_.ReleaseStalled();
    ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
    const auto sent = RequestsTo(kSignIn);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body,
              R"({"Email":"ada@example.com","Password":"pw","Token":"abcdé1","TokenProvider":1})");
    // Refused: the sign-in screen's window, the code kept, back to the sign-in form.
    EXPECT_EQ(MessageBodies(), std::vector<std::string>{"Invalid Credentials"});
    EXPECT_EQ(app_.authenticatorCodeInput->text(), "abcdé1");
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::LOGIN));
    EXPECT_TRUE(app_.authenticatorSubmit->IsInteractable());
    EXPECT_EQ(loggedIn_, 0);
}

TEST_F(MFAControllerTest, AnAuthenticatorCodeSignsIn) {
    server_.On("POST", kSignIn, Answer::Json(200, kTokens));
    app_.mfa->InitialiseAuthenticatorVerification();
    Step();
    app_.authenticatorCodeInput->SetText("654321");
    ASSERT_TRUE(app_.authenticatorSubmit->Click());
    ASSERT_TRUE(StepUntilReal([&] { return loggedIn_ == 1; }));
    EXPECT_EQ(loadingAtLoggedIn_, 0u);
    EXPECT_TRUE(app_.authenticatorCodeInput->text().empty());
    EXPECT_TRUE(app_.authenticatorCodeInput->IsInteractable());
    EXPECT_NE(RequestsTo(kSignIn).at(1).body.find("\"TokenProvider\":1"), std::string::npos);
}

// The countdown after a code was sent, and the resend it allows at its end.
TEST_F(MFAControllerTest, OneSmsPerMinuteAndTheCountdown) {
    ChooseSms();
    EXPECT_EQ(RequestsTo(kSms).size(), 1u);
    EXPECT_EQ(ResendText(), "Resend Code - 60s");
    EXPECT_FALSE(app_.mfa->resendText->raycastTarget());
    EXPECT_EQ(app_.mfa->resendText->color(), app_.mfa->resendDisabled);

    StepFrames(60);  // one second
    EXPECT_EQ(ResendText(), "Resend Code - 59s");
    // Back and choose SMS again within the minute: nothing sent, the countdown goes on.
    app_.loginPages->FocusPage(static_cast<int>(Pages::MFA_REQUEST));
    ChooseSms();
    EXPECT_EQ(RequestsTo(kSms).size(), 1u);
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::MFA_SMS));
    Step();
    EXPECT_EQ(ResendText(), "Resend Code - 59s");

    // Close to the end it reads 0 for about the last half second, then "Resend Code", tappable.
    StepFrames(58 * 60 + 40);
    EXPECT_EQ(ResendText(), "Resend Code - 0s");
    StepFrames(30);
    EXPECT_EQ(ResendText(), "Resend Code");
    EXPECT_TRUE(app_.mfa->resendText->raycastTarget());
    EXPECT_EQ(app_.mfa->resendText->color(), app_.mfa->resendDefault);
    EXPECT_EQ(app_.mfa->previousEmail(), "");

    ASSERT_TRUE(app_.resendButton->Click());
    ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
    EXPECT_EQ(RequestsTo(kSms).size(), 2u);
    EXPECT_EQ(ResendText(), "Resend Code - 60s");
}

TEST_F(MFAControllerTest, AnotherEmailGetsItsCodeAtOnce) {
    ChooseSms();
    StepFrames(30);
    app_.loginPages->FocusPage(static_cast<int>(Pages::LOGIN));
    Step();
    app_.emailInput->SetText("grace@example.com");
    SignIn();
    ChooseSms();
    const auto sent = RequestsTo(kSms);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].query, "email=grace%40example.com");
    EXPECT_EQ(ResendText(), "Resend Code - 60s") << "a new countdown replaces the running one";
}

TEST_F(MFAControllerTest, AFailedSmsRequestAllowsTheNextChoice) {
    Engine::Log::Quiet quiet;
    server_.On("GET", kSms, Answer::Json(500, "{}"));
    ChooseSms();
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::MFA_REQUEST)) << "the page stays";
    EXPECT_TRUE(MessageBodies().empty());
    EXPECT_FALSE(app_.mfa->previousEmail().has_value());
    server_.On("GET", kSms, Answer::Empty(204));
    ChooseSms();
    EXPECT_EQ(RequestsTo(kSms).size(), 2u);
    EXPECT_EQ(SubPage(), static_cast<int>(Pages::MFA_SMS));
}

}  // namespace
