// RenderViewSettings: the one active view of the viewer page for the gestures, the slice steps and the view
// tabs: the 3D view or one of the three slice views. Selecting a view shows only that view's slice renderer
// object and raises `OnScanViewChanged` (also when the view did not change); `SetActiveValue` steps the
// active slice plane within its limits, dropping a step that would leave them.
//
// `ActiveIndex`, `ActiveView` and `OnScanViewChanged` are process-wide (the 3D view at start) and outlive
// the component; the test reset restores them. `ScanViews` is ordered apart from `ScanView` and never
// converted into it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "foundation/Events.h"

namespace Tavrisk {

class ScanViewsEvent;
class SegmentButtonGroup;
class VolumeIntersectionRenderer;

class RenderViewSettings : public Engine::Component {
public:
    enum class ScanViews : std::int32_t { VOLUME = 0, TRANSVERSE = 1, SAGITTAL = 2, CORONAL = 3 };

    // One entry of the list: a view and the slice renderer that draws it (none for the 3D view).
    struct RenderViews {
        RenderViews() = default;
        RenderViews(int index, std::string name)
            : title(std::move(name)), view(static_cast<ScanViews>(index)) {}

        std::string title;
        ScanViews view = ScanViews::VOLUME;
        Engine::Handle<VolumeIntersectionRenderer> renderer;
        // Lower (x) and upper (y) bound of the renderer's plane offset for stepping.
        Engine::Vector2 rendererPlaneLimits{-0.5f, 0.5f};

        // Steps the plane offset by `newValue`, unless that leaves the limits (the step is dropped).
        void SetValue(float newValue) const;
        // The renderer's object is active exactly when `viewIndex` is this entry's view.
        void ChangeView(int viewIndex) const;
    };

    // ---- Process-wide ----
    static ScanViews ActiveView();
    static int ActiveIndexValue();
    // The change event of the active view (ScanViewsEvent, in viewer/ViewComponents.h).
    static ScanViewsEvent& OnScanViewChanged();
    static ScanViews GetActiveScanView() { return static_cast<ScanViews>(ActiveIndexValue()); }
    static bool VolumeViewActive() { return ActiveIndexValue() == 0; }

    // ---- Scene values ----
    // Entry i describes the view whose value is i.
    std::vector<RenderViews> renderViews;
    Engine::Handle<SegmentButtonGroup> segmentGroup;

    // Selects the view with value `k`: each entry shows or hides its renderer, then the view is announced.
    void SetActiveIndex(int k);
    int ActiveIndex() const { return ActiveIndexValue(); }
    // Steps the active view's slice plane by `newValue.y`; x is ignored. Throws std::out_of_range when the
    // list has no entry at the active index.
    void SetActiveValue(const Engine::Vector2& newValue);
};

}  // namespace Tavrisk
