/*
 * Builds the scan-view page once and then keeps it arranged. Build creates the viewer, the bar,
 * the pictures and the panels mostly without useful sizes, and hands their handles to a layout
 * component. On each late update that component measures the views' area, places everything in it,
 * and decides from the current full-screen view which picture and title goes where. It records
 * that choice in `shown`, which the tap handlers of the small pictures read to switch the
 * full-screen view; the next layout pass then shows the result. A second component reframes the
 * cameras whenever a volume becomes active.
 */
#include "app/ViewerPage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/MainPageController.h"
#include "app/ViewerSetup.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/math/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"
#include "viewer/controls/SimpleWindow.h"
#include "viewer/controls/SliderSettings.h"
#include "viewer/render/VolumeRayOffsets.h"
#include "viewer/scene/FullscreenController.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;

// The object must be live and carry a RectTransform: a cast to a reference throws std::bad_cast on
// any other transform instead of giving null.
Engine::RectTransform& RectOf(const Handle<SceneObject>& object) {
    return dynamic_cast<Engine::RectTransform&>(object->transform());
}

// Offsets are measured from the anchors, so the anchors are set first. With anchors (0, 1) to (1,
// 1) and a lower offset of -72 the object is a strip 72 high along its parent's top edge. When
// both anchors coincide and the offsets keep their defaults, the object starts with an empty rect
// and needs a size later.
Handle<SceneObject> Area(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                         const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& offsetMin = {},
                         const Vector2& offsetMax = {}) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return object;
}

// The text is kept out of raycasts, so a tap on a button's caption reaches the button's own
// graphic beneath it.
Handle<Engine::Text> Label(const Handle<SceneObject>& object, int size, const Engine::Color& colour,
                           const std::string& text, Engine::TextAnchor alignment) {
    Handle<Engine::Text> label = object->AddComponent<Engine::Text>();
    label->SetRaycastTarget(false);
    label->SetFontSize(size);
    label->SetColor(colour);
    label->SetAlignment(alignment);
    label->SetText(text);
    return label;
}

const char* TitleOf(ScanView view) {
    switch (view) {
        case ScanView::Transverse:
            return "Transverse";
        case ScanView::Sagittal:
            return "Sagittal";
        case ScanView::Coronal:
            return "Coronal";
        // The volume view, like a value outside the enumeration, leaves the switch and gets the
        // title after it.
        case ScanView::Volume:
            break;
    }
    return "3D";
}

}  // namespace

// ---- Framing ----

void ViewerPageFraming::OnStart() {
    // The listener holds a handle and not `this`, so a call that comes after the component is gone
    // finds null and does nothing. Deactivation of a volume is ignored; only activation reframes.
    Handle<ViewerPageFraming> self = GetHandle<ViewerPageFraming>();
    activeListener_ = VolumeComponent::activeChanged().AddListener([self](bool active) {
        if (ViewerPageFraming* framing = self.Get(); framing && active)
            framing->Frame();
    });
}

void ViewerPageFraming::OnDestroy() {
    // Uses the token kept by OnStart, so that the shared event does not collect listeners of pages
    // that no longer exist.
    VolumeComponent::activeChanged().RemoveListener(activeListener_);
}

// Works from the volume object's local scale at the moment of the call. A scale of (1, 0.5, 0.8)
// has the largest extent 1, which gives each slice camera an orthographic size of 0.6. Without a
// volume object nothing changes.
void ViewerPageFraming::Frame() {
    // The camera stays where the gestures put it; the field of view frames the volume.
    ViewerSetup::FrameOnVolume(viewer);
}

// ---- Layout ----

