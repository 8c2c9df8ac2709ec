// InAppBrowser: opens web pages (the sign-up page, the help page) for the user.
//
// Every address it is asked to open is recorded, in order, whatever happens to it; tests read the record.
// An address is handed to the desktop's opener (xdg-open, started without a shell and not waited for) only
// when it is an http or https address without control characters, the opener is enabled, and there is a
// desktop (DISPLAY or WAYLAND_DISPLAY set). The opener is enabled until turned off; the test reset turns it
// off and clears the record, and tests keep it off.
//
// Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class InAppBrowser {
public:
    // What became of one request to open an address.
    enum class Outcome {
        Opened,     // handed to the desktop's opener
        Refused,    // not an http or https address, or it holds control characters
        OpenerOff,  // the opener is switched off
        NoDesktop,  // there is no desktop session to open it in
        Failed,     // the opener could not be started (a log line says why)
    };

    // Records `url` and opens it where it can (see above).
    static Outcome OpenURL(std::string_view url);

    // Whether `url` may be handed to the opener: "http://" or "https://" (either case) followed by a host,
    // and no control characters.
    static bool IsOpenable(std::string_view url);

    // Every address asked for since the last ClearRecord, in order.
    static std::vector<std::string> OpenedUrls();
    static void ClearRecord();

    static void SetOpenerEnabled(bool enabled);
    static bool openerEnabled();
};

}  // namespace Engine
