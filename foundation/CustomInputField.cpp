/*
 * Once the base has enabled, stops its caret, if any, catching raycasts.
 */
#include "foundation/CustomInputField.h"

namespace Tavrisk {

void CustomInputField::OnEnable() {
    InputField::OnEnable();
    if (Engine::Graphic* caret = caretGraphic().Get())
        caret->SetRaycastTarget(false);
}

}  // namespace Tavrisk
