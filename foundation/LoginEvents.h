// LoginEvents: the app-wide sign-in signals.
//
// The three events are made together the first time the class is used and live, never replaced, until the
// process ends. The test reset removes their listeners. Main thread only.
#pragma once

#include "foundation/Events.h"

namespace Tavrisk {

class LoginEvents {
public:
    LoginEvents() = delete;

    // A sign-in has completed (password, second factor or single sign-on).
    static EmptyEvent& OnLoggedIn();
    // The service asks for a second factor; the argument is the masked phone number ("" when none came).
    static StringEvent& OnMfaRequested();
    // The user confirmed the logout.
    static EmptyEvent& OnLogout();
};

}  // namespace Tavrisk
