// ByteConverter: image bytes (PNG or JPEG: scan thumbnails, the profile avatar) to a sprite centred on its
// middle (RectSettings CENTRE_CENTRE).
//
// Main thread only (textures are).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/graphics/Sprite.h"
#include "foundation/Dimensions.h"

namespace Tavrisk::Serialization {

class ByteConverter {
public:
    // Decodes `file` into a new texture and makes a sprite of its rectangle (0, 0, width, height): the size
    // of `dimensions` when both are non-zero, else the texture's own. Bytes that cannot be decoded are not
    // reported as such: the texture stays the 1 x 1 (transparent) texture the decode started from, with a log
    // line, and the sprite shows it. None (with a log line) when `dimensions` reach beyond the texture.
    static std::shared_ptr<Engine::Sprite> BytesToSprite(std::span<const std::uint8_t> file,
                                                         Dimensions dimensions = {});
};

}  // namespace Tavrisk::Serialization
