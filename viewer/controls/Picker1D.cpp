#include "viewer/controls/Picker1D.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "viewer/controls/PickerPointer.h"

namespace Tavrisk {

using Engine::Mathf;
using Engine::Vector2;

void Picker1D::OnCreate() {
    imageTransform = transform().GetHandle<Engine::RectTransform>();
}

void Picker1D::Set(float input, bool sendCallback) {
    float v = Mathf::Clamp(input, minValue_, maxValue_);
    // A snapped value is not clamped again: a snap point outside the range is taken as it is.
    v = Detail::Snap1D(v, maxValue_ - minValue_, snapTo, snapAffinity);
    if (!alwaysInvoke && v == value_)
        return;
    value_ = v;
    UpdateVisuals();
    if (sendCallback)
        onValueChanged_.Invoke(v);
}

float Picker1D::normalizedValue() const {
    if (minValue_ == maxValue_)
        return 0.0f;
    return Mathf::Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Picker1D::SetNormalizedValue(float fraction) {
    SetValue(minValue_ + Mathf::Clamp01(fraction) * (maxValue_ - minValue_));
}

void Picker1D::UpdateVisuals() {
    if (!imageTransform || !handleRect_)
        return;
    float f = normalizedValue();
    if (reverseValue())
        f = 1.0f - f;
    if (axis() == Axis::Horizontal)
        handleRect_->SetAnchors(Vector2(f, 0.0f), Vector2(f, 1.0f));
    else
        handleRect_->SetAnchors(Vector2(0.0f, f), Vector2(1.0f, f));
}

void Picker1D::OnPointerDown(Engine::PointerEventData& eventData) {
    Detail::PressPicker(*this, eventData);
}

void Picker1D::OnDrag(Engine::PointerEventData& eventData) {
    if (!imageTransform)
        return;
    const auto p = Detail::NormalisedPointer(*imageTransform, eventData);
    if (!p)
        return;
    const int a = static_cast<int>(axis());
    if (!delta) {
        float t = (*p)[a];
        if (reverseValue())
            t = 1.0f - t;
        SetValue(minValue_ + (maxValue_ - minValue_) * t);
    } else {
        // The displacement itself, not scaled by the range; a reversed picker counts it the other way, as
        // its absolute mode mirrors the position.
        const float d = (*p)[a] - localMousePos[a];
        SetValue(reverseValue() ? -d : d);
    }
    localMousePos = *p;
}

}  // namespace Tavrisk
