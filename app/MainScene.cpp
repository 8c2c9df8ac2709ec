/*
 * Builds the app's user interface in code and wires controls, controllers and click handlers
 * together. Build creates the canvas, the main pages and the sign-in sub-pages first, then calls
 * one builder for each group of controls; the builders share the MainScene value, reading handles
 * that earlier steps stored and adding their own. Their order therefore matters: the page handles
 * and loginPages come before the screens, and the sign-in form before the second factor. Handlers
 * capture copies of handles and not the MainScene, because that value is a local of Build. Pages
 * change by named animator triggers whose actions are registered here.
 */
#include "app/MainScene.h"

#include <stdexcept>
#include <string>

#include "app/PopupStyle.h"
#include "app/Widgets.h"
#include "engine/core/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "foundation/TransitionHelper.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;

// Same order as LoginController::Pages and as the loginSubPages indices the builders use: 0 the
// sign-in form, 1 forgot password, 2 the choice, 3 the authenticator code, 4 the SMS code.
constexpr const char* kSubPageNames[5] = {"Sign In", "Forgot Password", "Second Factor", "Authenticator Code",
                                          "SMS Code"};
// Both the height of the account bar and the inset of the library content beneath it, so one
// change keeps the two in step.
constexpr float kAccountBarHeight = 64.0f;

// A main page: placed by its triggers, in at once (the pages keep no motion of their own).
Handle<Engine::Animator> MainPageObject(Engine::Scene& scene, const std::string& name,
                                        Handle<SceneObject> container) {
    Handle<SceneObject> page = Widgets::Fill(scene, name, container);
    Widgets::Paint(page, Widgets::kPage, true);
    Handle<Engine::Animator> animator = page->AddComponent<Engine::Animator>();
    // The actions keep a plain pointer, as the rectangle belongs to the same object as the
    // animator that runs them.
    Engine::RectTransform* rect = &Widgets::RectOf(page);
    // Anchors 0..1 cover the parent; 1..2 span the same size one parent width to the right and one
    // parent height up. The left and right triggers share these two actions, so the direction has
    // no effect on the placement.
    const auto in = [rect] { rect->SetAnchors(Vector2::zero, Vector2::one); };
    const auto out = [rect] { rect->SetAnchors(Vector2::one, Vector2(2.0f, 2.0f)); };
    animator->OnTrigger("InLeft", in);
    animator->OnTrigger("InRight", in);
    animator->OnTrigger("OutLeft", out);
    animator->OnTrigger("OutRight", out);
    // The clip is registered by name and length; the trigger actions above move the page at once
    // and do not wait for it.
    animator->AddClip("TransitionOutRight", Settings::TransitionSettings::DefaultTransitionTime);
    return animator;
}

// A sub-page: faded in and out by its triggers; only the page shown catches the pointer.
Handle<Engine::Animator> SubPageObject(Engine::Scene& scene, const std::string& name,
                                       Handle<SceneObject> parent) {
    Handle<SceneObject> page = Widgets::Fill(scene, name, parent);
    Handle<Engine::CanvasGroup> group = page->AddComponent<Engine::CanvasGroup>();
    Handle<Engine::Animator> animator = page->AddComponent<Engine::Animator>();
    Engine::Animator* raw = animator.Get();
    animator->OnTrigger("In", [raw, group] {
        if (!group) {
            return;
        }
        // Pointer hits are accepted from the start of the fade, so the page can be used before it
        // is fully opaque.
        group->SetBlocksRaycasts(true);
        raw->transform().SetAsLastSibling();
        // Starting from the present alpha lets a page that is half faded, say at 0.4, go on from
        // there to 1 without a jump.
        raw->StartRoutine(Tools::TransitionHelper::TransitionCanvasGroupAlpha(group, group->alpha(), 1.0f));
    });
    animator->OnTrigger("Out", [raw, group] {
        if (!group) {
            return;
        }
        // Hits stop before the fade begins, so a click during the fade goes to the page coming in
        // and not to this one.
        group->SetBlocksRaycasts(false);
        raw->StartRoutine(Tools::TransitionHelper::TransitionCanvasGroupAlpha(group, group->alpha(), 0.0f));
    });
    return animator;
}

// Runs `action` with the component behind `target` while it lives.
template <class T, class F>
void OnClick(const Handle<IconButton>& button, Handle<T> target, F action) {
    // The handle is looked up at each click, so a click after the component was destroyed does
    // nothing.
    button->onClick().AddListener([target, action] {
        if (T* t = target.Get()) {
            action(*t);
        }
    });
}

