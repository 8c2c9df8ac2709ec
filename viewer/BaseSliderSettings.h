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
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace Tavrisk {

class SegmentButtonGroup;
class TransparentRangeSlider;
class TransparentSlider;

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

class SliderSettings : public BaseSliderSettings {
public:
    class LinkedMember {
    public:
        LinkedMember() = default;
        LinkedMember(Engine::Handle<BaseSliderSettings> parent, Engine::Handle<Engine::Component> component,
                     std::string name);
        virtual ~LinkedMember() = default;

        std::string title;
        Engine::Handle<Engine::Component> component;
        Engine::Handle<BaseSliderSettings> parent;
        std::string reference;
        float startingValue = 0.0f;
        float minimumValue = 0.0f;
        float maximumValue = 1.0f;

        virtual void SetValue(const std::string& reference, float newValue) const;
        virtual float GetValue(const std::string& reference) const;
        virtual void UpdateStartingValues();
        void SetValue(float newValue) const { SetValue(reference, newValue); }
        float GetValue() const { return GetValue(reference); }
    };

    Engine::Handle<TransparentSlider> slider;
    std::vector<LinkedMember> linkedMembers;

    // The slider's change handler: writes the active member, unless the slider is being retargeted.
    void SetLinkedValue(float newValue);
    void RefreshLinkedFields() { linkedMembers.clear(); }
    void ResetLinkedValues() override;
    void ChangeActiveIndex(int newIndex) override;
};

class RangeSliderSettings : public BaseSliderSettings {
public:
    class RangeLinkedMember : public SliderSettings::LinkedMember {
    public:
        using LinkedMember::LinkedMember;

        // The member the upper handle edits (`reference` is the lower one's).
        std::string upperReference;
        float startingUpperValue = 0.0f;

        void UpdateStartingValues() override;
        void SetUpperValue(float newValue) const { SetValue(upperReference, newValue); }
        float GetUpperValue() const { return GetValue(upperReference); }
    };

    Engine::Handle<TransparentRangeSlider> rangeSlider;
    std::vector<RangeLinkedMember> linkedMembers;

    void SetLowerLinkedValue(float newValue);
    void SetUpperLinkedValue(float newValue);
    void RefreshLinkedFields() { linkedMembers.clear(); }
    void ResetLinkedValues() override;
    void ChangeActiveIndex(int newIndex) override;
};

}  // namespace Tavrisk
