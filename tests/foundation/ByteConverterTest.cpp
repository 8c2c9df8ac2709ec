/*
 * Checks the making of a sprite from image bytes, using a PNG that the fixture encodes itself, so
 * no picture file is needed. Two marked corners go through encoding and decoding and are read back
 * from the sprite's texture. The other test feeds bytes that are no image, then a size larger than
 * the picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/Texture2D.h"
#include "foundation/ByteConverter.h"
#include "tests/support/SceneFixture.h"

namespace Tavrisk::Serialization {
namespace {

using Engine::Color32;

class ByteConverterTest : public Engine::Testing::SceneFixture {
protected:
    // A 4 x 3 picture whose lower-left pixel is red and upper-right one blue, as PNG bytes.
    static std::vector<std::uint8_t> Picture() {
        Engine::Texture2D texture(4, 3);
        // Green fills all 4 x 3 = 12 pixels first; done after the corners, it would wipe them out.
        texture.SetPixels32(std::vector<Color32>(12, Color32(0, 255, 0, 255)));
        texture.SetPixel(0, 0, Engine::Color(1, 0, 0, 1));
        texture.SetPixel(3, 2, Engine::Color(0, 0, 1, 1));
        return texture.EncodeToPNG();
    }
};

TEST_F(ByteConverterTest, MakesACentredSpriteOfTheGivenOrOwnSize) {
    struct Case {
        Dimensions dimensions;
        float width, height;
    };
    const Case cases[] = {
        {Dimensions(), 4, 3},
        {Dimensions(2, 1), 2, 1},
        {Dimensions(2, 0), 4, 3},  // one side zero: the texture's own size
        {Dimensions(0, 2), 4, 3},
    };
    const std::vector<std::uint8_t> png = Picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dimensions.width << " x " << c.dimensions.height);
        auto sprite = ByteConverter::BytesToSprite(png, c.dimensions);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->rect().x, 0.0f);
        EXPECT_EQ(sprite->rect().y, 0.0f);
        EXPECT_EQ(sprite->rect().width, c.width);
        EXPECT_EQ(sprite->rect().height, c.height);
        EXPECT_EQ(sprite->pivot(), Engine::Vector2(0.5f, 0.5f));
        // The texture stays 4 wide even where the sprite covers 2 x 1, so the size selects a part
        // and does not scale. Marks in opposite corners reveal a flip on either axis.
        ASSERT_EQ(sprite->texture()->width(), 4);
        EXPECT_EQ(sprite->texture()->GetPixel(0, 0), Engine::Color(1, 0, 0, 1));
        EXPECT_EQ(sprite->texture()->GetPixel(3, 2), Engine::Color(0, 0, 1, 1));
    }
}

TEST_F(ByteConverterTest, UndecodableBytesShowTheBlankTextureTheyStartedFrom) {
    Engine::Log::Quiet quiet;
    // In place before the conversion, because the failed decode must leave at least one line in
    // it.
    Engine::Log::Capture log;
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    auto sprite = ByteConverter::BytesToSprite(junk);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 1.0f);
    EXPECT_EQ(sprite->rect().height, 1.0f);
    EXPECT_EQ(sprite->texture()->GetPixel(0, 0), Engine::Color(0, 0, 0, 0));
    EXPECT_FALSE(log.Lines().empty());

    // A size beyond the picture makes no sprite.
    EXPECT_FALSE(ByteConverter::BytesToSprite(Picture(), Dimensions(8, 8)));
}

}  // namespace
}  // namespace Tavrisk::Serialization
