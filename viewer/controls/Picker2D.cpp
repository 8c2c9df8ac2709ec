/*
 * Turns pointer positions over a rectangle into a two-component value and shows it through the
 * handle's anchors. A drag is normalised against the rectangle, then read as an absolute place or,
 * with delta, as movement since the last stored position. Set stores the value and moves the
 * handle before it raises the event, so listeners find both up to date.
 */
#include "viewer/controls/Picker2D.h"

#include <cstddef>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "viewer/controls/PickerPointer.h"

namespace Tavrisk {

using Engine::Mathf;
using Engine::Vector2;

void Picker2D::OnCreate() {
    imageTransform = transform().GetHandle<Engine::RectTransform>();
}

void Picker2D::Set(const Vector2& input, bool sendCallback) {
    Vector2 v(Mathf::Clamp(input.x, minValue_.x, maxValue_.x),
              Mathf::Clamp(input.y, minValue_.y, maxValue_.y));
    const Vector2 range = maxValue_ - minValue_;
    // Points and affinities pair by index; surplus entries in the longer list are ignored.
    const std::size_t n = snapTo.size() < snapAffinity.size() ? snapTo.size() : snapAffinity.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The first point within reach wins, even if a later one is nearer. Affinity (0.3, 0.4)
        // over a range of (10, 10) scales to (3, 4), a reach of 5.
        if (Vector2::Distance(v, snapTo[i]) < Vector2::Scale(snapAffinity[i], range).magnitude()) {
            v = snapTo[i];
            break;
        }
    }
    if (!alwaysInvoke && Vector2::Distance(v, value_) <= std::numeric_limits<float>::denorm_min())
        return;
    value_ = v;
    UpdateVisuals();
    if (sendCallback)
        onValueChanged_.Invoke(v);
}

Vector2 Picker2D::normalizedValue() const {
    auto fraction = [](float v, float min, float max) {
        return min == max ? 0.0f : Mathf::Clamp01((v - min) / (max - min));
    };
    return {fraction(value_.x, minValue_.x, maxValue_.x), fraction(value_.y, minValue_.y, maxValue_.y)};
}

void Picker2D::SetNormalizedValue(const Vector2& fraction) {
    const Vector2 f(Mathf::Clamp01(fraction.x), Mathf::Clamp01(fraction.y));
    SetValue(minValue_ + Vector2::Scale(f, maxValue_ - minValue_));
}

void Picker2D::UpdateVisuals() {
    if (!imageTransform || !handleRect_)
        return;
    const Vector2 f = normalizedValue();
    handleRect_->SetAnchors(f, f);
}

void Picker2D::OnPointerClick(Engine::PointerEventData& eventData) {
    Detail::PressPicker(*this, eventData);
}

void Picker2D::OnDrag(Engine::PointerEventData& eventData) {
    if (!imageTransform)
        return;
    const auto p = Detail::NormalisedPointer(*imageTransform, eventData);
    if (!p)
        return;
    if (!delta)
        SetNormalizedValue(*p);
    else if (Engine::Input::GetMouseButton(0) && !Engine::Input::GetKey(Engine::KeyCode::LeftShift))
        SetValue(*p - localMousePos);
    // Stored even when the button or Shift test blocked the write, so the next movement starts
    // from here and does not jump.
    localMousePos = *p;
}

}  // namespace Tavrisk