namespace {

// The views in the order the small pictures list them.
constexpr ScanView kOrder[] = {ScanView::Volume, ScanView::Transverse, ScanView::Sagittal, ScanView::Coronal};

// Gives null when no slice has the wanted view.
std::shared_ptr<Engine::RenderTexture> TextureOf(const ViewerScene& viewer, ScanView view) {
    if (view == ScanView::Volume)
        return viewer.viewTarget;
    for (const ViewerScene::Slice& slice : viewer.slices)
        if (slice.view == view)
            return slice.target;
    return nullptr;
}

// The counterpart of TextureOf for cameras. The handle is empty when no slice matches, so callers
// have to test it before use.
Engine::Handle<Engine::Camera> CameraOf(const ViewerScene& viewer, ScanView view) {
    if (view == ScanView::Volume)
        return viewer.viewCamera;
    for (const ViewerScene::Slice& slice : viewer.slices)
        if (slice.view == view)
            return slice.camera;
    return {};
}

// A title on one line: the largest size up to `largest` that fits its box's width, never broken mid-word.
void FitOnOneLine(Engine::Text& title, int largest = 16) {
    constexpr int kSmallest = 9;
    title.SetHorizontalOverflow(Engine::Text::HorizontalWrapMode::Overflow);
    const float width = dynamic_cast<const Engine::RectTransform&>(title.transform()).rect().width;
    int size = largest;
    title.SetFontSize(size);
    while (size > kSmallest && title.preferredWidth() > width) {
        title.SetFontSize(--size);
    }
}

// Both anchors and the pivot go to the lower left corner, so x and y are the distance of the
// rect's own lower left corner from its parent's, with y growing upwards. As the anchors coincide,
// the size delta is the real size, before any local scale.
void PlaceRect(Engine::RectTransform& rect, float x, float y, float width, float height) {
    rect.SetAnchors(Vector2::zero, Vector2::zero);
    rect.SetPivot(Vector2::zero);
    rect.SetSizeDelta(Vector2(width, height));
    rect.SetAnchoredPosition(Vector2(x, y));
}

// The widest a bar button gets. Build uses it for the first placement and the layout shrinks it on
// a narrow page, so both must share these values.
constexpr float kBarButtonWidth = 208.0f;
constexpr float kBarInset = 12.0f;
constexpr int kBarLabelSize = 20;

}  // namespace

