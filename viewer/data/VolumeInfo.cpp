/*
 * Keeps one set of static values per slice view and raises an event when an update call writes
 * one. `StateOf` turns a view into pointers to that view's values, so updates and getters share
 * one lookup and read a null pointer as "not a slice view". Each update stores first and notifies
 * second, so a listener that calls the getters already sees the new value. A rotation is derived
 * from a quarter-turn count private to the implementation, so it has to change through
 * `UpdateRotation` for the two to stay in step.
 */
#include "viewer/data/VolumeInfo.h"

#include "engine/core/StaticState.h"

namespace Tavrisk {

bool VolumeInfo::TranFlip = false;
bool VolumeInfo::CorFlip = false;
bool VolumeInfo::SagFlip = false;
float VolumeInfo::TranRotation = 0.0f;
float VolumeInfo::CorRotation = 0.0f;
float VolumeInfo::SagRotation = 0.0f;
float VolumeInfo::TranPlaneOffset = 0.0f;
float VolumeInfo::CorPlaneOffset = 0.0f;
float VolumeInfo::SagPlaneOffset = 0.0f;
ScanView VolumeInfo::CurrentView = ScanView::Volume;

namespace {

// Quarter turns of each view. The sagittal count starts one turn ahead of its rotation; the slice renderer's
// reset on each activation levels it.
std::int32_t tranRotationCount = 0;
std::int32_t corRotationCount = 0;
std::int32_t sagRotationCount = 1;

struct Notifications {
    VolumeInfo::FlipChange flip;
    VolumeInfo::RotationChange rotation;
    VolumeInfo::PlaneOffsetChange planeOffset;
};

// Built on the first call, so a static initializer elsewhere can add a listener regardless of
// initialization order.
Notifications& TheNotifications() {
    static Notifications notifications;
    return notifications;
}

// Tests start each case from the values of a fresh process, with no listeners.
void ResetAll() {
    // Plain assignments, so listeners hear nothing of the reset.
    VolumeInfo::TranFlip = VolumeInfo::CorFlip = VolumeInfo::SagFlip = false;
    VolumeInfo::TranRotation = VolumeInfo::CorRotation = VolumeInfo::SagRotation = 0.0f;
    VolumeInfo::TranPlaneOffset = VolumeInfo::CorPlaneOffset = VolumeInfo::SagPlaneOffset = 0.0f;
    VolumeInfo::CurrentView = ScanView::Volume;
    tranRotationCount = 0;
    corRotationCount = 0;
    // Must match the initial value at the definition, or a reset would differ from a fresh start.
    sagRotationCount = 1;
    TheNotifications().flip.RemoveAllListeners();
    TheNotifications().rotation.RemoveAllListeners();
    TheNotifications().planeOffset.RemoveAllListeners();
}

// The initializer runs for its side effect, the registration; the constant itself is not read.
[[maybe_unused]] const bool kResetRegistered = [] {
    Engine::StaticState::Register(&ResetAll);
    return true;
}();

// The stored flag, count, rotation and offset of a slice view; null members for any other view.
struct ViewState {
    bool* flip = nullptr;
    std::int32_t* count = nullptr;
    float* rotation = nullptr;
    float* planeOffset = nullptr;
};

// The braces fill `ViewState` by position. Rotation and plane offset are both `float*`, so
// swapping them would still compile. The pointers refer to statics and stay valid after the
// return.
ViewState StateOf(ScanView view) {
    switch (view) {
        case ScanView::Transverse:
            return {&VolumeInfo::TranFlip, &tranRotationCount, &VolumeInfo::TranRotation,
                    &VolumeInfo::TranPlaneOffset};
        case ScanView::Coronal:
            return {&VolumeInfo::CorFlip, &corRotationCount, &VolumeInfo::CorRotation,
                    &VolumeInfo::CorPlaneOffset};
        case ScanView::Sagittal:
            return {&VolumeInfo::SagFlip, &sagRotationCount, &VolumeInfo::SagRotation,
                    &VolumeInfo::SagPlaneOffset};
        default:
            return {};
    }
}

}  // namespace

// The returned wrapper only refers to the static event, so a temporary is enough to subscribe, and
// a token can be removed through a later wrapper.
VolumeInfo::Listeners<VolumeInfo::FlipChange> VolumeInfo::onFlipChange() {
    return Listeners<FlipChange>(TheNotifications().flip);
}
VolumeInfo::Listeners<VolumeInfo::RotationChange> VolumeInfo::onRotationChange() {
    return Listeners<RotationChange>(TheNotifications().rotation);
}
VolumeInfo::Listeners<VolumeInfo::PlaneOffsetChange> VolumeInfo::onPlaneOffsetChange() {
    return Listeners<PlaneOffsetChange>(TheNotifications().planeOffset);
}

void VolumeInfo::UpdateFlip(ScanView view, bool angle) {
    if (bool* flip = StateOf(view).flip)
        *flip = angle;
    FlipChanged(view, angle);
}

void VolumeInfo::UpdateRotation(ScanView view, std::int32_t count, bool total) {
    const ViewState state = StateOf(view);
    if (state.count == nullptr)
        return;
    // A stored 1 with a `count` of -2 gives -1, hence -90 degrees rather than 270. A total skips
    // the reduction: 6 is stored as 6 and gives 540 degrees, and a further relative turn of 1 then
    // gives 7 % 4 = 3, or 270.
    if (!total) {
        // Summed wide, so that a large stored count cannot overflow; the remainder keeps the sum's sign.
        count = static_cast<std::int32_t>((std::int64_t{count} + *state.count) % 4);
    }
    *state.count = count;
    // In float, so that a large count given as a total cannot overflow.
    *state.rotation = static_cast<float>(count) * 90.0f;
    RotationChanged(view, *state.rotation);
}

void VolumeInfo::UpdateSlice(ScanView view, float slice) {
    if (float* planeOffset = StateOf(view).planeOffset)
        *planeOffset = slice;
    PlaneOffsetChanged(view, slice);
}

// Stores nothing: called directly, it passes on the given value while the getters keep returning
// the stored one.
void VolumeInfo::FlipChanged(ScanView view, bool flip) {
    TheNotifications().flip.Invoke(view, flip);
}
void VolumeInfo::RotationChanged(ScanView view, float slice) {
    TheNotifications().rotation.Invoke(view, slice);
}
void VolumeInfo::PlaneOffsetChanged(ScanView view, float slice) {
    TheNotifications().planeOffset.Invoke(view, slice);
}

bool VolumeInfo::GetCurrentFlip() {
    return GetCurrentFlip(CurrentView);
}
float VolumeInfo::GetCurrentRotation() {
    return GetCurrentRotation(CurrentView);
}
float VolumeInfo::GetCurrentSlice() {
    return GetCurrentSlice(CurrentView);
}

bool VolumeInfo::GetCurrentFlip(ScanView view) {
    const bool* flip = StateOf(view).flip;
    // The null test comes first, so a view without state reads as false instead of being
    // dereferenced.
    return flip != nullptr && *flip;
}
float VolumeInfo::GetCurrentRotation(ScanView view) {
    const float* rotation = StateOf(view).rotation;
    return rotation != nullptr ? *rotation : 0.0f;
}
float VolumeInfo::GetCurrentSlice(ScanView view) {
    const float* planeOffset = StateOf(view).planeOffset;
    return planeOffset != nullptr ? *planeOffset : 0.0f;
}

}  // namespace Tavrisk
