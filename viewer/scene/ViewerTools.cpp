/*
 * Builds the viewer's control tree on a canvas, connects the controls by event listeners and
 * offers scripted input that drives them. Build makes the view entries, the gesture surface and,
 * when there is a volume, the colour panel and the painter window, filling one ViewerTools whose
 * handles later steps read. The listeners capture copies of handles, not the ViewerTools, so it
 * can be returned by value. The scripted operations work back from a wanted value to finger
 * positions and call the caller's frame function between moves.
 */
#include "viewer/scene/ViewerTools.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/IconButton.h"
#include "viewer/controls/Picker1D.h"
#include "viewer/controls/Picker2D.h"
#include "viewer/controls/SegmentButtonGroup.h"
#include "viewer/controls/SimpleWindow.h"
#include "viewer/controls/SliderSettings.h"
#include "viewer/controls/TransparentSlider.h"
#include "viewer/data/VolumeBlendMode.h"
#include "viewer/render/RenderViewSettings.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/tools/ScanSliceManipulation.h"
#include "viewer/tools/ScanTransformManipulation.h"
#include "viewer/tools/TransferFunctionPainter.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::Handle;
using Engine::RectTransform;
using Engine::SceneObject;
using Engine::Vector2;

const Color kPanel(0.12f, 0.12f, 0.14f, 0.85f);
const Color kHighlight(0.25f, 0.45f, 0.8f, 1.0f);

// Degrees of turn per pixel of a one-finger drag.
constexpr float kRotationSpeed = 0.5f;

// A rectangle under `parent`, its pivot at its lower-left corner, `position` from the parent's lower-left
// corner (or, with `anchor` (1, 1), from its upper-right corner, measured inwards).
Handle<SceneObject> Place(Engine::Scene& scene, const Handle<SceneObject>& parent, const std::string& name,
                          const Vector2& position, const Vector2& size,
                          const Vector2& anchor = Vector2::zero) {
    // The pivot equals the anchor, so the position is the distance between matching corners of
    // child and parent. With anchor (1, 1) and position (10, 10) the anchored position becomes
    // (-10, -10), a gap of 10 on the right and at the top.
    Handle<SceneObject> object = scene.CreateObject<RectTransform>(name, parent);
    auto& rect = dynamic_cast<RectTransform&>(object->transform());
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(
        Vector2(anchor.x > 0 ? -position.x : position.x, anchor.y > 0 ? -position.y : position.y));
    return object;
}

Handle<Engine::Image> Fill(const Handle<SceneObject>& object, const Color& colour) {
    Handle<Engine::Image> image = object->AddComponent<Engine::Image>();
    image->SetColor(colour);
    return image;
}

Handle<RectTransform> RectOf(const Handle<SceneObject>& object) {
    return object->transform().GetHandle<RectTransform>();
}

Handle<Engine::Text> Label(Engine::Scene& scene, const Handle<SceneObject>& parent, const std::string& text) {
    Handle<SceneObject> object = scene.CreateObject<RectTransform>("Label", parent);
    auto& rect = dynamic_cast<RectTransform&>(object->transform());
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetSizeDelta(Vector2::zero);
    Handle<Engine::Text> label = object->AddComponent<Engine::Text>();
    label->SetText(text);
    label->SetFontSize(12);
    label->SetAlignment(Engine::TextAnchor::MiddleCenter);
    label->SetRaycastTarget(false);
    return label;
}

// The white transfer function the painter starts from: multiplied into the data, it changes nothing.
std::shared_ptr<Engine::Texture2D> WhiteTransferFunction() {
    auto texture = std::make_shared<Engine::Texture2D>(256, 1);
    for (int x = 0; x < 256; ++x)
        texture->SetPixel(x, 0, Color::white);
    texture->SetWrapMode(Engine::TextureWrapMode::Clamp);
    texture->Apply();
    return texture;
}

