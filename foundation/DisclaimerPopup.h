// DisclaimerPopup: opens the disclaimer window: the product's name and version, an empty line and the
// statement that the app is not a medical device, with a "Support" button that opens the help page (and
// closes the window, as every message window's button does). A control calls CreatePopup. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "foundation/PopupMessageWindow.h"

namespace Tavrisk {

class DisclaimerPopup : public Engine::Component {
public:
    // Through PopupMessage::Message(), so it is de-duplicated like any message window; asked again while the
    // window is open, it returns that window and the help page still opens once per press.
    Engine::Handle<PopupMessageWindow> CreatePopup();
};

}  // namespace Tavrisk
