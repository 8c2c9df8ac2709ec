/*
 * Decodes image bytes into a fresh texture, settles the rectangle's size, then passes both on to
 * build the sprite.
 */
#include "foundation/ByteConverter.h"

#include "engine/graphics/Texture2D.h"
#include "engine/math/Rect.h"
#include "foundation/RectSettings.h"

namespace Tavrisk::Serialization {

std::shared_ptr<Engine::Sprite> ByteConverter::BytesToSprite(std::span<const std::uint8_t> file,
                                                             Dimensions dimensions) {
    auto texture = std::make_shared<Engine::Texture2D>(1, 1);
    texture->LoadImage(file);
    // One zero drops both given sizes: 64 x 0 takes the texture's own width and height, which are
    // read after the load and before the pointer is moved away.
    const bool sized = dimensions.width != 0 && dimensions.height != 0;
    const float width = static_cast<float>(sized ? dimensions.width : texture->width());
    const float height = static_cast<float>(sized ? dimensions.height : texture->height());
    using Settings::RectSettings;
    return Engine::Sprite::Create(std::move(texture), Engine::Rect(0.0f, 0.0f, width, height),
                                  RectSettings::AnchorVectors.at(RectSettings::Anchors::CENTRE_CENTRE));
}

}  // namespace Tavrisk::Serialization
