/*
 * Shows one of several views at full size by giving its camera a null target, while the other
 * cameras draw into their own textures. The start step fills a list shared by all controllers and
 * keyed by view; switching reads that list, moves the targets, then tells the listeners. The start
 * step must therefore run before any switch.
 */
#include "viewer/scene/FullscreenController.h"

#include <stdexcept>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Camera.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

struct Shared {
    Engine::Handle<Engine::Camera> camera;
    std::map<ScanView, ViewComponents> list;
};

// The reset is registered once, on first use, and assigns into the same object, so references
// handed out earlier stay valid but see emptied contents.
Shared& TheShared() {
    static Shared shared = [] {
        Engine::StaticState::Register([] { TheShared() = Shared{}; });
        return Shared{};
    }();
    return shared;
}

}  // namespace

Engine::Handle<Engine::Camera>& FullscreenController::CurrentCamera() {
    return TheShared().camera;
}

const std::map<ScanView, ViewComponents>& FullscreenController::ViewList() {
    return TheShared().list;
}

void FullscreenController::OnStart() {
    CurrentView = ScanView::Volume;
    // Built locally first, so that a duplicate view throws before the shared list is replaced.
    std::map<ScanView, ViewComponents> list;
    for (const ViewComponents& entry : views)
        if (!list.emplace(entry.ViewType, entry).second)
            throw std::invalid_argument("FullscreenController: the view " +
                                        std::to_string(static_cast<int>(entry.ViewType)) +
                                        " is listed twice");
    TheShared().list = std::move(list);
    // Needs an entry for the Volume view; `at` throws without one.
    CurrentCamera() = ViewList().at(CurrentView).RenderingCamera;
    // For the life of the scene; the handle keeps a destroyed controller from being called.
    Engine::Handle<FullscreenController> self = GetHandle<FullscreenController>();
    VolumeComponent::activeChanged().AddListener([self](bool) {
        if (self)
            self->SetFullscreenView(ScanView::Volume);
    });
}

// Asking for the view already shown leads back to Volume, so the same call opens and closes a
// view. An unlisted view throws before any target changes.
void FullscreenController::SetFullscreenView(ScanView view) {
    const auto& list = ViewList();
    const ViewComponents& chosen = list.at(view);
    const ViewComponents& current = list.at(CurrentView);
    // Both cameras go back to their textures first; the one that ends up shown loses its texture
    // again below.
    if (chosen.RenderingCamera)
        chosen.RenderingCamera->SetTargetTexture(chosen.RenderingTexture);
    if (current.RenderingCamera)
        current.RenderingCamera->SetTargetTexture(current.RenderingTexture);

    const ViewComponents& volume = list.at(ScanView::Volume);
    if (view == CurrentView) {
        CurrentView = ScanView::Volume;
    } else {
        CurrentView = view;
        if (volume.RenderingCamera)
            volume.RenderingCamera->SetTargetTexture(volume.RenderingTexture);
    }
    const ViewComponents& shown = list.at(CurrentView);
    CurrentCamera() = shown.RenderingCamera;
    if (CurrentCamera())
        CurrentCamera()->SetTargetTexture(nullptr);
    // Invoked last of the camera steps, so listeners already find the new view and camera in
    // place.
    changeScanView.Invoke(shown);
    if (slicerOrthagFullScreen)
        slicerOrthagFullScreen->SetActive(CurrentView != ScanView::Volume);
}

}  // namespace Tavrisk
