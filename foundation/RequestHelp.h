// RequestHelp: opens the help page (the product's contact page) in the in-app browser; called by the
// disclaimer window's "Support" button and by controls. Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace Tavrisk {

class RequestHelp : public Engine::Component {
public:
    static void OpenSupport();
};

}  // namespace Tavrisk
