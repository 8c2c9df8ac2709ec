// LoadingPopupScreen: the component of a loading window, a modal window with one changing text.
//
// `Initialise` and `UpdateText` write `description`; `Finish` closes (destroys) the window, and the caller
// calls it however its operation ends. Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

namespace Tavrisk {

class LoadingPopupScreen : public Engine::Component {
public:
    // Set in the template.
    Engine::Handle<Engine::Text> description;

    // Throws std::logic_error when the template has no description label.
    virtual void Initialise(const std::string& startText);
    // Throws std::logic_error when the template has no description label.
    virtual void UpdateText(const std::string& newText);
    // Destroys the window's object; nothing more once it is gone.
    virtual void Finish();
};

}  // namespace Tavrisk