// Maps by name instead of casting, so the two enumerations may number their views differently.
// Volume, or a value outside the enumeration, reaches the return after the switch.
RenderViewSettings::ScanViews EntryOf(ScanView view) {
    switch (view) {
        case ScanView::Transverse:
            return RenderViewSettings::ScanViews::TRANSVERSE;
        case ScanView::Sagittal:
            return RenderViewSettings::ScanViews::SAGITTAL;
        case ScanView::Coronal:
            return RenderViewSettings::ScanViews::CORONAL;
        case ScanView::Volume:
            break;
    }
    return RenderViewSettings::ScanViews::VOLUME;
}

void BuildViews(ViewerTools& tools, const ViewerScene& viewer) {
    tools.views = tools.root->AddComponent<RenderViewSettings>();
    const char* titles[] = {"Volume", "Transverse", "Sagittal", "Coronal"};
    // The titles must follow the numeric order of ScanViews, because the loop below uses its
    // enumerators as indices into these entries.
    for (int i = 0; i < 4; ++i)
        tools.views->renderViews.emplace_back(i, titles[i]);
    // If two slices show the same view, the later one wins; an entry without a slice is left as it
    // was created.
    for (const ViewerScene::Slice& slice : viewer.slices)
        tools.views->renderViews[static_cast<std::size_t>(EntryOf(slice.view))].renderer = slice.renderer;
}

// Runs after BuildViews, since the swipe listener copies the handle in tools.views; copied earlier
// it would be empty and swipes would do nothing. Without a volume object no pivot is made and no
// load listener is added.
void BuildGestures(Engine::Scene& scene, ViewerTools& tools, const ViewerScene& viewer) {
    Handle<SceneObject> surface = scene.CreateObject<RectTransform>("Gestures", tools.root);
    auto& rect = dynamic_cast<RectTransform&>(surface->transform());
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetSizeDelta(Vector2::zero);
    Fill(surface, Color::clear);
    tools.orbit = surface->AddComponent<ScanTransformManipulation>();
    tools.orbit->mainCamera = viewer.viewCamera;
    if (viewer.volumeObject) {
        // The gestures turn a pivot that holds the volume, so that the volume's own rotation (the scan's
        // orientation) survives a reset.
        Handle<SceneObject> pivot = scene.CreateObject("ScanTarget");
        // The pivot takes the volume's position before adopting it, so that turning the pivot
        // turns the volume in place instead of swinging it round a distant point.
        pivot->transform().SetPosition(viewer.volumeObject->transform().position());
        viewer.volumeObject->transform().SetParent(&pivot->transform(), true);
        tools.orbit->scanTarget = pivot->transform().GetHandle<Engine::Transform>();
        // A completed load levels the pivot first, so that the scan's orientation given to the volume right
        // after it is the volume's own (listeners added now run before those added at start).
        Handle<ScanTransformManipulation> orbit = tools.orbit;
        // The event belongs to the loader class, so it can fire after these tools are gone; hence
        // the test of the handle. The flag is ignored, so the view resets for either value, and
        // the starting distance is read at that moment, not now.
        VolumeFileLoader::LoadingComplete().AddListener([orbit](bool) {
            if (orbit)
                orbit->ResetView(Engine::Vector3::zero, Engine::Vector3(0, 0, orbit->startingDistance));
        });
    }
    tools.orbit->rotationSpeed = kRotationSpeed;
    tools.swipe = surface->AddComponent<ScanSliceManipulation>();
    Handle<RenderViewSettings> views = tools.views;
    tools.swipe->onSliceSwipe.AddListener([views](const Vector2& step) {
        if (views)
            views->SetActiveValue(step);
    });
}

