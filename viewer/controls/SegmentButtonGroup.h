// SegmentButtonGroup: a tab strip whose item buttons (the children of `itemHolder`) select one index. The
// highlight (`selectedArea`) slides under the chosen item (0.2 s unless custom, smoothstep easing) or jumps
// there; items can be disabled in some views; the index returns to `startingIndex` whenever a new volume
// becomes active. A click sets `index` (which, when it changes, raises `onValueChanged` and the item's
// `onClicked`) and then raises the now current item's `onClicked` once more.
//
// Listens from its creation to its destruction to its own change event, the viewport watcher, the
// volume's activation and the active view. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Events.h"
#include "viewer/render/RenderViewSettings.h"

namespace Tavrisk {

class IconButton;

class SegmentButtonGroup : public Engine::Component {
public:
    // One item: the name of its object, the views in which it is disabled, its button (found at start)
    // and the event its clicks raise.
    struct SegmentButtonItemEvent {
        explicit SegmentButtonItemEvent(std::string itemName) : name(std::move(itemName)) {}

        std::string name;
        std::vector<RenderViewSettings::ScanViews> blackListedViews;
        Engine::Handle<IconButton> button;
        EmptyEvent onClicked;
    };

    // ---- Scene values ----
    bool restrictedBasedOnView = false;
    bool animateTransitions = true;
    bool useCustomAnimationTime = false;
    float animationTime = 0.2f;
    int startingIndex = 0;
    Engine::Handle<Engine::RectTransform> itemHolder;
    Engine::Handle<Engine::RectTransform> selectedArea;
    IntEvent onValueChanged;
    // One entry per item, in item order (held by pointer: an event does not move).
    std::vector<std::unique_ptr<SegmentButtonItemEvent>> childEvents;

    int index() const { return _currentIndex; }
    // A different value is stored and announced; the same value does nothing.
    void SetIndex(int value);
    // Stores the index and moves the highlight there, announcing nothing.
    void SetWithoutNotify(int elementIndex);
    // The highlight back under the current item (after a change of the viewport).
    void Refresh();
    void Transition(int elementIndex);
    float GetSelectedAreaWidth(float childWidth) const;
    void MoveSelectedArea(const Engine::Vector3& newPosition, float newWidth);
    void RefreshChildEvents() { childEvents.clear(); }

    // ---- Listeners ----
    void OnValueChanged(int elementIndex);
    void TrackActiveChanged(bool newScan);
    void TrackScanViewChanged(RenderViewSettings::ScanViews newScanView);

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void SetUpItems();
    Engine::Routine Slide(int elementIndex);
    Engine::RectTransform* Item(int elementIndex) const;
    void RaiseClicked(int elementIndex);

    int _currentIndex = 0;
    Engine::Handle<Engine::HorizontalLayoutGroup> _layoutGroup;
    Engine::ListenerToken ownListener_, viewportListener_, activeListener_, viewListener_;
};

}  // namespace Tavrisk
