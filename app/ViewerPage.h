// ViewerPage: the scan-view page. It holds the viewer's part of the scene (ViewerScene: the volume with its
// loader, the 3D view and the three slice views, each camera drawing into a picture of its own) and shows
// the four pictures in a grid under a bar with the way back to the library.
//
// ViewerPageFraming, on the page, turns the volume upright for the loaded scan (LoadingComplete) and frames
// the views on it once it is shown (VolumeComponent::activeChanged). The viewer's controls (ViewerTools)
// lie on the page: the gestures over the 3D view and the slices, the colour panel and the painter's window.
// A newly shown volume resets the panel and the camera. Main thread only.
#pragma once

#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "viewer/ViewerScene.h"
#include "viewer/ViewerTools.h"

namespace Tavrisk {

class ViewerPageFraming : public Engine::Component {
public:
    ViewerScene viewer;

    void OnStart() override;
    void OnDestroy() override;
    // Puts the slice cameras and the 3D view at a distance that shows the whole volume.
    void Frame();

private:
    Engine::ListenerToken loadedListener_, activeListener_;
};

// Keeps its rectangle the largest square that fits its parent, centred, so that the square pictures of the
// views are not stretched.
class ViewerSquareFit : public Engine::Component {
public:
    float margin = 8.0f;
    void OnLateUpdate() override;
};

struct ViewerPage {
    static constexpr int kPictureSize = 512;
    static constexpr float kBarHeight = 72.0f;

    ViewerScene viewer;
    Engine::Handle<Engine::SceneObject> root;
    // The 3D view, then the transverse, sagittal and coronal slices.
    std::array<Engine::Handle<Engine::RawImage>, 4> views;
    Engine::Handle<Engine::Button> backButton;
    Engine::Handle<ViewerPageFraming> framing;
    // The viewer's controls: the gesture surface under the pictures, the colour panel and the painter's
    // window over them.
    ViewerTools tools;

    // The page under `page` (stretched over it) and the viewer's part of `scene`. The back button shows the
    // library page (with a page event, so that its refresh cycle starts).
    static ViewerPage Build(Engine::Scene& scene, Engine::Handle<Engine::SceneObject> page,
                            int pictureSize = kPictureSize);
};

}  // namespace Tavrisk