// The volume must exist, as its default values are read here. Control runs from a tab to the
// panel's active index, and from the slider to the member which that index selects.
void BuildColourPanel(Engine::Scene& scene, ViewerTools& tools, const ViewerScene& viewer) {
    Handle<SceneObject> panel = Place(scene, tools.root, "ColourPanel", Vector2(10, 10), Vector2(300, 70));
    Fill(panel, kPanel);

    // The highlight lies under the items, which are laid side by side.
    Handle<SceneObject> highlight = Place(scene, panel, "Selected", Vector2(0, 40), Vector2(100, 30));
    Fill(highlight, kHighlight)->SetRaycastTarget(false);
    Handle<SceneObject> items = Place(scene, panel, "Tabs", Vector2(0, 40), Vector2(300, 30));
    // This order is shared by the tabs, the child events, the members table below and the
    // ColourMember enumeration, which are matched by index. A new entry has to go into each of
    // them at the same place.
    const char* names[] = {"Opacity", "Brightness", "Contrast"};
    for (int i = 0; i < 3; ++i) {
        Handle<SceneObject> item =
            Place(scene, items, names[i], Vector2(100.0f * static_cast<float>(i), 0), Vector2(100, 30));
        Fill(item, Color::clear);
        Label(scene, item, names[i]);
    }
    tools.colourTabs = panel->AddComponent<SegmentButtonGroup>();
    tools.colourTabs->itemHolder = RectOf(items);
    tools.colourTabs->selectedArea = RectOf(highlight);
    for (const char* name : names)
        tools.colourTabs->childEvents.push_back(
            std::make_unique<SegmentButtonGroup::SegmentButtonItemEvent>(name));

    Handle<SceneObject> sliderObject = Place(scene, panel, "Slider", Vector2(10, 10), Vector2(220, 20));
    Fill(sliderObject, Color(0.3f, 0.3f, 0.32f, 1));
    Handle<SceneObject> fillArea = Place(scene, sliderObject, "Fill Area", Vector2::zero, Vector2(220, 20));
    Handle<SceneObject> fill = Place(scene, fillArea, "Fill", Vector2::zero, Vector2::zero);
    Fill(fill, kHighlight)->SetRaycastTarget(false);
    Handle<SceneObject> handleArea =
        Place(scene, sliderObject, "Handle Area", Vector2::zero, Vector2(220, 20));
    Handle<SceneObject> handle = Place(scene, handleArea, "Handle", Vector2::zero, Vector2(10, 0));
    RectOf(handle)->SetPivot(Vector2(0.5f, 0.5f));
    Fill(handle, Color::white);
    Handle<SceneObject> text = Place(scene, panel, "Value", Vector2(240, 10), Vector2(50, 20));
    tools.colourSlider = sliderObject->AddComponent<TransparentSlider>();
    tools.colourSlider->SetFillRect(RectOf(fill));
    tools.colourSlider->SetHandleRect(RectOf(handle));
    tools.colourSlider->displayText = Label(scene, text, "");

    tools.colourPanel = panel->AddComponent<SliderSettings>();
    tools.colourPanel->component = viewer.volume;
    tools.colourPanel->segmentGroup = tools.colourTabs;
    tools.colourPanel->slider = tools.colourSlider;
    // One row per tab. Opacity runs from 0 to 1, brightness and contrast from -1 to 1 with 0 in
    // the middle; the starting values come from the volume, so the panel agrees with its defaults.
    struct Member {
        const char* reference;
        float min, max, starting;
    } members[] = {{"opacity", 0, 1, viewer.volume->defaultOpacity()},
                   {"brightness", -1, 1, viewer.volume->defaultBrightness()},
                   {"contrast", -1, 1, viewer.volume->defaultContrast()}};
    for (int i = 0; i < 3; ++i) {
        SliderSettings::LinkedMember entry(tools.colourPanel, viewer.volume, names[i]);
        entry.reference = members[i].reference;
        entry.minimumValue = members[i].min;
        entry.maximumValue = members[i].max;
        entry.startingValue = members[i].starting;
        tools.colourPanel->linkedMembers.push_back(entry);
    }
    Handle<SliderSettings> settings = tools.colourPanel;
    tools.colourTabs->onValueChanged.AddListener([settings](int index) {
        if (settings)
            settings->SetActiveIndex(index);
    });
    tools.colourSlider->onValueChanged().AddListener([settings](float value) {
        if (settings)
            settings->SetLinkedValue(value);
    });
}

// Gives two results: the image is returned for the painter, and the picker comes back through the
// last parameter, from which P is deduced, for the caller to configure and connect.
template <class P>
Handle<Engine::RawImage> PickerImage(Engine::Scene& scene, const Handle<SceneObject>& parent,
                                     const std::string& name, const Vector2& position, const Vector2& size,
                                     Handle<P>& picker) {
    Handle<SceneObject> object = Place(scene, parent, name, position, size);
    picker = object->AddComponent<P>();
    return object->AddComponent<Engine::RawImage>();
}

