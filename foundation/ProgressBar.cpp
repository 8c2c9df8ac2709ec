/*
 * Moves a slider and its label together. Starting and hiding both go through the update step,
 * which sets the value before the text, so listeners of the value run while the label still holds
 * its old text.
 */
#include "foundation/ProgressBar.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/BrenmoorMath.h"

namespace Tavrisk {

void ProgressBar::StartProgress(float newValue, const std::string& newText) {
    sceneObject().SetActive(true);
    UpdateProgess(newValue, newText);
}

void ProgressBar::UpdateProgess(float newValue, const std::string& newText) {
    // The slider would round halves to even; the bar shows 2.5 as 3.
    if (wholeNumbers())
        newValue = static_cast<float>(BrenmoorMath::Round(newValue));
    SetValue(newValue);
    UpdateText(newText);
}

void ProgressBar::FinishProgress(bool destroy) {
    if (destroy) {
        sceneObject().scene().Destroy(sceneObject().GetHandle());
        return;
    }
    // Hidden first, so the reset to 0 and the emptied label do not show.
    sceneObject().SetActive(false);
    UpdateProgess(0.0f, "");
}

void ProgressBar::UpdateText(const std::string& newText) {
    Engine::Text* label = displayText.Get();
    if (!label)
        return;
    label->SetText(newText);
    onTextChanged.Invoke(label->text());
}

}  // namespace Tavrisk
