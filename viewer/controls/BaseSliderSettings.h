// Slider panels: one slider (SliderSettings) or one range slider (RangeSliderSettings) edits one of
// several float members of a component, chosen by an index. Each choice is a linked member: a member's
// name (reached through SliderMembers), its slider range and its starting value. Changing the index
// retargets the slider (it keeps its relative place in the new range, then slides to the member's value,
// writing nothing meanwhile); moving the slider writes the active member; a newly active volume restores
// every member's starting value in list order and retargets the active one.
//
// The first index comes from the segment group when the panel starts. A name that matches no member fails
// with SliderException ("Reference does not match any Component field or property"); an index outside
// the list throws std::out_of_range. Main thread only.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "viewer/controls/SliderMembers.h"

namespace Tavrisk {

class SegmentButtonGroup;

class BaseSliderSettings : public Engine::Component {
public:
    class SliderException : public std::runtime_error {
    public:
        explicit SliderException(const std::string& message) : std::runtime_error(message) {}
    };

    // ---- Scene values ----
    Engine::Handle<Engine::Component> component;
    Engine::Handle<SegmentButtonGroup> segmentGroup;
    int activeIndexReference = 0;
    // Set while the slider is retargeted: its change handlers then write nothing.
    bool updatingActiveIndex = false;

    int activeIndex() const { return activeIndexReference; }
    void SetActiveIndex(int value) { ChangeActiveIndex(value); }

    virtual void ResetLinkedValues() = 0;
    virtual void ChangeActiveIndex(int newIndex) = 0;
    // A new active volume restores the starting values; the volume turning inactive changes nothing.
    void TrackActiveChanged(bool newScan);

    // The member `name` of `component` (only of `kind` when one is given); SliderException when it has none.
    static const SliderMembers::Member& Lookup(const Engine::Handle<Engine::Component>& component,
                                               const std::string& name,
                                               const SliderMembers::Kind* kind = nullptr);
    // The value's place in min..max, 0 for an empty range.
    static float Fraction(float value, float min, float max);

    // Write a field or a property of the panel's component.
    void SetField(const std::string& field, float newValue);
    void SetProperty(const std::string& property, float newValue);

    void OnStart() override;
    void OnDestroy() override;

protected:
    // Holds `updatingActiveIndex` while it lives, so that the slider's handlers write again however the
    // retarget ends.
    struct Retargeting {
        explicit Retargeting(BaseSliderSettings& panel) : panel(panel) { panel.updatingActiveIndex = true; }
        ~Retargeting() { panel.updatingActiveIndex = false; }
        Retargeting(const Retargeting&) = delete;
        Retargeting& operator=(const Retargeting&) = delete;
        BaseSliderSettings& panel;
    };

private:
    Engine::ListenerToken activeListener_;
};

}  // namespace Tavrisk
