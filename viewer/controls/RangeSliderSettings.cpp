/*
 * Carries edits between a two-handled slider and the pair of float members that the active entry
 * names. Handle changes are written to that entry; a change of index gives the slider the entry's
 * limits and animates it to the entry's values. A reset writes back each entry's starting pair and
 * then retargets the slider in the same way.
 */
#include "viewer/controls/RangeSliderSettings.h"

#include <algorithm>

#include "viewer/controls/TransparentRangeSlider.h"

namespace Tavrisk {

// ---- Linked members ----

void RangeSliderSettings::RangeLinkedMember::UpdateStartingValues() {
    LinkedMember::UpdateStartingValues();
    startingUpperValue = GetValue(upperReference);
}

// ---- A range slider ----

void RangeSliderSettings::SetLowerLinkedValue(float newValue) {
    if (updatingActiveIndex)
        return;
    const RangeLinkedMember& entry = linkedMembers.at(static_cast<std::size_t>(activeIndex()));
    entry.SetValue(entry.reference, newValue);
}

void RangeSliderSettings::SetUpperLinkedValue(float newValue) {
    if (updatingActiveIndex)
        return;
    const RangeLinkedMember& entry = linkedMembers.at(static_cast<std::size_t>(activeIndex()));
    entry.SetValue(entry.upperReference, newValue);
}

void RangeSliderSettings::ResetLinkedValues() {
    for (const RangeLinkedMember& entry : linkedMembers) {
        entry.SetValue(entry.reference, entry.startingValue);
        entry.SetValue(entry.upperReference, entry.startingUpperValue);
    }
    ChangeActiveIndex(activeIndex());
}

void RangeSliderSettings::ChangeActiveIndex(int newIndex) {
    const Retargeting retargeting(*this);
    // at() throws for a bad index, before the stored index changes.
    const RangeLinkedMember& entry = linkedMembers.at(static_cast<std::size_t>(newIndex));
    activeIndexReference = newIndex;
    if (!rangeSlider)
        return;
    TransparentRangeSlider& s = *rangeSlider;
    // Both fractions must be read before the limits change. A fraction of 0.2 in a new range of
    // 100..200 starts the handle at 120, from where it animates to the member's value.
    const float f = Fraction(s.value(), s.minValue(), s.maxValue());
    const float g = Fraction(s.valueMax(), s.minValue(), s.maxValue());
    s.SetMinValue(entry.minimumValue);
    s.SetMaxValue(entry.maximumValue);
    const float span = entry.maximumValue - entry.minimumValue;
    s.SetWithoutNotify(entry.minimumValue + std::max(f, 0.0f) * span,
                       entry.minimumValue + std::max(g, 0.0f) * span);
    s.AnimateValueChange(entry.GetValue(entry.reference), entry.GetValue(entry.upperReference));
}

}  // namespace Tavrisk
