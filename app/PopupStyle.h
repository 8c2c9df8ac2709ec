// PopupStyle: the app's look of the pop-up windows: the foundation's templates, laid out to fit a phone held
// upright as well as a desktop window (the panel as wide as the screen allows, up to a limit; the buttons
// side by side in a row, a hidden accept button leaving the row to the other) and drawn in the app's
// colours. The windows' behaviour is the foundation's own. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/PopupMessage.h"

namespace Tavrisk {

class PopupStyle {
public:
    static Engine::Handle<Engine::SceneObject> BuildMessageWindow(Engine::Scene& scene,
                                                                  Engine::Handle<Engine::SceneObject> parent);
    static Engine::Handle<Engine::SceneObject> BuildLoadingWindow(Engine::Scene& scene,
                                                                  Engine::Handle<Engine::SceneObject> parent);
    // The pop-up component over `canvas` with these templates (empty when another one is registered).
    static Engine::Handle<PopupMessage> AddPopupMessage(Engine::Handle<Engine::SceneObject> canvas);
};

}  // namespace Tavrisk
