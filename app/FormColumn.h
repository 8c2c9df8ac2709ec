// FormColumn: keeps a centred column of controls as wide as its parent allows, up to `maxWidth`, and as tall
// as the layout group on its object asks for, so one layout serves a phone held upright and a desktop
// window.
//
// Sits before the layout group on the same object: each late update it sets the rectangle's width to
// min(maxWidth, parent width - 2 margin) and its height to the group's preferred height, then the group lays
// out the children. Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace Tavrisk {

class FormColumn : public Engine::Component {
public:
    float maxWidth = 420.0f;
    float margin = 24.0f;

    void OnLateUpdate() override;
    // Sizes the column now (the layout group still lays out in its own step).
    void Fit();
};

}  // namespace Tavrisk
