/*
 * Keeps the three sign-in events in one lazily built static, so the first accessor called
 * registers all of them together and the returned references stay valid for later calls.
 */
#include "foundation/LoginEvents.h"

namespace Tavrisk {
namespace {

struct Signals {
    EmptyEvent loggedIn;
    StringEvent mfaRequested;
    EmptyEvent logout;

    Signals() {
        Engine::RegisterStatic(loggedIn);
        Engine::RegisterStatic(mfaRequested);
        Engine::RegisterStatic(logout);
    }
};

Signals& TheSignals() {
    static Signals signals;
    return signals;
}

}  // namespace

EmptyEvent& LoginEvents::OnLoggedIn() {
    return TheSignals().loggedIn;
}
StringEvent& LoginEvents::OnMfaRequested() {
    return TheSignals().mfaRequested;
}
EmptyEvent& LoginEvents::OnLogout() {
    return TheSignals().logout;
}

}  // namespace Tavrisk
