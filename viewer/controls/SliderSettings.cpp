/*
 * Routes one slider's value to whichever linked member is active, and moves the slider over when
 * another becomes active. SetLinkedValue carries changes outwards; ChangeActiveIndex brings in the
 * new member's limits and value. The outward path is closed during a switch, so the slider's own
 * adjustments are not written to a member.
 */
#include "viewer/controls/SliderSettings.h"

#include <algorithm>

#include "viewer/controls/TransparentSlider.h"

namespace Tavrisk {

// ---- Linked members ----

SliderSettings::LinkedMember::LinkedMember(Engine::Handle<BaseSliderSettings> parent_,
                                           Engine::Handle<Engine::Component> component_, std::string name)
    : title(std::move(name)), component(std::move(component_)), parent(std::move(parent_)) {
}

void SliderSettings::LinkedMember::SetValue(const std::string& name, float newValue) const {
    Lookup(component, name).set(*component, newValue);
}

float SliderSettings::LinkedMember::GetValue(const std::string& name) const {
    return Lookup(component, name).get(*component);
}

void SliderSettings::LinkedMember::UpdateStartingValues() {
    startingValue = GetValue(reference);
}

// ---- One slider ----

void SliderSettings::SetLinkedValue(float newValue) {
    if (updatingActiveIndex)
        return;
    linkedMembers.at(static_cast<std::size_t>(activeIndex())).SetValue(newValue);
}

void SliderSettings::ResetLinkedValues() {
    for (const LinkedMember& entry : linkedMembers)
        entry.SetValue(entry.reference, entry.startingValue);
    // Selecting the current index again makes the slider slide to the restored value.
    ChangeActiveIndex(activeIndex());
}

void SliderSettings::ChangeActiveIndex(int newIndex) {
    const Retargeting retargeting(*this);
    const LinkedMember& entry = linkedMembers.at(static_cast<std::size_t>(newIndex));
    activeIndexReference = newIndex;
    if (!slider)
        return;
    // Taken before the limits change, since it is relative to the old ones: 5 in 0..10 gives 0.5,
    // which in a new range 0..2 puts the handle at 1 before it slides to the member's value.
    const float f = Fraction(slider->value(), slider->minValue(), slider->maxValue());
    slider->SetMinValue(entry.minimumValue);
    slider->SetMaxValue(entry.maximumValue);
    slider->SetValueWithoutNotify(entry.minimumValue +
                                  std::max(f, 0.0f) * (entry.maximumValue - entry.minimumValue));
    slider->AnimateValueChange(entry.GetValue());
}

}  // namespace Tavrisk
