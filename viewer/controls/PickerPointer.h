// PickerPointer: what the pickers share: the pointer's place over their image as fractions of it, what a
// press does, and the snap test of the one-axis controls. Main thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace Tavrisk::Detail {

// The pointer's local point in `image` (measured from its pivot) divided by the image's size, each part
// clamped to 0..1; none when the pointer's ray misses the image's plane or the image has no area.
inline std::optional<Engine::Vector2> NormalisedPointer(const Engine::RectTransform& image,
                                                        const Engine::PointerEventData& eventData) {
    Engine::Vector2 local;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            image, eventData.position, eventData.pressEventCamera(), local))
        return std::nullopt;
    const Engine::Rect r = image.rect();
    if (!(r.width > 0.0f) || !(r.height > 0.0f))
        return std::nullopt;
    return Engine::Vector2(Engine::Mathf::Clamp01(local.x / r.width),
                           Engine::Mathf::Clamp01(local.y / r.height));
}

// A press on a picker: an absolute one takes the pointer's place at once (as a drag does); a delta one
// only remembers it, as the origin of the first movement.
template <class Picker>
void PressPicker(Picker& picker, Engine::PointerEventData& eventData) {
    if (!picker.delta) {
        picker.OnDrag(eventData);
        return;
    }
    if (!picker.imageTransform)
        return;
    if (const auto p = NormalisedPointer(*picker.imageTransform, eventData))
        picker.localMousePos = *p;
}

// The first snap point within its affinity (a fraction of the range) of `v`, or `v` itself. Only the
// points that have an affinity take part.
inline float Snap1D(float v, float range, const std::vector<float>& snapTo,
                    const std::vector<float>& affinity) {
    const std::size_t n = snapTo.size() < affinity.size() ? snapTo.size() : affinity.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Engine::Mathf::Abs(v - snapTo[i]) < range * affinity[i])
            return snapTo[i];
    }
    return v;
}

}  // namespace Tavrisk::Detail
