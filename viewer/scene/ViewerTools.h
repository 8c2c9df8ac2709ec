// ViewerTools: the viewer page's controls over the viewer scene, built in one place on a canvas: the
// gesture surface (orbit and zoom of the 3D view, slice swipes), the view settings with one entry per view,
// the colour panel (a tab strip over opacity, brightness and contrast and one slider that edits the chosen
// one) and the transfer-function painter in a floating window. `Build` wires them as the app holds them:
// the tabs retarget the panel, the slider writes the member, the slice swipes step the active slice plane,
// the pickers call the painter, and a newly active volume resets the panel and the camera. The gestures
// turn a pivot object ("ScanTarget") that the volume object is moved under.
//
// The Script* operations drive the controls as a user would (taps, drags and pinches staged on Input, each
// followed by `frame`, which must run one scene frame), for the command line and tests. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"

namespace Engine {
class SceneObject;
class Scene;
}  // namespace Engine

namespace Tavrisk {

class RenderViewSettings;
class ScanSliceManipulation;
class ScanTransformManipulation;
class SegmentButtonGroup;
class SimpleWindow;
class SliderSettings;
class TransferFunctionPainter;
class TransparentSlider;
class ViewerScene;

class ViewerTools {
public:
    // The colour panel's members, in the order of its tabs.
    enum class ColourMember { Opacity = 0, Brightness = 1, Contrast = 2 };

    // Builds the tools under `canvas` (a root canvas over the screen) for `viewer`. The volume gets a white
    // transfer function of 256 x 1 texels when it has none, for the painter to start from.
    static ViewerTools Build(Engine::Scene& scene, const Engine::Handle<Engine::SceneObject>& canvas,
                             const ViewerScene& viewer);
    // The 3D view's vertical field of view (degrees) that shows a volume of `extent` (its largest scale) from
    // the gestures' starting distance as 40 degrees did from 2.6 times its extent.
    static float FieldOfView(float extent);

    // ---- Scripted use ----
    using Frame = std::function<void()>;
    // Taps the member's tab, then moves the slider to `value` (held to the member's range by the slider).
    void ScriptColourValue(ColourMember member, float value, const Frame& frame) const;
    // One-finger drags over the 3D view: `yawDegrees` sideways, then `pitchDegrees` up or down.
    void ScriptOrbit(float yawDegrees, float pitchDegrees, const Frame& frame) const;
    // A two-finger pinch that moves the camera `distance` towards the volume (away for a negative one).
    void ScriptPinch(float distance, const Frame& frame) const;

    Engine::Handle<Engine::SceneObject> root;
    Engine::Handle<ScanTransformManipulation> orbit;
    Engine::Handle<ScanSliceManipulation> swipe;
    Engine::Handle<RenderViewSettings> views;
    Engine::Handle<SegmentButtonGroup> colourTabs;
    Engine::Handle<TransparentSlider> colourSlider;
    Engine::Handle<SliderSettings> colourPanel;
    Engine::Handle<SimpleWindow> painterWindow;
    Engine::Handle<TransferFunctionPainter> painter;
};

}  // namespace Tavrisk