// The enum value is used directly as the page index, so the order of SubPageController::pages must
// follow LoginController::Pages. With an empty handle the call does nothing.
void FocusSubPage(const Handle<SubPageController>& pages, LoginController::Pages page) {
    if (SubPageController* controller = pages.Get()) {
        controller->FocusPage(static_cast<std::int32_t>(page));
    }
}

// The handler copies `pages` when the link is made, so s.loginPages must be set before this call;
// an empty handle would leave a link that does nothing.
Handle<IconButton> BackLink(Engine::Scene& scene, Handle<SceneObject> column, const std::string& label,
                            Handle<SubPageController> pages, LoginController::Pages to) {
    Handle<IconButton> link = Widgets::Link(scene, "Back", column, label, 28.0f);
    link->onClick().AddListener([pages, to] { FocusSubPage(pages, to); });
    return link;
}

// An empty note adds no line at all; the second-factor choice relies on this to put its own
// masked-number line there.
void Heading(Engine::Scene& scene, Handle<SceneObject> column, const std::string& title,
             const std::string& note) {
    Widgets::TextLine(scene, "Title", column, title, 28, 44.0f);
    if (!note.empty()) {
        Widgets::TextLine(scene, "Note", column, note, 16, 44.0f, Widgets::kMuted);
    }
}

// ---- Sign-in form ----
void BuildSignInForm(Engine::Scene& scene, MainScene& s) {
    Handle<SceneObject> page = s.loginSubPages[0];
    Handle<SceneObject> column = Widgets::Column(scene, "Form", page);
    Heading(scene, column, "Tavrisk", "Sign in to see your scans");
    s.emailInput = Widgets::TextField(scene, "Email", column, "Email", 48.0f,
                                      Engine::InputField::ContentType::EmailAddress);
    s.passwordInput = Widgets::TextField(scene, "Password", column, "Password", 48.0f);
    Handle<SceneObject> options = Widgets::Row(scene, "Options", column, 32.0f);
    s.rememberMe = Widgets::CheckBox(scene, "Remember Me", options, "Remember me", 32.0f);
    s.showPassword = Widgets::CheckBox(scene, "Show Password", options, "Show password", 32.0f);
    s.loginButton = Widgets::Button(scene, "Sign In Button", column, "Sign in", 48.0f);
    s.forgotPasswordLink = Widgets::Link(scene, "Forgot Password", column, "Forgot password?", 28.0f);
    Widgets::TextLine(scene, "Or", column, "or continue with", 16, 24.0f, Widgets::kMuted);
    Handle<SceneObject> providers = Widgets::Row(scene, "Single Sign-On", column, 44.0f, 10.0f);
    s.googleButton =
        Widgets::Button(scene, "Google", providers, "Google", 44.0f, Widgets::kSecondary, Widgets::kInk);
    s.microsoftButton = Widgets::Button(scene, "Microsoft", providers, "Microsoft", 44.0f,
                                        Widgets::kSecondary, Widgets::kInk);
    s.appleButton =
        Widgets::Button(scene, "Apple", providers, "Apple", 44.0f, Widgets::kSecondary, Widgets::kInk);
    s.signUpLink = Widgets::Link(scene, "Sign Up", column, "No account yet? Sign up", 28.0f);

    s.login = page->AddComponent<LoginController>();
    s.login->emailInput = s.emailInput;
    s.login->passwordInput = s.passwordInput;
    s.login->rememberMe = s.rememberMe;
    s.login->loginButton = s.loginButton;
    s.login->passwordTextDisplay = s.passwordInput->textComponent();
    s.login->defaultFont = Engine::Font::Default();
    // The masked password is drawn at a small size (6): its mark is the bullet at three times that.
    s.login->hiddenFont = Engine::Font::Masking(Engine::Font::Default(), "\u2022", 3.0f);
    // Created after s.login because it takes a copy of that handle. Its appleAuthManager stays
    // unset until Build assigns it, once the manager exists.
    s.singleSignIn = page->AddComponent<SingleSignInController>();
    s.singleSignIn->loginController = s.login;
    s.registerAccount = s.signUpLink->sceneObject().AddComponent<RegisterAccount>();

    // The input handlers below copy this handle and test it before each use, so a change event
    // after the controller is gone is ignored.
    Handle<LoginController> login = s.login;
    s.emailInput->onValueChanged().AddListener([login](const std::string&) {
        if (login) {
            login->CheckValidEmail();
        }
    });
    s.passwordInput->onValueChanged().AddListener([login](const std::string&) {
        if (login) {
            login->CheckValidPassword();
        }
    });
    // The argument is the opposite of the box: ticking it gives shown = true and passes false,
    // clearing it passes true.
    s.showPassword->onValueChanged().AddListener([login](bool shown) {
        if (login) {
            login->TogglePasswordVisible(!shown);
        }
    });
    OnClick(s.loginButton, login, [](LoginController& c) { c.Login(); });
    Handle<SubPageController> pages = s.loginPages;
    s.forgotPasswordLink->onClick().AddListener(
        [pages] { FocusSubPage(pages, LoginController::Pages::FORGOT_PASSWORD); });
    OnClick(s.googleButton, s.singleSignIn, [](SingleSignInController& c) { c.GoogleSignIn(); });
    OnClick(s.microsoftButton, s.singleSignIn, [](SingleSignInController& c) { c.MicrosoftSignIn(); });
    OnClick(s.appleButton, s.singleSignIn, [](SingleSignInController& c) { c.AppleSignIn(); });
    s.signUpLink->onClick().AddListener([] { RegisterAccount::Register(); });
}

