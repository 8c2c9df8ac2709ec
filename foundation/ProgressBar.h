// ProgressBar: a slider that shows the progress of long work (a download, a load) with an optional label.
//
// The value comes from the engine's slider: kept within its range, `onValueChanged` raised whenever it
// changes (also when set directly). `UpdateText` writes `displayText` and raises `onTextChanged` with what
// the label now shows; a bar without a label raises nothing. The progress window holds one on its root
// object, and the scan rows hold their own. Main thread only.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"

namespace Tavrisk {

class ProgressBar : public Engine::Slider {
public:
    // Set in the scene; may be absent.
    Engine::Handle<Engine::Text> displayText;
    StringEvent onTextChanged;

    // Shows the bar's object, then UpdateProgess(newValue, newText).
    void StartProgress(float newValue, const std::string& newText);
    // Sets the value (first rounded with midpoints away from zero when the bar uses whole numbers), then
    // UpdateText(newText).
    void UpdateProgess(float newValue, const std::string& newText);
    // With `destroy`, destroys the bar's object (for the progress window, the window); otherwise hides the
    // object and calls UpdateProgess(0, "").
    void FinishProgress(bool destroy);
    // Writes the label and raises onTextChanged with its text; nothing without a label.
    void UpdateText(const std::string& newText);
};

}  // namespace Tavrisk
