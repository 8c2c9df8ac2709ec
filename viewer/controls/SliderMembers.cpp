/*
 * Holds one list of named float accessors and finds the entry that fits a component's type.
 * Registration appends to the list; a look-up first makes sure that the volume's members are in
 * it, then scans it in order, so of two matches of one kind the earlier registration wins. The
 * pointers returned point into the list and may dangle once another registration makes it grow.
 */
#include "viewer/controls/SliderMembers.h"

#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

std::vector<SliderMembers::Member>& Members() {
    // Built on the first call, so registrations run from the static initialisers of other sources
    // find it ready whatever their order.
    static std::vector<SliderMembers::Member> members;
    return members;
}

void RegisterViewerMembers() {
    using V = VolumeComponent;
    SliderMembers::RegisterProperty<V>("opacity", &V::opacity, &V::SetOpacity);
    SliderMembers::RegisterProperty<V>("brightness", &V::brightness, &V::SetBrightness);
    SliderMembers::RegisterProperty<V>("contrast", &V::contrast, &V::SetContrast);
    SliderMembers::RegisterProperty<V>("valueRangeMin", &V::valueRangeMin, &V::SetValueRangeMin);
    SliderMembers::RegisterProperty<V>("valueRangeMax", &V::valueRangeMax, &V::SetValueRangeMax);
    SliderMembers::RegisterProperty<V>("cutValueRangeMin", &V::cutValueRangeMin, &V::SetCutValueRangeMin);
    SliderMembers::RegisterProperty<V>("cutValueRangeMax", &V::cutValueRangeMax, &V::SetCutValueRangeMax);
    SliderMembers::RegisterProperty<V>("gradientRangeMin", &V::gradientRangeMin, &V::SetGradientRangeMin);
    SliderMembers::RegisterProperty<V>("gradientRangeMax", &V::gradientRangeMax, &V::SetGradientRangeMax);
    SliderMembers::RegisterProperty<V>("cutGradientRangeMin", &V::cutGradientRangeMin,
                                       &V::SetCutGradientRangeMin);
    SliderMembers::RegisterProperty<V>("cutGradientRangeMax", &V::cutGradientRangeMax,
                                       &V::SetCutGradientRangeMax);
    SliderMembers::RegisterProperty<V>("surfaceThr", &V::surfaceThr, &V::SetSurfaceThr);
    SliderMembers::RegisterProperty<V>("surfaceAlpha", &V::surfaceAlpha, &V::SetSurfaceAlpha);
    SliderMembers::RegisterProperty<V>("shininess", &V::shininess, &V::SetShininess);
    SliderMembers::RegisterProperty<V>("resolution", &V::resolution, &V::SetResolution);
    SliderMembers::RegisterProperty<V>("maxSamplesAsFloat", &V::maxSamplesAsFloat, &V::SetMaxSamplesAsFloat);
}

std::vector<SliderMembers::Member>& Registry() {
    // The static initialiser runs the registration once. Add must use Members() and not
    // Registry(): coming through here would re-enter this initialiser while it is still running.
    static const bool once = [] {
        RegisterViewerMembers();
        return true;
    }();
    (void)once;
    return Members();
}

}  // namespace

void SliderMembers::Add(Member member) {
    Members().push_back(std::move(member));
}

const SliderMembers::Member* SliderMembers::Find(const Engine::Component& component, std::string_view name,
                                                 Kind kind) {
    for (const Member& m : Registry())
        if (m.kind == kind && m.name == name && m.holds(component))
            return &m;
    return nullptr;
}

const SliderMembers::Member* SliderMembers::Find(const Engine::Component& component, std::string_view name) {
    // Two passes, since a single one would return whichever kind was registered first.
    if (const Member* field = Find(component, name, Kind::Field))
        return field;
    return Find(component, name, Kind::Property);
}

}  // namespace Tavrisk
