// ViewComponents: what makes one of the viewer's four views: its kind, the camera that draws it and the
// off-screen texture that camera draws into while the view is not full screen. A plain record, filled by the
// scene. ViewComponentsEvent and ScanViewsEvent are the change events of the view switch.
//
// ScanViewsEvent carries the view-switching controls' own view (RenderViewSettings::ScanViews: volume 0,
// transverse 1, sagittal 2, coronal 3), which is never converted from a ScanView. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "viewer/data/ScanView.h"
#include "viewer/render/RenderViewSettings.h"

namespace Engine {
class Camera;
class RenderTexture;
}  // namespace Engine

namespace Tavrisk {

struct ViewComponents {
    ScanView ViewType = ScanView::Volume;
    Engine::Handle<Engine::Camera> RenderingCamera;
    std::shared_ptr<Engine::RenderTexture> RenderingTexture;
};

class ViewComponentsEvent : public Engine::Event<ViewComponents> {};
class ScanViewsEvent : public Engine::Event<RenderViewSettings::ScanViews> {};

}  // namespace Tavrisk
