#include "viewer/controls/SliderSnap.h"

#include "viewer/controls/PickerPointer.h"

namespace Tavrisk {

void SliderSnap::Set(float input, bool sendCallback) {
    // A snapped value is stored as the point is, unrounded: `value()` rounds it when read.
    const float v = Detail::Snap1D(ClampValue(input), maxValue() - minValue(), snapTo, snapAffinity);
    if (v == storedValue())
        return;
    StoreValue(v);
    UpdateVisuals();
    if (sendCallback)
        onValueChanged().Invoke(v);
}

}  // namespace Tavrisk
