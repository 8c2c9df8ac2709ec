// CustomInputField: the text input field of the sign-in, second-factor and forgot-password screens: the
// engine's input field whose caret graphic does not catch the pointer, so that a tap on the text reaches the
// field. Main thread only.
#pragma once

#include "engine/ui/InputField.h"

namespace Tavrisk {

class CustomInputField : public Engine::InputField {
public:
    void OnEnable() override;
};

}  // namespace Tavrisk
