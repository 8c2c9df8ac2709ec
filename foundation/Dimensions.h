// Dimensions: a width and a height in pixels; (0, 0) by default, which asks for an image's own size.
//
// A plain value: copy it freely and use it from any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

struct Dimensions {
    std::int32_t width = 0;
    std::int32_t height = 0;

    constexpr Dimensions() = default;
    constexpr Dimensions(std::int32_t width_, std::int32_t height_) : width(width_), height(height_) {}
};

}  // namespace Tavrisk