// ---- Forgot password ----
void BuildForgotPassword(Engine::Scene& scene, MainScene& s) {
    Handle<SceneObject> page = s.loginSubPages[1];
    Handle<SceneObject> column = Widgets::Column(scene, "Form", page);
    Heading(scene, column, "Reset password", "We will e-mail you a link to choose a new password.");
    // A field of its own: this wiring copies nothing over from the e-mail typed in the sign-in
    // form.
    s.resetEmailInput = Widgets::TextField(scene, "Email", column, "Email", 48.0f,
                                           Engine::InputField::ContentType::EmailAddress);
    s.resetButton = Widgets::Button(scene, "Send Button", column, "Send reset link", 48.0f);
    s.resetBackLink = BackLink(scene, column, "Back to sign in", s.loginPages, LoginController::Pages::LOGIN);

    s.forgotPassword = page->AddComponent<ForgotPassword>();
    s.forgotPassword->emailInput = s.resetEmailInput;
    Handle<ForgotPassword> forgot = s.forgotPassword;
    s.resetEmailInput->onValueChanged().AddListener([forgot](const std::string&) {
        if (forgot) {
            forgot->CheckValidEmail();
        }
    });
    OnClick(s.resetButton, forgot, [](ForgotPassword& c) { c.ResetPassword(); });
}

// ---- Second factor ----
void BuildSecondFactor(Engine::Scene& scene, MainScene& s) {
    Handle<SceneObject> choice = Widgets::Column(scene, "Form", s.loginSubPages[2]);
    Heading(scene, choice, "Two-step verification", "");
    // Starts empty; MFAController::InitialiseMfaRequest writes the prompt with the masked number
    // into it.
    s.maskedNumberDisplay = Widgets::TextLine(scene, "Masked Number", choice, "", 16, 44.0f, Widgets::kMuted);
    s.smsChoice = Widgets::Button(scene, "SMS", choice, "Send a code by SMS", 48.0f);
    s.authenticatorChoice = Widgets::Button(scene, "Authenticator", choice, "Use an authenticator app", 48.0f,
                                            Widgets::kSecondary, Widgets::kInk);
    BackLink(scene, choice, "Back to sign in", s.loginPages, LoginController::Pages::LOGIN);

    Handle<SceneObject> app = Widgets::Column(scene, "Form", s.loginSubPages[3]);
    Heading(scene, app, "Authenticator code", "Enter the 6-character code from your authenticator app.");
    s.authenticatorCodeInput = Widgets::TextField(scene, "Code", app, "Code", 48.0f);
    s.authenticatorSubmit = Widgets::Button(scene, "Verify", app, "Verify", 48.0f);
    BackLink(scene, app, "Back", s.loginPages, LoginController::Pages::MFA_REQUEST);

    Handle<SceneObject> sms = Widgets::Column(scene, "Form", s.loginSubPages[4]);
    Heading(scene, sms, "SMS code", "Enter the 6-character code we sent you by SMS.");
    s.smsCodeInput = Widgets::TextField(scene, "Code", sms, "Code", 48.0f);
    s.smsSubmit = Widgets::Button(scene, "Verify", sms, "Verify", 48.0f);
    s.resendButton = Widgets::Link(scene, "Resend", sms, MFAController::ResendMessage, 28.0f);
    BackLink(scene, sms, "Back", s.loginPages, LoginController::Pages::MFA_REQUEST);

    // One controller serves all three second-factor sub-pages: it sits on the choice page (index
    // 2) and reaches the controls of pages 3 and 4 through handles. s.login must be set by now, or
    // loginController would be copied empty.
    s.mfa = s.loginSubPages[2]->AddComponent<MFAController>();
    s.mfa->loginController = s.login;
    s.mfa->maskedNumberDisplay = s.maskedNumberDisplay;
    s.mfa->codeSMSInput = s.smsCodeInput;
    s.mfa->codeSMSSubmit = s.smsSubmit;
    // Taken before buttonText is emptied below. In the other order the controller would receive an
    // empty handle and have no text to update.
    s.mfa->resendText = s.resendButton->buttonText;
    s.mfa->codeAuthenticatorInput = s.authenticatorCodeInput;
    s.mfa->codeAuthenticatorSubmit = s.authenticatorSubmit;
    s.mfa->resendDefault = Widgets::kPrimary;
    s.mfa->resendDisabled = Widgets::kMuted;
    // The resend link keeps the colour the countdown gives it.
    s.resendButton->buttonText = {};

    // The task this returns is not awaited, so the handler does not wait for the service's answer.
    // The same holds for the two code submissions and the resend link.
    OnClick(s.smsChoice, s.mfa, [](MFAController& c) { c.InitialiseSMSVerification(); });
    OnClick(s.authenticatorChoice, s.mfa, [](MFAController& c) { c.InitialiseAuthenticatorVerification(); });
    OnClick(s.authenticatorSubmit, s.mfa, [](MFAController& c) { c.AuthenticatorLogin(); });
    OnClick(s.smsSubmit, s.mfa, [](MFAController& c) { c.SMSLogin(); });
    // Same call as the SMS choice, so a press while a code is pending for this e-mail asks for no
    // second one and shows the SMS page again.
    OnClick(s.resendButton, s.mfa, [](MFAController& c) { c.InitialiseSMSVerification(); });
}