// The centred pivot puts the middle of the marker on the picked point. It takes no raycasts, so a
// press on the marker still reaches the picker beneath.
Handle<RectTransform> Marker(Engine::Scene& scene, const Handle<SceneObject>& parent, const Vector2& size) {
    Handle<SceneObject> marker = Place(scene, parent, "Handle", Vector2::zero, size);
    RectOf(marker)->SetPivot(Vector2(0.5f, 0.5f));
    Fill(marker, Color(1, 1, 1, 0.6f))->SetRaycastTarget(false);
    return RectOf(marker);
}

// Needs a volume. Its transfer function is put in place first, because the painter copies it in
// the last step, after the images, pickers and listeners are set up.
void BuildPainter(Engine::Scene& scene, ViewerTools& tools, const ViewerScene& viewer) {
    if (!viewer.volume->tfData())
        viewer.volume->SetTfData(WhiteTransferFunction());
    Handle<SceneObject> window =
        Place(scene, tools.root, "TransferFunctionWindow", Vector2(10, 10), Vector2(230, 250), Vector2::one);
    Fill(window, kPanel);
    Handle<SceneObject> bar = Place(scene, window, "Title", Vector2(0, 230), Vector2(230, 20));
    Fill(bar, Color(0.2f, 0.2f, 0.24f, 1));
    Label(scene, bar, "Transfer function");
    Handle<SceneObject> content = Place(scene, window, "Content", Vector2::zero, Vector2(230, 230));
    tools.painterWindow = window->AddComponent<SimpleWindow>();
    tools.painterWindow->dragRectTransform = RectOf(bar);
    tools.painterWindow->windowContent = content;

    tools.painter = window->AddComponent<TransferFunctionPainter>();
    TransferFunctionPainter& painter = *tools.painter;
    painter.volumeComponent = viewer.volume;
    Handle<Picker1D> hue, alpha, size;
    Handle<Picker2D> shade, paint;
    painter.colorPickerImage = PickerImage(scene, content, "Hue", Vector2(10, 205), Vector2(210, 16), hue);
    painter.shadePickerImage =
        PickerImage(scene, content, "Shade", Vector2(10, 95), Vector2(100, 100), shade);
    painter.alphaPickerImage =
        PickerImage(scene, content, "Opacity", Vector2(120, 95), Vector2(16, 100), alpha);
    painter.brushSizePickerImage =
        PickerImage(scene, content, "Brush", Vector2(146, 95), Vector2(74, 16), size);
    painter.transferFunctionImage =
        PickerImage(scene, content, "TransferFunction", Vector2(10, 10), Vector2(210, 70), paint);
    hue->SetHandleRect(Marker(scene, painter.colorPickerImage->sceneObject().GetHandle(), Vector2(2, 0)));
    shade->SetHandleRect(Marker(scene, painter.shadePickerImage->sceneObject().GetHandle(), Vector2(6, 6)));
    alpha->SetDirection(Picker1D::Direction::BottomToTop);
    alpha->SetHandleRect(Marker(scene, painter.alphaPickerImage->sceneObject().GetHandle(), Vector2(0, 2)));
    // The brush picker works in its own range of 1 to 32 and its listener passes that value on
    // unchanged, while the other pickers' listeners pass normalised values.
    size->SetMinValue(1);
    size->SetMaxValue(32);
    painter.brushSizePickerImage->SetColor(Color(0.4f, 0.4f, 0.44f, 1));
    size->SetHandleRect(
        Marker(scene, painter.brushSizePickerImage->sceneObject().GetHandle(), Vector2(2, 0)));
    paint->SetHandleRect(
        Marker(scene, painter.transferFunctionImage->sceneObject().GetHandle(), Vector2(10, 10)));
    for (int k = 0; k < 2; ++k) {
        Handle<SceneObject> swatch =
            Place(scene, content, "Brush " + std::to_string(k),
                  Vector2(146.0f + 40.0f * static_cast<float>(k), 140), Vector2(30, 30));
        painter.colorImage.push_back(swatch->AddComponent<Engine::RawImage>());
        Handle<TransferFunctionPainter> owner = tools.painter;
        swatch->AddComponent<Engine::Button>()->onClick().AddListener([owner, k] {
            if (owner)
                owner->selectColor(k);
        });
    }

    Handle<TransferFunctionPainter> owner = tools.painter;
    hue->onValueChanged().AddListener([owner, hue](float) {
        if (owner && hue)
            owner->setColorValue(hue->normalizedValue());
    });
    shade->onValueChanged().AddListener([owner, shade](const Vector2&) {
        if (owner && shade)
            owner->setShadeValue(shade->normalizedValue());
    });
    alpha->onValueChanged().AddListener([owner, alpha](float) {
        if (owner && alpha)
            owner->setAlphaValue(alpha->normalizedValue());
    });
    size->onValueChanged().AddListener([owner](float v) {
        if (owner)
            owner->setBrushSizeValue(v);
    });
    Handle<VolumeComponent> volume = viewer.volume;
    // The blend mode is switched only from Disabled, so a mode already chosen is kept. If the
    // volume has gone, the stroke still reaches the painter.
    paint->onValueChanged().AddListener([owner, paint, volume](const Vector2&) {
        if (!owner || !paint)
            return;
        // The first paint lets the transfer function colour the volume.
        if (volume && volume->tfDataBlendMode() == VolumeBlendMode::Disabled)
            volume->SetTfDataBlendMode(VolumeBlendMode::Multiply);
        owner->paintToTexture(paint->normalizedValue());
    });
    // The painter works on its own copy of the volume's transfer function from the start.
    tools.painter->UpdateTransferFunctionTex();
}

