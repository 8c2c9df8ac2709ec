// FooterController: the footers that show the product's name with the current year ("Tavrisk 2027"), the
// year taken from the local civil time (Engine::WallClock). Written when the component is created and each
// time the app gains or loses focus, so a footer shows the new year once the app comes back after New Year.
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

namespace Tavrisk {

class FooterController : public Engine::Component {
public:
    // Set in the scene.
    std::vector<Engine::Handle<Engine::Text>> footers;

    void ResetFooters();

    void OnCreate() override;
    void OnApplicationFocus(bool focused) override;
};

}  // namespace Tavrisk