// ---- Account bar: the profile display and the logout button ----
void BuildAccountBar(Engine::Scene& scene, MainScene& s) {
    Handle<SceneObject> avatar =
        Widgets::Anchored(scene, "Avatar", s.accountBar, Vector2(0.0f, 0.5f), Vector2(0.0f, 0.5f),
                          Vector2(0.0f, 0.5f), Vector2(44.0f, 44.0f), Vector2(16.0f, 0.0f));
    s.avatar = Widgets::Paint(avatar, Engine::Color::white);
    Handle<SceneObject> name = Widgets::Fill(scene, "Username", s.accountBar);
    // Leaves room for the neighbours: the avatar covers x 16 to 60, so 72 leaves a gap of 12; the
    // logout slot starts 16 + 120 = 136 from the right edge, so 150 leaves 14.
    Widgets::RectOf(name).SetOffsetMin(Vector2(72.0f, 0.0f));
    Widgets::RectOf(name).SetOffsetMax(Vector2(-150.0f, 0.0f));
    s.username = Widgets::Label(name, "", 20, Engine::Color::white);
    s.profile = s.accountBar->AddComponent<UserProfileInfoContainer>();
    s.profile->username = s.username;
    s.profile->thumbnail = s.avatar;

    Handle<SceneObject> slot =
        Widgets::Anchored(scene, "Logout Slot", s.accountBar, Vector2(1.0f, 0.5f), Vector2(1.0f, 0.5f),
                          Vector2(1.0f, 0.5f), Vector2(120.0f, 40.0f), Vector2(-16.0f, 0.0f));
    s.logoutButton =
        Widgets::Button(scene, "Logout", slot, "Log out", 40.0f, Widgets::kSecondary, Widgets::kInk);
    // Stretches the button's anchors over its 120 by 40 slot, in place of those Widgets::Button
    // gave it.
    Widgets::RectOf(s.logoutButton->sceneObject().GetHandle()).SetAnchors(Vector2::zero, Vector2::one);
    s.logout = s.logoutButton->sceneObject().AddComponent<LogoutController>();
    OnClick(s.logoutButton, s.logout, [](LogoutController& c) { c.Logout(); });
}

}  // namespace

