/*
 * Drives one label and the life of its window; every text, the first included, passes through
 * UpdateText, so its missing-label check covers both entry points.
 */
#include "foundation/LoadingPopupScreen.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Tavrisk {

void LoadingPopupScreen::Initialise(const std::string& startText) {
    UpdateText(startText);
}

void LoadingPopupScreen::UpdateText(const std::string& newText) {
    if (!description)
        throw std::logic_error("LoadingPopupScreen: the template has no description label");
    description->SetText(newText);
}

void LoadingPopupScreen::Finish() {
    sceneObject().scene().Destroy(sceneObject().GetHandle());
}

}  // namespace Tavrisk
