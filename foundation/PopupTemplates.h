// PopupTemplates: the default window templates of PopupMessage, as factories (Engine::Prefab) that build each
// window's objects and controls under a parent, and the set-up of a PopupMessage that uses them.
//
// Every window covers its parent, and what covers the screen catches the pointer, so the controls below a
// window cannot be pressed while it is open.
//   - Message window: a background button (not interactable until a window asks for it), a centred panel with
//     the body label, a cancel button at its lower left and an accept button at its lower right, each with a
//     text label. Pressing either button closes the window after its event was raised.
//   - Loading window: a screen-covering image with the description label.
//   - Progress window: a screen-covering image holding the ProgressBar (0 to 1, not draggable by the user)
//     with a fill and a label.
// Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/PopupMessage.h"

namespace Tavrisk {

class PopupTemplates {
public:
    static Engine::Handle<Engine::SceneObject> BuildMessageWindow(Engine::Scene& scene,
                                                                  Engine::Handle<Engine::SceneObject> parent);
    static Engine::Handle<Engine::SceneObject> BuildLoadingWindow(Engine::Scene& scene,
                                                                  Engine::Handle<Engine::SceneObject> parent);
    static Engine::Handle<Engine::SceneObject> BuildProgressWindow(
        Engine::Scene& scene, Engine::Handle<Engine::SceneObject> parent);

    // A container stretched over `canvas` (its last child, so windows lie above the rest of the canvas)
    // holding a PopupMessage with the three default templates. Empty when another PopupMessage is already
    // registered (the new one destroys itself).
    static Engine::Handle<PopupMessage> AddPopupMessage(Engine::Handle<Engine::SceneObject> canvas);
};

}  // namespace Tavrisk
