// RangeSliderSettings: a slider panel over one TransparentRangeSlider: each linked member names the float
// members of the lower and the upper handle. See BaseSliderSettings for the panel's rules. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "viewer/controls/SliderSettings.h"

namespace Tavrisk {

class TransparentRangeSlider;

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
