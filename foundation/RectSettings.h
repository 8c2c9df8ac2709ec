// RectSettings: the nine anchor points of a rectangle, as normalised 2D points (x from left 0 to right 1,
// y from bottom 0 to top 1). Sliders use them as pivots, and sprites made from image bytes are centred on
// `CENTRE_CENTRE`.
//
// Constants: read them from any thread.
#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "foundation/ConstantMap.h"

namespace Tavrisk::Settings {

class RectSettings {
public:
    enum class Anchors : std::int32_t {
        LEFT_TOP = 0,
        CENTRE_TOP = 1,
        RIGHT_TOP = 2,
        LEFT_CENTRE = 3,
        CENTRE_CENTRE = 4,
        RIGHT_CENTRE = 5,
        LEFT_BOTTOM = 6,
        CENTRE_BOTTOM = 7,
        RIGHT_BOTTOM = 8,
    };

    static constexpr auto AnchorVectors = MakeConstantMap<Anchors, Engine::Vector2>({
        {Anchors::LEFT_TOP, {0.0f, 1.0f}},
        {Anchors::CENTRE_TOP, {0.5f, 1.0f}},
        {Anchors::RIGHT_TOP, {1.0f, 1.0f}},
        {Anchors::LEFT_CENTRE, {0.0f, 0.5f}},
        {Anchors::CENTRE_CENTRE, {0.5f, 0.5f}},
        {Anchors::RIGHT_CENTRE, {1.0f, 0.5f}},
        {Anchors::LEFT_BOTTOM, {0.0f, 0.0f}},
        {Anchors::CENTRE_BOTTOM, {0.5f, 0.0f}},
        {Anchors::RIGHT_BOTTOM, {1.0f, 0.0f}},
    });
};

}  // namespace Tavrisk::Settings
