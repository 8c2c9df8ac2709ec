// MainScene: the app's scene in code: the wiring of pages, controls, components and handlers that a scene
// file would hold.
//
// Build makes, under one overlay canvas:
//   - the page container with the three main pages (sign-in, scan library, scan view), each with its
//     animator, switched by the MainPageController, whose triggers move the pages in and out;
//   - on the sign-in page, the five sub-pages (sign-in form, forgot password, second-factor choice,
//     authenticator code, SMS code), each with a control group and an animator, switched by the sign-in
//     SubPageController (registered under MainPage::LOGIN), whose triggers fade them in and out;
//   - the scan-view mask (ScanViewController) over the scan-view page;
//   - the pop-up component, above everything.
// The scan library and the viewer fill their pages through MainSceneParts: each builder gets the scene and
// the built MainScene, and puts its objects under `libraryContent` or `viewerPage`. The layout uses anchors
// and layout groups only, so it serves a phone held upright and a desktop window alike (the screen size and
// the canvas's scale factor decide).
//
// Nothing runs until the scene begins. Main thread only.
#pragma once

#include <array>
#include <functional>

#include "app/AppleSignInManager.h"
#include "app/ForgotPassword.h"
#include "app/LoginController.h"
#include "app/LogoutController.h"
#include "app/MFAController.h"
#include "app/MainPageController.h"
#include "app/RegisterAccount.h"
#include "app/ScanViewController.h"
#include "app/SingleSignInController.h"
#include "app/SubPageController.h"
#include "app/UserProfileInfoContainer.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/CustomInputField.h"
#include "foundation/IconButton.h"
#include "foundation/PopupMessage.h"

namespace Tavrisk {

struct MainScene;

// The pages that other parts of the app fill.
struct MainSceneParts {
    // Fills `libraryContent` (the scan library's page below the account bar).
    std::function<void(Engine::Scene&, MainScene&)> library;
    // Fills `viewerPage` (below the scan-view mask).
    std::function<void(Engine::Scene&, MainScene&)> viewer;
};

struct MainScene {
    // ---- The canvas and its pages ----
    Engine::Handle<Engine::SceneObject> root;
    Engine::Handle<Engine::Canvas> canvas;
    Engine::Handle<Engine::SceneObject> pageContainer;
    Engine::Handle<Engine::SceneObject> loginPage;
    Engine::Handle<Engine::SceneObject> libraryPage;
    // The library page's area below its account bar, for the scan library.
    Engine::Handle<Engine::SceneObject> libraryContent;
    // The library page's account bar (the profile display and the logout button).
    Engine::Handle<Engine::SceneObject> accountBar;
    Engine::Handle<Engine::SceneObject> viewerPage;
    // The sign-in page's sub-pages, by LoginController::Pages.
    std::array<Engine::Handle<Engine::SceneObject>, 5> loginSubPages;

    // ---- Navigation ----
    Engine::Handle<MainPageController> mainPages;
    Engine::Handle<SubPageController> loginPages;
    Engine::Handle<ScanViewController> scanView;

    // ---- Screens ----
    Engine::Handle<LoginController> login;
    Engine::Handle<ForgotPassword> forgotPassword;
    Engine::Handle<MFAController> mfa;
    Engine::Handle<SingleSignInController> singleSignIn;
    Engine::Handle<AppleSignInManager> appleSignIn;
    Engine::Handle<LogoutController> logout;
    Engine::Handle<RegisterAccount> registerAccount;
    Engine::Handle<UserProfileInfoContainer> profile;

    // ---- The controls the screens use ----
    // Sign-in form.
    Engine::Handle<CustomInputField> emailInput;
    Engine::Handle<CustomInputField> passwordInput;
    Engine::Handle<Engine::Toggle> rememberMe;
    Engine::Handle<Engine::Toggle> showPassword;
    Engine::Handle<IconButton> forgotPasswordLink;
    Engine::Handle<IconButton> loginButton;
    Engine::Handle<IconButton> googleButton;
    Engine::Handle<IconButton> microsoftButton;
    Engine::Handle<IconButton> appleButton;
    Engine::Handle<IconButton> signUpLink;
    // Forgot password.
    Engine::Handle<CustomInputField> resetEmailInput;
    Engine::Handle<IconButton> resetButton;
    Engine::Handle<IconButton> resetBackLink;
    // Second factor.
    Engine::Handle<Engine::Text> maskedNumberDisplay;
    Engine::Handle<IconButton> smsChoice;
    Engine::Handle<IconButton> authenticatorChoice;
    Engine::Handle<CustomInputField> authenticatorCodeInput;
    Engine::Handle<IconButton> authenticatorSubmit;
    Engine::Handle<CustomInputField> smsCodeInput;
    Engine::Handle<IconButton> smsSubmit;
    Engine::Handle<IconButton> resendButton;
    // Account bar.
    Engine::Handle<IconButton> logoutButton;
    Engine::Handle<Engine::Text> username;
    Engine::Handle<Engine::Image> avatar;

    // ---- Pop-ups ----
    Engine::Handle<PopupMessage> popups;

    // Builds the scene's user interface as a root of `scene` (not begun). Throws when a main-page controller
    // is registered already (one app scene per process).
    static MainScene Build(Engine::Scene& scene, const MainSceneParts& parts = {});
};

}  // namespace Tavrisk