// Stages a drag of finger 0 from `from` by `by` in frames of at most 40 pixels (the first one past the drag
// threshold, so that the whole path counts).
void ScriptDrag(const Vector2& from, const Vector2& by, const ViewerTools::Frame& frame) {
    // A drag of 100 pixels takes ceil(2.5) = 3 steps of about 33 pixels. The minimum of one step
    // keeps the division below valid for a zero offset.
    const int steps = std::max(1, static_cast<int>(std::ceil(by.magnitude() / 40.0f)));
    Engine::Input::BeginTouch(0, from);
    frame();
    for (int i = 1; i <= steps; ++i) {
        // Positions are computed from the start rather than added up, so rounding errors do not
        // gather and the last step, with a factor of exactly 1, lands on the end point.
        Engine::Input::MoveTouch(0, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
        frame();
    }
    Engine::Input::EndTouch(0);
    frame();
    frame();
}

// A point of the gesture surface that no panel covers.
Vector2 OpenPoint() {
    // The painter window starts out reaching 240 units in from the right and 260 down from the
    // top, so at one unit per pixel the centre clears it on a screen wider than 480 or higher than
    // 520.
    return Vector2(Engine::Canvas::screenSize().x * 0.5f, Engine::Canvas::screenSize().y * 0.5f);
}

}  // namespace

// Creation order matters twice: the views come before the gestures that use them, and the gesture
// surface comes before the panels, so that they lie over it. Without a volume the colour and
// painter handles stay empty, which ScriptColourValue checks for.
ViewerTools ViewerTools::Build(Engine::Scene& scene, const Handle<SceneObject>& canvas,
                               const ViewerScene& viewer) {
    ViewerTools tools;
    tools.root = scene.CreateObject<RectTransform>("ViewerTools", canvas);
    auto& rect = dynamic_cast<RectTransform&>(tools.root->transform());
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetSizeDelta(Vector2::zero);
    BuildViews(tools, viewer);
    BuildGestures(scene, tools, viewer);
    if (viewer.volume) {
        BuildColourPanel(scene, tools, viewer);
        BuildPainter(scene, tools, viewer);
    }
    return tools;
}

