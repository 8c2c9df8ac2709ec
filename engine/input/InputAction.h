// InputAction: a named action of the input system (a reset gesture, a shortcut) that reports through
// `performed` when it is performed, while enabled. Scripts perform it with `Trigger()`. Actions start
// disabled, as the input system's do. Main thread only.
#pragma once

#include <string>

#include "engine/core/Event.h"

namespace Engine {

class InputAction {
public:
    struct CallbackContext {
        const InputAction* action = nullptr;
    };

    explicit InputAction(std::string name = {}) : name_(std::move(name)) {}
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    bool enabled() const { return enabled_; }
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }

    Event<const CallbackContext&>& performed() { return performed_; }

    // Raises `performed` when enabled; whether it did.
    bool Trigger();

private:
    std::string name_;
    bool enabled_ = false;
    Event<const CallbackContext&> performed_;
};

}  // namespace Engine
