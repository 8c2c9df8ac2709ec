/*
 * Listens to the toggle's own value event from creation to destruction and gives the two graphics
 * opposite opacities.
 */
#include "foundation/SwapIcon.h"

namespace Tavrisk {

void SwapIcon::OnCreate() {
    Toggle::OnCreate();
    listener_ = onValueChanged().AddListener([this](bool value) { OnValueChanged(value); });
}

void SwapIcon::OnDestroy() {
    Toggle::OnDestroy();
    onValueChanged().RemoveListener(listener_);
}

void SwapIcon::OnValueChanged(bool value) {
    (void)value;
    UpdateGraphics();
}

void SwapIcon::UpdateGraphics() {
    // Read from the toggle, not passed in: on gives alphas 1 and 0, off gives 0 and 1.
    const bool on = isOn();
    if (Engine::Graphic* own = graphic().Get())
        own->CrossFadeAlpha(on ? 1.0f : 0.0f, 0.0f, true);
    if (Engine::Graphic* other = isOnGraphic.Get())
        other->CrossFadeAlpha(on ? 0.0f : 1.0f, 0.0f, true);
}

}  // namespace Tavrisk
