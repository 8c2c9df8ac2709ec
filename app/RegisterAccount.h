// RegisterAccount: the sign-up button: opens the sign-up page of the service's operator in the in-app
// browser. Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace Tavrisk {

class RegisterAccount : public Engine::Component {
public:
    static void Register();
};

}  // namespace Tavrisk