// The part builders run during this call and get a reference to the local MainScene, so they must
// copy the handles they need and not keep the reference.
MainScene MainScene::Build(Engine::Scene& scene, const MainSceneParts& parts) {
    // Tested before anything is created, so a refused call leaves the scene unchanged.
    if (MainPageController::Instance()) {
        throw std::logic_error("MainScene: a main-page controller exists already");
    }
    MainScene s;
    // Creation steps wait until everything is wired, also in a scene that has begun.
    Engine::Scene::BuildScope building(scene);
    s.root = scene.CreateObject<Engine::RectTransform>("Main Canvas");
    s.canvas = s.root->AddComponent<Engine::Canvas>();
    s.pageContainer = Widgets::Fill(scene, "Pages", s.root);

    // ---- Main pages ----
    Handle<Engine::Animator> login = MainPageObject(scene, "Sign In Page", s.pageContainer);
    Handle<Engine::Animator> library = MainPageObject(scene, "Scan Library Page", s.pageContainer);
    Handle<Engine::Animator> viewer = MainPageObject(scene, "Scan View Page", s.pageContainer);
    s.loginPage = login->sceneObject().GetHandle();
    s.libraryPage = library->sceneObject().GetHandle();
    s.viewerPage = viewer->sceneObject().GetHandle();

    // Anchored along the whole top edge: a width of 0 adds nothing to the parent's width, and the
    // 64 units hang down from the edge.
    s.accountBar = Widgets::Anchored(scene, "Account Bar", s.libraryPage, Vector2(0.0f, 1.0f), Vector2::one,
                                     Vector2(0.5f, 1.0f), Vector2(0.0f, kAccountBarHeight));
    Widgets::Paint(s.accountBar, Widgets::kBar);
    s.libraryContent = Widgets::Fill(scene, "Library Content", s.libraryPage);
    // Pulls the top edge down by 64, to where the bar ends, so the two do not overlap.
    Widgets::RectOf(s.libraryContent).SetOffsetMax(Vector2(0.0f, -kAccountBarHeight));

    // ---- Sign-in sub-pages ----
    std::vector<Handle<Engine::Animator>> subPages;
    // subPages and s.loginSubPages are filled in the same step, so index i means the same page to
    // the navigation and to the builders.
    for (std::size_t i = 0; i < s.loginSubPages.size(); ++i) {
        subPages.push_back(SubPageObject(scene, kSubPageNames[i], s.loginPage));
        s.loginSubPages[i] = subPages.back()->sceneObject().GetHandle();
    }
    // Lies outside the page container and carries the main-page controller, the Apple sign-in
    // manager and the scan-view controller.
    Handle<SceneObject> navigation = scene.CreateObject<Engine::Transform>("Navigation", s.root);
    s.loginPages = s.loginPage->AddComponent<SubPageController>();
    s.loginPages->pages = subPages;
    s.mainPages = navigation->AddComponent<MainPageController>();
    // Must follow MainPage (LOGIN 0, SCAN_LIBRARY 1, SCAN_VIEW 2), because the enum value is cast
    // to an index into this list.
    s.mainPages->pages = {login, library, viewer};
    // MainPageController::OnCreate reads this list. If that step ran as early as AddComponent, it
    // would find the list empty and register no sub-page controller.
    s.mainPages->subPageReferences = {{MainPageController::MainPage::LOGIN, s.loginPages}};

    // ---- Screens ----
    BuildSignInForm(scene, s);
    BuildForgotPassword(scene, s);
    BuildSecondFactor(scene, s);
    BuildAccountBar(scene, s);
    s.appleSignIn = navigation->AddComponent<AppleSignInManager>();
    s.singleSignIn->appleAuthManager = s.appleSignIn;

    // ---- Scan-view mask ----
    if (parts.viewer) {
        parts.viewer(scene, s);
    }
    Handle<SceneObject> mask = Widgets::Fill(scene, "Scan View Mask", s.viewerPage);
    Widgets::Paint(mask, Widgets::kPage);
    Handle<Engine::CanvasGroup> maskGroup = mask->AddComponent<Engine::CanvasGroup>();
    // Starts transparent and lets pointer hits through, so the viewer beneath can be seen and used
    // from the beginning.
    maskGroup->SetAlpha(0.0f);
    maskGroup->SetBlocksRaycasts(false);
    s.scanView = navigation->AddComponent<ScanViewController>();
    s.scanView->background = maskGroup;
    // The same animator that mainPages drives as index 2, with the TransitionOutRight clip added
    // in MainPageObject.
    s.scanView->scanViewAnimator = viewer;

    if (parts.library) {
        parts.library(scene, s);
    }

    // ---- Pop-ups, above everything ----
    s.popups = PopupStyle::AddPopupMessage(s.root);
    return s;
}

}  // namespace Tavrisk
