// MFAController: the second-factor screen, on the sign-in page's sub-pages MFA_REQUEST (the choice between a
// code by SMS and one from an authenticator app), MFA_APP and MFA_SMS.
//
// It listens to LoginEvents::OnMfaRequested from its start step until it is destroyed. The SMS choice asks
// the service for a code (outside the call wrapper) only when none was asked for this e-mail in the last 60
// seconds, and starts the resend countdown; a code of exactly 6 UTF-16 units goes back through the sign-in
// screen's AttemptLogin with provider 1 (authenticator) or 2 (SMS), one attempt at a time, and a completed
// sign-in ends with LoginEvents::OnLoggedIn after the screen's window has closed.
//
// Main thread only; every await continues there.
#pragma once

#include <optional>
#include <string>

#include "app/LoginController.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"
#include "foundation/CustomInputField.h"
#include "foundation/IconButton.h"
#include "service/records/TokenProvider.h"

namespace Tavrisk {

class MFAController : public Engine::Component {
public:
    static constexpr const char* ResendMessage = "Resend Code";

    // ---- Set in the scene ----
    Engine::Handle<LoginController> loginController;
    Engine::Handle<Engine::Text> maskedNumberDisplay;
    Engine::Handle<CustomInputField> codeSMSInput;
    Engine::Handle<IconButton> codeSMSSubmit;
    // The resend control: its text, colour and whether it catches pointer hits.
    Engine::Handle<Engine::Text> resendText;
    Engine::Handle<CustomInputField> codeAuthenticatorInput;
    Engine::Handle<IconButton> codeAuthenticatorSubmit;
    Engine::Color resendDefault = Engine::Color(0.13f, 0.38f, 0.78f, 1.0f);
    Engine::Color resendDisabled = Engine::Color(0.6f, 0.62f, 0.66f, 1.0f);

    void OnStart() override;
    void OnDestroy() override;

    // Writes the SMS prompt with the masked number and shows MFA_REQUEST.
    void InitialiseMfaRequest(const std::string& maskedNumber);
    // Empties the authenticator code field and shows MFA_APP.
    void InitialiseAuthenticatorVerification();
    // Asks for an SMS code unless one is pending for this e-mail, then shows MFA_SMS.
    Engine::Task<> InitialiseSMSVerification();
    Engine::Task<> SMSLogin();
    Engine::Task<> AuthenticatorLogin();
    // Sends the code in `tokenInput` (exactly 6 UTF-16 units), one attempt at a time.
    Engine::Task<> AttemptMFALogin(TokenProvider provider, Engine::Handle<CustomInputField> tokenInput,
                                   Engine::Handle<IconButton> submitButton);
    void ToggleUserInputsInteractable(bool isInteractable, const Engine::Handle<CustomInputField>& inputField,
                                      const Engine::Handle<IconButton>& submitButton);

    // The e-mail the last SMS code was asked for (empty once its countdown ended; none before the first).
    const std::optional<std::string>& previousEmail() const { return _previousEmail; }

private:
    Engine::Routine ResendCountDown();

    bool _attemptingLogin = false;
    std::optional<std::string> _previousEmail;
    Engine::ListenerToken mfaListener_;
};

}  // namespace Tavrisk
