/*
 * Raises an action's event with a context that points back at the action.
 */
#include "engine/input/InputAction.h"

namespace Engine {

bool InputAction::Trigger() {
    if (!enabled_)
        return false;
    const CallbackContext context{this};
    performed_.Invoke(context);
    return true;
}

}  // namespace Engine
