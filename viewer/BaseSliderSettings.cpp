/*
 * Connects slider panels to float members that are looked up by name at each read or write. A
 * slider change goes through the active linked member to its component, while a change of index
 * moves the slider to another member's range and value. The two directions share the
 * updatingActiveIndex flag, which silences the change handlers while the slider itself is being
 * moved. When a volume becomes active, the stored starting values are written back first and the
 * slider is retargeted afterwards, so that it shows the restored value.
 */
#include "viewer/BaseSliderSettings.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "foundation/DeveloperMessages.h"
#include "viewer/SegmentButtonGroup.h"
#include "viewer/SliderMembers.h"
#include "viewer/TransparentRangeSlider.h"
#include "viewer/TransparentSlider.h"
#include "viewer/VolumeComponent.h"

namespace Tavrisk {
namespace {

// Marked noreturn because Lookup dereferences its pointer right after the call.
[[noreturn]] void NoSuchMember() {
    throw BaseSliderSettings::SliderException(std::string(
        Messages::DeveloperMessages::Bodies.at(Messages::DeveloperMessages::Headers::INVALID_MEMBER_NAME)));
}

// Finds a member by name, limited to one kind when a kind is given. An empty component handle ends
// in the same exception as an unknown name, so callers can dereference the component once this has
// returned.
const SliderMembers::Member& Lookup(const Engine::Handle<Engine::Component>& component,
                                    const std::string& name, const SliderMembers::Kind* kind = nullptr) {
    const Engine::Component* c = component.Get();
    const SliderMembers::Member* m = !c     ? nullptr
                                     : kind ? SliderMembers::Find(*c, name, *kind)
                                            : SliderMembers::Find(*c, name);
    if (!m)
        NoSuchMember();
    return *m;
}

// The value's place in min..max, 0 for an empty range.
float Fraction(float value, float min, float max) {
    // An empty range would divide by zero, hence the separate case. Otherwise 30 in 20..60 gives
    // 0.25, and values outside the range are held to 0 or 1.
    return min == max ? 0.0f : Engine::Mathf::Clamp01((value - min) / (max - min));
}

}  // namespace

// ---- The panel ----

void BaseSliderSettings::OnStart() {
    // Without a segment group the index set in the scene is used. Passing it through
    // ChangeActiveIndex also sets up the slider's range and value at the start.
    ChangeActiveIndex(segmentGroup ? segmentGroup->index() : activeIndexReference);
    // The listener captures this, so the token is kept for OnDestroy to remove it before the panel
    // goes away.
    activeListener_ =
        VolumeComponent::activeChanged().AddListener([this](bool on) { TrackActiveChanged(on); });
}

void BaseSliderSettings::OnDestroy() {
    VolumeComponent::activeChanged().RemoveListener(activeListener_);
}

void BaseSliderSettings::TrackActiveChanged(bool newScan) {
    if (newScan)
        ResetLinkedValues();
}

void BaseSliderSettings::SetField(const std::string& field, float newValue) {
    // Held in a local because Lookup takes the kind by pointer, where null means no restriction. A
    // property of the same name isn't accepted here.
    const SliderMembers::Kind kind = SliderMembers::Kind::Field;
    Lookup(component, field, &kind).set(*component, newValue);
}

void BaseSliderSettings::SetProperty(const std::string& property, float newValue) {
    const SliderMembers::Kind kind = SliderMembers::Kind::Property;
    Lookup(component, property, &kind).set(*component, newValue);
}

// ---- Linked members ----

SliderSettings::LinkedMember::LinkedMember(Engine::Handle<BaseSliderSettings> parent_,
                                           Engine::Handle<Engine::Component> component_, std::string name)
    : title(std::move(name)), component(std::move(component_)), parent(std::move(parent_)) {
}

// Writes to the entry's own component, which may differ from the one the panel holds.
void SliderSettings::LinkedMember::SetValue(const std::string& name, float newValue) const {
    Lookup(component, name).set(*component, newValue);
}

float SliderSettings::LinkedMember::GetValue(const std::string& name) const {
    return Lookup(component, name).get(*component);
}

void SliderSettings::LinkedMember::UpdateStartingValues() {
    // Takes the member's present value as the one ResetLinkedValues will write back later.
    startingValue = GetValue(reference);
}

void RangeSliderSettings::RangeLinkedMember::UpdateStartingValues() {
    LinkedMember::UpdateStartingValues();
    startingUpperValue = GetValue(upperReference);
}

// ---- One slider ----

void SliderSettings::SetLinkedValue(float newValue) {
    // Moving the slider during a retarget can call this handler; writing then would overwrite the
    // member with a value the user never chose.
    if (updatingActiveIndex)
        return;
    // A negative index turns into a huge unsigned one, so at() throws for it as it does for one
    // past the end.
    linkedMembers.at(static_cast<std::size_t>(activeIndex())).SetValue(newValue);
}

void SliderSettings::ResetLinkedValues() {
    // Restores every entry, not only the active one, and writes straight to the members without
    // going through the slider.
    for (const LinkedMember& entry : linkedMembers)
        entry.SetValue(entry.reference, entry.startingValue);
    ChangeActiveIndex(activeIndex());
}

void SliderSettings::ChangeActiveIndex(int newIndex) {
    // Must come before the slider is touched. Its destructor clears the flag on return and also
    // when a lookup below throws.
    const Retargeting retargeting(*this);
    const LinkedMember& entry = linkedMembers.at(static_cast<std::size_t>(newIndex));
    // Stored only after at() has accepted the index, so a bad index leaves the old choice in
    // place. It is stored even when there is no slider to move.
    activeIndexReference = newIndex;
    if (!slider)
        return;
    // Has to be read before the limits change. A slider at 30 in 20..60 gives 0.25, so with a new
    // range of 0..2 it starts at 0.5 and then moves to the member's value.
    const float f = Fraction(slider->value(), slider->minValue(), slider->maxValue());
    slider->SetMinValue(entry.minimumValue);
    slider->SetMaxValue(entry.maximumValue);
    slider->SetValueWithoutNotify(entry.minimumValue +
                                  std::max(f, 0.0f) * (entry.maximumValue - entry.minimumValue));
    slider->AnimateValueChange(entry.GetValue());
}

// ---- A range slider ----

void RangeSliderSettings::SetLowerLinkedValue(float newValue) {
    // The same guard as for the single slider; both handles need it, since a retarget moves both.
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
    // Each entry restores its lower member first and then its upper one.
    for (const RangeLinkedMember& entry : linkedMembers) {
        entry.SetValue(entry.reference, entry.startingValue);
        entry.SetValue(entry.upperReference, entry.startingUpperValue);
    }
    ChangeActiveIndex(activeIndex());
}

void RangeSliderSettings::ChangeActiveIndex(int newIndex) {
    const Retargeting retargeting(*this);
    const RangeLinkedMember& entry = linkedMembers.at(static_cast<std::size_t>(newIndex));
    activeIndexReference = newIndex;
    if (!rangeSlider)
        return;
    TransparentRangeSlider& s = *rangeSlider;
    // Both handles are measured against the old limits before these are replaced. Handles at 25
    // and 75 in 0..100 give 0.25 and 0.75, which a new range of 0..2 turns into 0.5 and 1.5.
    const float f = Fraction(s.value(), s.minValue(), s.maxValue());
    const float g = Fraction(s.valueMax(), s.minValue(), s.maxValue());
    s.SetMinValue(entry.minimumValue);
    s.SetMaxValue(entry.maximumValue);
    const float span = entry.maximumValue - entry.minimumValue;
    s.SetWithoutNotify(entry.minimumValue + std::max(f, 0.0f) * span,
                       entry.minimumValue + std::max(g, 0.0f) * span);
    // Both members are read here, so a wrong name in either throws after the index and limits have
    // already changed.
    s.AnimateValueChange(entry.GetValue(entry.reference), entry.GetValue(entry.upperReference));
}

}  // namespace Tavrisk