// Everything is worked out anew from the area's present size, so a resize or a switched view needs
// no notification. The area and the main view are required; the other handles are tested one by
// one and may be empty.
void ViewerPageLayout::OnLateUpdate() {
    if (!area || !mainView)
        return;
    // While another page is shown this one lies off the screen: its four views would draw pictures that no
    // one sees, every frame of the other page (a caret's blink, a download's progress).
    const auto corners = RectOf(area).GetWorldCorners();
    const Vector2 screen = Engine::Canvas::screenSize();
    // An overlap test between the area's lower left and upper right corners and the screen. An
    // area that merely touches a screen edge counts as off the screen.
    const bool onScreen =
        corners[2].x > 0 && corners[2].y > 0 && corners[0].x < screen.x && corners[0].y < screen.y;
    std::vector<Engine::Handle<Engine::Camera>> cameras{viewer.viewCamera};
    for (const ViewerScene::Slice& slice : viewer.slices)
        cameras.push_back(slice.camera);
    // The state is written only when it differs, so an unchanged page does not toggle its cameras.
    // The rest of the layout still runs off the screen, which leaves the page arranged when it
    // comes back.
    for (const Engine::Handle<Engine::Camera>& camera : cameras) {
        if (camera && camera->isEnabled() != onScreen)
            camera->SetEnabled(onScreen);
    }
    const Engine::Rect box = RectOf(area).rect();
    const float w = box.width;
    const float h = box.height;
    const float m = kMargin;
    // A square area counts as upright.
    const bool wide = w > h;
    // The painter window's own size, unscaled.
    const Vector2 window = painterWindow ? painterWindow->rect().size() : Vector2::zero;
    // A wide page: the three small views in a column at the right, each a third of the height, so that a
    // slice stays readable; the main view at the left with the colour panel under it and the painter's slot
    // between it and the column. An upright page: the main view at the top, the painter's slot under it,
    // then the small views side by side and the panel under them.
    float side = 0, stripX = 0, stripW = w, stripH = h, mainW = w, mainH = h, panelScale = 1;
    float mainSide = 0, mainX = 0, mainY = 0;
    Engine::Rect slot;
    if (wide) {
        // Three pictures and four margins fill the height: with h = 632 each side is (632 - 32) /
        // 3 = 200 and the column is 216 wide. The clamp keeps a very low page from giving negative
        // sizes.
        side = std::max(0.0f, (h - 4 * m) / 3);
        stripW = side + 2 * m;
        stripX = w - stripW;
        mainW = w - stripW;
        panelScale = std::min(1.0f, (mainW - 2 * m) / kPanelWidth);
        mainH = std::max(0.0f, h - kPanelHeight * panelScale - m);
        // Take w = 1216 and h = 632: mainW is 1000, mainH is 632 - 70 - 8 = 554, and the square
        // picture gets a side of 538. The limit that follows leaves room beside it for the
        // painter's window at its smallest scale. The window's size counts even while it is
        // closed, so opening it does not resize the main picture.
        mainSide = std::max(0.0f, std::min(mainW, mainH) - 2 * m);
        // The slot runs from the main picture to the column; the column's margin keeps it off the slices.
        if (window.x > 0)
            mainSide = std::max(0.0f, std::min(mainSide, mainW - 2 * m - window.x * kSmallestWindowScale));
        mainX = m;
        mainY = h - m - mainSide;
        // With the same numbers the slot starts at x = 554 and is 1000 - 538 - 16 = 446 wide.
        slot = Engine::Rect(mainX + mainSide + m, m, std::max(0.0f, mainW - mainSide - 2 * m), h - 2 * m);
    } else {
        side = std::max(0.0f, (w - 4 * m) / 3);
        panelScale = std::min(1.0f, (w - 2 * m) / kPanelWidth);
        // The strip holds, from the top, a margin, the small views, a margin, the panel and a last
        // margin. With w = 632 that is 200 + 24 + 70 = 294.
        stripH = side + 3 * m + kPanelHeight * panelScale;
        mainH = std::max(0.0f, h - stripH);
        // With h = 1216 the main area is 922 high and the width allows a side of 616. A painter's
        // window 500 high needs 350 at scale 0.7, so the limit below reduces the side to 922 - 16
        // - 350 = 556.
        mainSide = std::max(0.0f, std::min(w, mainH) - 2 * m);
        if (window.y > 0)
            mainSide = std::max(0.0f, std::min(mainSide, mainH - 2 * m - window.y * kSmallestWindowScale));
        mainX = (w - mainSide) / 2;
        mainY = h - m - mainSide;
        // The slot fills what is left between the strip and the picture: here mainY is 652, so its
        // height is 652 - 8 - 294 = 350, exactly the window's height at 0.7.
        slot = Engine::Rect(m, stripH, w - 2 * m, std::max(0.0f, mainY - m - stripH));
    }
    PlaceRect(RectOf(mainView->sceneObject().GetHandle()), mainX, mainY, mainSide, mainSide);
    if (strip)
        PlaceRect(RectOf(strip), stripX, 0, stripW, wide ? h : stripH);
    // In a column the index counts down from the top: with h = 632 and a side of 200 the lower
    // edges lie at 424, 216 and 8. In a row it counts from the left.
    for (int i = 0; i < 3; ++i) {
        if (!thumbnails[i])
            continue;
        if (wide)
            PlaceRect(RectOf(thumbnails[i]->sceneObject().GetHandle()), stripX + m, h - (side + m) * (i + 1),
                      side, side);
        else
            PlaceRect(RectOf(thumbnails[i]->sceneObject().GetHandle()), m + (side + m) * i, stripH - m - side,
                      side, side);
    }
    if (colourPanel) {
        auto& rect = dynamic_cast<Engine::RectTransform&>(colourPanel->transform());
        // PlaceRect below receives the unscaled size, because this scale shrinks the panel on its
        // own. Its zero pivot makes the scale work from the lower left corner, so the position
        // stays exact.
        rect.SetLocalScale(Vector3(panelScale, panelScale, 1));
        if (wide)
            PlaceRect(rect, std::max(m, mainX + (mainSide - kPanelWidth * panelScale) / 2), m / 2,
                      kPanelWidth, kPanelHeight);
        else
            PlaceRect(rect, m, stripH - 2 * m - side - kPanelHeight * panelScale, kPanelWidth, kPanelHeight);
    }
    // An empty window would divide by zero, so the former scale is kept then. The upper bound of 1
    // means the window is only ever shrunk to fit, never enlarged.
    if (window.x > 0 && window.y > 0)
        windowScale_ = std::min({1.0f, slot.width / window.x, slot.height / window.y});
    windowSlot_ = slot;
    // The window is placed only when it has just opened or the page has changed size. Placing it
    // on every pass would snap it back while the user drags it. The slot and the scale are stored
    // before this point because PlaceWindow reads both.
    const bool open = painterWindow && painterWindow->sceneObject().activeSelf();
    if (open && (!windowWasOpen_ || placedFor_ != Vector2(w, h)))
        PlaceWindow();
    windowWasOpen_ = open;

    // The bar's buttons share a narrow bar instead of overlapping.
    const float buttonWidth = std::min(kBarButtonWidth, (w - 3 * kBarInset) / 2);
    // The first button is anchored at the left and the second at the right, so each moves only its
    // inner edge and keeps its vertical offsets. On a page 400 wide each gets (400 - 36) / 2 =
    // 182, which leaves a gap of 12 between them; from 452 on they have the full 208.
    for (std::size_t i = 0; i < barButtons.size(); ++i) {
        if (!barButtons[i])
            continue;
        Engine::RectTransform& button = *barButtons[i];
        if (i == 0)
            button.SetOffsetMax(Vector2(kBarInset + buttonWidth, button.offsetMax().y));
        else
            button.SetOffsetMin(Vector2(-kBarInset - buttonWidth, button.offsetMin().y));
        for (const Engine::Handle<Engine::Text>& label :
             button.sceneObject().GetComponentsInChildren<Engine::Text>())
            FitOnOneLine(*label, kBarLabelSize);
    }

    // The pictures of the views that are not full screen, in list order.
    const ScanView current =
        FullscreenController::ViewList().empty() ? ScanView::Volume : FullscreenController::CurrentView;
    // Counts the small pictures filled so far. With the sagittal view full screen, `shown` becomes
    // volume, transverse, coronal.
    int next = 0;
    // The bound on `next` keeps the arrays in range should the current view match none of the
    // listed ones. Titles are shifted by one because index 0 belongs to the main view.
    for (ScanView view : kOrder)
        if (view != current && next < 3) {
            shown[next] = view;
            if (thumbnails[next])
                thumbnails[next]->SetTexture(TextureOf(viewer, view));
            if (titles[next + 1])
                titles[next + 1]->SetText(TitleOf(view));
            ++next;
        }
    // The full-screen view fills the main area. Its camera keeps drawing into its own picture: the page is
    // one of a stack of canvas pages drawn over the screen, so a picture drawn straight to the screen would
    // lie under the pages below this one.
    if (titles[0])
        titles[0]->SetText(TitleOf(current));
    // Runs after the pictures have their sizes and the titles their texts, since the fit depends
    // on both.
    for (const Engine::Handle<Engine::Text>& title : titles)
        if (title)
            FitOnOneLine(*title);
    const Engine::Handle<Engine::Camera> camera = CameraOf(viewer, current);
    const std::shared_ptr<Engine::RenderTexture> picture = TextureOf(viewer, current);
    // A camera that already has a target keeps it; only one without a target gets its picture
    // back.
    if (camera && !camera->targetTexture())
        camera->SetTargetTexture(picture);
    mainView->SetTexture(picture);
}