// At 2.6 times the extent, 40 degrees covers a half-height of 2.6 * extent * tan(20). The factor
// 1.3 is that 2.6 divided by 2, so the formula stands for a camera at distance 2. An extent of 1
// gives 2 * atan(0.473), about 50.6 degrees.
float ViewerTools::FieldOfView(float extent) {
    constexpr float kDegrees = 180.0f / 3.14159265f;
    return 2.0f * std::atan(1.3f * extent * std::tan(20.0f / kDegrees)) * kDegrees;
}

// Takes the user's path: the tap makes the tabs select the member, and the slider's change event
// then writes the value to it. The frame function must advance Engine::Time, or the wait below
// does not end.
void ViewerTools::ScriptColourValue(ColourMember member, float value, const Frame& frame) const {
    if (!colourTabs || !colourSlider)
        return;
    const int index = static_cast<int>(member);
    auto* item = colourTabs->itemHolder->GetChild(index).As<RectTransform>().Get();
    if (!item)
        return;
    // Corners 0 and 2 are opposite, so their mean is the tab's centre. It is used directly as a
    // screen point, which needs a canvas whose world units are screen pixels.
    const auto corners = item->GetWorldCorners();
    Engine::EventSystem::current().Tap(
        Vector2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f));
    // The slider slides to the member's value first; a move during the slide would be overtaken by it.
    const double settled = Engine::Time::time() + colourSlider->animationTime + 0.05;
    // Runs at least one frame, even with an animation time of 0; the extra 0.05 seconds is a
    // margin past the end of the slide.
    do
        frame();
    while (Engine::Time::time() < settled);
    colourSlider->SetValue(value);
    frame();
}

// Turns angles into pixels with the surface's own speed: 45 degrees at 0.5 degrees per pixel is a
// drag of 90 pixels, made in three steps of 30. A speed of zero or less is refused before the
// division.
void ViewerTools::ScriptOrbit(float yawDegrees, float pitchDegrees, const Frame& frame) const {
    if (!orbit || orbit->rotationSpeed <= 0.0f)
        return;
    if (yawDegrees != 0.0f)
        ScriptDrag(OpenPoint(), Vector2(yawDegrees / orbit->rotationSpeed, 0), frame);
    if (pitchDegrees != 0.0f)
        ScriptDrag(OpenPoint(), Vector2(0, pitchDegrees / orbit->rotationSpeed), frame);
}

void ViewerTools::ScriptPinch(float distance, const Frame& frame) const {
    if (!orbit || distance == 0.0f)
        return;
    // The fingers open 10 pixels each first: that begins both drags, which measure no change yet.
    const Vector2 centre = OpenPoint();
    // When closing, the fingers start further apart by the whole travel, so they cannot meet or
    // cross. For a travel of 100 pixels they start 200 apart, open to 220 and end at 120.
    const float start = 100.0f + (distance < 0 ? std::abs(distance) * orbit->zoomSensitivity : 0.0f);
    Vector2 a = centre - Vector2(start * 0.5f + 10, 0), b = centre + Vector2(start * 0.5f + 10, 0);
    // Both touches begin, and later end, between the same two frames, so no frame shows a single
    // finger that could be taken for a one-finger drag.
    Engine::Input::BeginTouch(0, centre - Vector2(start * 0.5f, 0));
    Engine::Input::BeginTouch(1, centre + Vector2(start * 0.5f, 0));
    frame();
    Engine::Input::MoveTouch(0, a);
    Engine::Input::MoveTouch(1, b);
    frame();
    // Then in steps of at most 40 pixels of distance, each above the zoom threshold.
    const float total = distance * orbit->zoomSensitivity;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(total) / 40.0f)));
    for (int i = 0; i < steps; ++i) {
        // Half of the step goes to each finger, so the centre stays put. A positive half moves the
        // fingers apart, a negative one together.
        const float half = total / static_cast<float>(steps) * 0.5f;
        a.x -= half;
        b.x += half;
        Engine::Input::MoveTouch(0, a);
        Engine::Input::MoveTouch(1, b);
        frame();
    }
    Engine::Input::EndTouch(0);
    Engine::Input::EndTouch(1);
    frame();
    frame();
}

}  // namespace Tavrisk
