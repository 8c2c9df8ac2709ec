// LogoutController: the logout button: asks for confirmation, returns to the sign-in form and announces
// the logout with LoginEvents::OnLogout.
//
// A confirmed logout ends the session: UserAccount forgets the tokens and the user record (a token refresh
// still under way then stores nothing), and the record's listeners are told it is gone, so the profile
// display empties itself and the next user's calls never carry this user's token. What the user asked to be
// remembered (e-mail and password) and the recent scans stay.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "foundation/PopupMessageWindow.h"

namespace Tavrisk {

class LogoutController : public Engine::Component {
public:
    // Opens the question window; "Yes" logs out, "No" does nothing.
    Engine::Handle<PopupMessageWindow> Logout();
    // What "Yes" runs: the sign-in form without transition, the sign-in page with it, the session ended, and
    // OnLogout raised.
    static void ConfirmLogout();
};

}  // namespace Tavrisk
