// FullscreenController: decides which one of the four views draws straight to the screen target; the other
// cameras draw into their own textures. Selecting the view that is full screen goes back to the 3D view, and
// so does every activation or deactivation of a volume (`VolumeComponent::activeChanged`), to which the
// controller listens from its start for the life of the scene.
//
// `views` must hold one entry per ScanView: a repeated kind fails the start, a missing one fails the switch
// to it (std::out_of_range). `CurrentView` is VolumeInfo's current view, so that its current-view getters
// read what is full screen. The test reset of the static state empties `ViewList` and `CurrentCamera`. Main
// thread only.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "viewer/data/ScanView.h"
#include "viewer/data/VolumeInfo.h"
#include "viewer/render/ViewComponents.h"

namespace Engine {
class Camera;
class SceneObject;
}  // namespace Engine

namespace Tavrisk {

class FullscreenController : public Engine::Component {
public:
    // The view drawn to the screen; `Volume` at start.
    static inline ScanView& CurrentView = VolumeInfo::CurrentView;
    // That view's camera.
    static Engine::Handle<Engine::Camera>& CurrentCamera();
    // Built at start from `views`; read by all, written here only.
    static const std::map<ScanView, ViewComponents>& ViewList();

    // ---- Scene values ----
    std::vector<ViewComponents> views;
    // Raised after each switch with the entry of the new current view.
    ViewComponentsEvent changeScanView;
    // Shown while a slice view is full screen.
    Engine::Handle<Engine::SceneObject> slicerOrthagFullScreen;

    // Puts `view` on the screen, or the 3D view when `view` is already there.
    void SetFullscreenView(ScanView view);

    void OnStart() override;
};

}  // namespace Tavrisk