void ViewerPageLayout::PlaceWindow() {
    // The size on the page after scaling, used for the position alone; PlaceRect gets the unscaled
    // size.
    const Vector2 window = painterWindow->rect().size() * windowScale_;
    painterWindow->SetLocalScale(Vector3(windowScale_, windowScale_, 1));
    // At the top of the slot, centred across it.
    PlaceRect(*painterWindow, windowSlot_.x + std::max(0.0f, (windowSlot_.width - window.x) / 2),
              windowSlot_.yMax() - window.y, painterWindow->rect().width, painterWindow->rect().height);
    const Engine::Rect box = RectOf(area).rect();
    // Remembers the page size this placement was made for, so that OnLateUpdate can tell a resize
    // from a user's drag.
    placedFor_ = Vector2(box.width, box.height);
}

// ---- The page ----

ViewerPage ViewerPage::Build(Engine::Scene& scene, Handle<SceneObject> page, int pictureSize) {
    // Objects are created roughly from back to front, as the order among siblings decides what
    // lies over what. The handlers added here capture handles by value: `built` is a local and is
    // returned to the caller.
    ViewerPage built;
    // As `tavrisk view` sets it up, tools included.
    built.viewer = ViewerSetup::Build(scene, pictureSize, pictureSize, built.viewTools);

    built.root = Area(scene, "Scan Viewer", page, Vector2::zero, Vector2::one);

    Handle<SceneObject> bar =
        Area(scene, "Bar", built.root, Vector2(0, 1), Vector2(1, 1), Vector2(0, -kBarHeight));
    bar->AddComponent<Engine::Image>()->SetColor(Engine::Color(0.12f, 0.2f, 0.32f, 1));
    Handle<SceneObject> back =
        Area(scene, "Back Button", bar, Vector2(0, 0), Vector2(0, 1), Vector2(kBarInset, kBarInset),
             Vector2(kBarInset + kBarButtonWidth, -kBarInset));
    Handle<Engine::Image> backImage = back->AddComponent<Engine::Image>();
    backImage->SetColor(Engine::Color(0.15f, 0.45f, 0.85f, 1));
    built.backButton = back->AddComponent<Engine::Button>();
    built.backButton->SetTargetGraphic(backImage);
    Label(Area(scene, "Label", back, Vector2::zero, Vector2::one), kBarLabelSize, Engine::Color::white,
          "Back to Library", Engine::TextAnchor::MiddleCenter);
    // The page controller is looked up at the tap, so it need not exist while the page is built;
    // without one the tap does nothing.
    built.backButton->onClick().AddListener([] {
        if (Handle<MainPageController> pages = MainPageController::Instance())
            pages->FocusPage(static_cast<std::int32_t>(MainPageController::MainPage::SCAN_LIBRARY), true);
    });

    Handle<SceneObject> area =
        Area(scene, "Views", built.root, Vector2::zero, Vector2::one, Vector2::zero, Vector2(0, -kBarHeight));
    // Created before the pictures so that it lies behind them. Like them it has an empty rect
    // until the first layout pass.
    Handle<SceneObject> strip = Area(scene, "Small Views", area, Vector2::zero, Vector2::zero);
    built.root->AddComponent<Engine::Image>()->SetColor(Engine::Color(0.06f, 0.07f, 0.09f, 1));
    strip->AddComponent<Engine::Image>()->SetColor(Engine::Color(0.06f, 0.07f, 0.09f, 1));
    Handle<SceneObject> main = Area(scene, "Full Screen View", area, Vector2::zero, Vector2::zero);
    built.mainView = main->AddComponent<Engine::RawImage>();
    // Pointer events pass through the large picture to the gesture surface beneath. The small
    // pictures serve as their buttons' graphics instead.
    built.mainView->SetRaycastTarget(false);
    const auto title = [&scene](const Handle<SceneObject>& picture) {
        return Label(
            Area(scene, "Title", picture, Vector2(0, 1), Vector2(1, 1), Vector2(8, -32), Vector2(0, -4)), 16,
            Engine::Color(0.85f, 0.9f, 0.95f, 1), "", Engine::TextAnchor::MiddleLeft);
    };
    std::array<Handle<Engine::Text>, 4> titles{title(main)};
    for (int i = 0; i < 3; ++i) {
        Handle<SceneObject> small = Area(scene, "Small View", area, Vector2::zero, Vector2::zero);
        Handle<Engine::RawImage> picture = small->AddComponent<Engine::RawImage>();
        built.thumbnails[i] = small->AddComponent<Engine::Button>();
        built.thumbnails[i]->SetTargetGraphic(picture);
        titles[i + 1] = title(small);
    }

    // The gestures lie under the bar and the pictures (which catch no pointer); the panels over them.
    built.tools = ViewerTools::Build(scene, built.root, built.viewer);
    built.tools.root->transform().SetAsFirstSibling();
    // Has the same anchors and offsets as the "Views" area, so positions the layout works out for
    // that area also hold for the panels moved in here. Changing one of the two rects alone would
    // shift the panels.
    Handle<SceneObject> panels = Area(scene, "Viewer Panels", built.root, Vector2::zero, Vector2::one,
                                      Vector2::zero, Vector2(0, -kBarHeight));
    const Engine::Handle<Engine::Component> moved[] = {built.tools.colourPanel, built.tools.painterWindow};
    for (const Engine::Handle<Engine::Component>& panel : moved)
        if (panel)
            panel->transform().SetParent(&panels->transform());

    built.layout = built.root->AddComponent<ViewerPageLayout>();
    built.layout->area = area;
    built.layout->strip = strip;
    built.layout->titles = titles;
    built.layout->mainView = built.mainView;
    built.layout->colourPanel = built.tools.colourPanel;
    // The index matters: the layout resizes entry 0 from its right edge and entry 1 from its left.
    built.layout->barButtons[0] = back->transform().GetHandle<Engine::RectTransform>();
    built.layout->viewer = built.viewer;
    for (int i = 0; i < 3; ++i) {
        built.layout->thumbnails[i] = built.thumbnails[i]->sceneObject().GetComponent<Engine::RawImage>();
        const Handle<ViewerPageLayout> layout = built.layout;
        const Handle<FullscreenController> fullscreen = built.viewTools.fullscreen;
        // The handler captures the picture's index and not a view, because the layout changes
        // which view each picture shows. `shown` is read at the tap and so matches what is on
        // display.
        built.thumbnails[i]->onClick().AddListener([layout, fullscreen, i] {
            if (layout && fullscreen && !FullscreenController::ViewList().empty())
                fullscreen->SetFullscreenView(layout->shown[i]);
        });
    }

    // The painter's window opens on demand, so that it covers no view at start.
    if (Handle<SimpleWindow> window = built.tools.painterWindow) {
        // Starting inactive also makes the first opening count as a change in the layout, which
        // then places the window.
        window->sceneObject().SetActive(false);
        Handle<SceneObject> open =
            Area(scene, "Painter Button", bar, Vector2(1, 0), Vector2(1, 1),
                 Vector2(-kBarInset - kBarButtonWidth, kBarInset), Vector2(-kBarInset, -kBarInset));
        Handle<Engine::Image> openImage = open->AddComponent<Engine::Image>();
        openImage->SetColor(Engine::Color(0.15f, 0.45f, 0.85f, 1));
        built.painterButton = open->AddComponent<Engine::Button>();
        built.painterButton->SetTargetGraphic(openImage);
        Label(Area(scene, "Label", open, Vector2::zero, Vector2::one), kBarLabelSize, Engine::Color::white,
              "Transfer Function", Engine::TextAnchor::MiddleCenter);
        // Set only when there is a window. Otherwise the layout sees a window of size zero and
        // reserves no space for it.
        built.layout->painterWindow = window->transform().GetHandle<Engine::RectTransform>();
        built.layout->barButtons[1] = open->transform().GetHandle<Engine::RectTransform>();
        // Only flips the window's visibility; the next layout pass notices the opening and places
        // it.
        built.painterButton->onClick().AddListener([window] {
            if (window)
                window->sceneObject().SetActive(!window->sceneObject().activeSelf());
        });
    }

    built.framing = built.root->AddComponent<ViewerPageFraming>();
    built.framing->viewer = built.viewer;
    return built;
}

}  // namespace Tavrisk
