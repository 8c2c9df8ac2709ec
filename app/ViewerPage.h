// ViewerPage: the scan-view page. It holds the viewer's part of the scene (ViewerScene: the volume with its
// loader, the 3D view and the three slice views, each camera drawing into a picture of its own) with its
// tools (crop box, crosses, linked planes, full-screen switch), under a bar with the way back to the library.
// The full-screen view fills the page's main area (drawn into its picture, as the page lies among other
// canvas pages); the other three views are small pictures beside it (below it on an upright screen), and
// tapping one makes it the full-screen view. A newly shown volume brings the 3D view back to the main area.
//
// ViewerPageFraming, on the page, frames the views on the volume once it is shown
// (VolumeComponent::activeChanged); the rig alignment of the viewer's tools turns the volume upright for the
// scan, as in `tavrisk view` (ViewerSetup). The viewer's controls (ViewerTools)
// lie on the page: the gestures over the 3D view and the slices, the colour panel beside the small views,
// and the painter's window, closed until its bar button opens it, and then opened in the slot the layout
// keeps free for it, so that it hides no view. A newly
// shown volume resets the panel and the camera. Main thread only.
#pragma once

#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rect.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/scene/ViewerTools.h"

namespace Tavrisk {

class ViewerPageFraming : public Engine::Component {
public:
    ViewerScene viewer;

    void OnStart() override;
    void OnDestroy() override;
    // Puts the slice cameras and the 3D view at a distance that shows the whole volume.
    void Frame();

private:
    Engine::ListenerToken activeListener_;
};

// Lays the page out each frame for its current size: the main area and the strip of small views with the
// colour panel (at the side of a wide page, below an upright one), the full-screen view's picture in the
// main area, and the pictures of the views that are not full screen in the strip. The main picture leaves a
// free slot beside it (below it on an upright page) where the painter's window opens, scaled down to fit
// when the slot is small, so that the window covers no view; the user may drag it anywhere from there.
class ViewerPageLayout : public Engine::Component {
public:
    static constexpr float kMargin = 8.0f;
    static constexpr float kPanelHeight = 70.0f;
    static constexpr float kPanelWidth = 300.0f;
    // Below this scale the painter's pickers are too small to aim at: the main picture gives way instead.
    static constexpr float kSmallestWindowScale = 0.7f;

    Engine::Handle<Engine::SceneObject> area;   // under the bar
    Engine::Handle<Engine::SceneObject> strip;  // the small views' backdrop
    Engine::Handle<Engine::RawImage> mainView;
    std::array<Engine::Handle<Engine::RawImage>, 3> thumbnails;
    // The main view's title, then the small views'.
    std::array<Engine::Handle<Engine::Text>, 4> titles;
    Engine::Handle<Engine::Component> colourPanel;
    // The painter's floating window and the bar's two buttons (sized to share a narrow bar).
    Engine::Handle<Engine::RectTransform> painterWindow;
    std::array<Engine::Handle<Engine::RectTransform>, 2> barButtons;
    ViewerScene viewer;
    // What each small picture shows, in the order the views are listed (the full-screen one left out).
    std::array<ScanView, 3> shown{ScanView::Transverse, ScanView::Sagittal, ScanView::Coronal};

    void OnLateUpdate() override;

private:
    // Puts the painter's window into its slot at its scale.
    void PlaceWindow();

    Engine::Rect windowSlot_;
    float windowScale_ = 1.0f;
    bool windowWasOpen_ = false;
    Engine::Vector2 placedFor_;
};

struct ViewerPage {
    static constexpr int kPictureSize = 512;
    static constexpr float kBarHeight = 72.0f;

    ViewerScene viewer;
    Engine::Handle<Engine::SceneObject> root;
    // The full-screen view's picture.
    Engine::Handle<Engine::RawImage> mainView;
    // The other three views; a tap makes the view shown the full-screen one.
    std::array<Engine::Handle<Engine::Button>, 3> thumbnails;
    Engine::Handle<Engine::Button> backButton;
    // Opens and closes the transfer-function painter's window.
    Engine::Handle<Engine::Button> painterButton;
    Engine::Handle<ViewerPageLayout> layout;
    ViewerScene::Tools viewTools;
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
