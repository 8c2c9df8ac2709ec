// SliderSettings: a slider panel over one TransparentSlider: each linked member names a float member of a
// component (reached through SliderMembers), the slider's range while it is active and its starting value.
// See BaseSliderSettings for the panel's rules. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "viewer/controls/BaseSliderSettings.h"

namespace Tavrisk {

class TransparentSlider;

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

}  // namespace Tavrisk
