/*
 * Ties a slider panel to named members of one component. At start the panel takes its first index
 * through ChangeActiveIndex, then listens to the shared active-volume event, which runs
 * ResetLinkedValues on each activation until OnDestroy removes the listener. Writes resolve the
 * member's name through Lookup on every call, so a bad name throws before anything is stored.
 */
#include "viewer/controls/BaseSliderSettings.h"

#include "engine/math/Mathf.h"
#include "foundation/DeveloperMessages.h"
#include "viewer/controls/SegmentButtonGroup.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

[[noreturn]] void NoSuchMember() {
    throw BaseSliderSettings::SliderException(std::string(
        Messages::DeveloperMessages::Bodies.at(Messages::DeveloperMessages::Headers::INVALID_MEMBER_NAME)));
}

}  // namespace

// An empty component handle and an unknown name end in the same exception, so a caller that gets a
// reference can use it unchecked.
const SliderMembers::Member& BaseSliderSettings::Lookup(const Engine::Handle<Engine::Component>& component,
                                                        const std::string& name,
                                                        const SliderMembers::Kind* kind) {
    const Engine::Component* c = component.Get();
    const SliderMembers::Member* m = !c     ? nullptr
                                     : kind ? SliderMembers::Find(*c, name, *kind)
                                            : SliderMembers::Find(*c, name);
    if (!m)
        NoSuchMember();
    return *m;
}

// In 10..30, 15 gives 5 / 20 = 0.25 and 40 is held at 1. Equal bounds return early because the
// division would be by zero.
float BaseSliderSettings::Fraction(float value, float min, float max) {
    return min == max ? 0.0f : Engine::Mathf::Clamp01((value - min) / (max - min));
}

// ---- The panel ----

void BaseSliderSettings::OnStart() {
    ChangeActiveIndex(segmentGroup ? segmentGroup->index() : activeIndexReference);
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
    const SliderMembers::Kind kind = SliderMembers::Kind::Field;
    Lookup(component, field, &kind).set(*component, newValue);
}

void BaseSliderSettings::SetProperty(const std::string& property, float newValue) {
    const SliderMembers::Kind kind = SliderMembers::Kind::Property;
    Lookup(component, property, &kind).set(*component, newValue);
}

}  // namespace Tavrisk
