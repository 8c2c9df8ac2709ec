/*
 * Checks how textures store and return texels on the CPU, how volumes travel to the device and
 * back, and which sizes and rectangles are refused. The 2D tests write colours through SetPixel or
 * SetPixels and compare both the decoded view and the raw bytes. The 3D tests follow a volume
 * through Create, then SetPixelData with Apply or LoadPixelData, and then a readback, watching
 * whether a CPU copy remains. Tests that reach the device open with TAVRISK_REQUIRE_GL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"
#include "tests/engine/RenderTestSupport.h"

namespace Engine {
namespace {

// ---- Texel layouts ----

Color DecodeZero(TextureFormat format) {
    // Sixteen bytes hold one texel of the widest format listed below, RGBAFloat with four 4-byte
    // channels, so one buffer serves them all. The result depends on the format: zero bytes in
    // RHalf decode to alpha 1, because that format has no alpha to read.
    const std::uint8_t zeros[16] = {};
    return Texture::DecodeTexel(format, zeros);
}

struct FormatCase {
    TextureFormat format;
    Color written;
    Color expected;  // what a sampler would see
    // Largest error accepted per channel. A byte channel gets 1/255, one whole step; 0 demands the
    // exact value. RHalf has steps of about 2.4e-4 near 0.3, so rounding to nearest errs by at
    // most 1.2e-4, inside its 2e-4.
    float tolerance;
};

class TexelRoundTrip : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TexelRoundTrip, SetPixelThenGetPixelGivesTheFormatsView) {
    const FormatCase c = GetParam();
    // The sides differ so that mixing up x and y shows: (2, 1) is the last texel, index 1 * 3 + 2
    // = 5, while (1, 2) would lie outside.
    Texture2D texture(3, 2, c.format);
    texture.SetPixel(2, 1, c.written);
    const Color got = texture.GetPixel(2, 1);
    EXPECT_NEAR(got.r, c.expected.r, c.tolerance) << ToString(c.format);
    EXPECT_NEAR(got.g, c.expected.g, c.tolerance) << ToString(c.format);
    EXPECT_NEAR(got.b, c.expected.b, c.tolerance) << ToString(c.format);
    EXPECT_NEAR(got.a, c.expected.a, c.tolerance) << ToString(c.format);
    // The neighbours stay zero: the texel landed at (2, 1) only.
    EXPECT_EQ(texture.GetPixel(1, 1), DecodeZero(c.format));
    // Rows are packed without padding: RGB24 takes 6 * 3 = 18 bytes, with its 9-byte rows not
    // rounded up to 12.
    EXPECT_EQ(texture.GetRawTextureData().size(), 6 * BytesPerTexel(c.format));
}

// Channels a format cannot store are still written with telling values, such as 9, to prove they
// are dropped. Missing colour channels read back as 0 and a missing alpha as 1. The lambda names
// each case after its format, so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(
    Formats, TexelRoundTrip,
    ::testing::Values(
        FormatCase{TextureFormat::Alpha8, {0.2f, 0.4f, 0.6f, 0.8f}, {0, 0, 0, 0.8f}, 1 / 255.0f},
        FormatCase{TextureFormat::RHalf, {0.3f, 9, 9, 9}, {0.3f, 0, 0, 1}, 2e-4f},
        FormatCase{TextureFormat::RFloat, {-7.25f, 9, 9, 9}, {-7.25f, 0, 0, 1}, 0},
        FormatCase{TextureFormat::RGB24, {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 1}, 1 / 255.0f},
        FormatCase{TextureFormat::RGBA32, {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}, 1 / 255.0f},
        FormatCase{TextureFormat::ARGB32, {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}, 1 / 255.0f},
        FormatCase{TextureFormat::RGBAHalf, {0.5f, -2, 1000, 0.1f}, {0.5f, -2, 1000, 0.1f}, 0.05f},
        FormatCase{TextureFormat::RGBAFloat, {1.5f, -2, 1e6f, 0.1f}, {1.5f, -2, 1e6f, 0.1f}, 0}),
    [](const auto& info) { return std::string(ToString(info.param.format)); });

TEST(Texture2DTest, Argb32KeepsAlphaFirstInItsBytes) {
    Texture2D texture(1, 1, TextureFormat::ARGB32);
    texture.SetPixel(0, 0, Color(1, 0, 0, 0.5f));
    const auto& raw = texture.GetRawTextureData();
    // 0.5 * 255 is 127.5, which is rounded up here; truncation would store 127.
    EXPECT_EQ(raw[0], 128);  // A
    EXPECT_EQ(raw[1], 255);  // R
    EXPECT_EQ(raw[2], 0);
    EXPECT_EQ(raw[3], 0);
}

TEST(Texture2DTest, PixelsOutsideAreAddressedByTheWrapMode) {
    Texture2D texture(2, 2, TextureFormat::RGBA32);
    texture.SetPixels({Color::red, Color::green, Color::blue, Color::white});  // bottom row first
    EXPECT_EQ(texture.GetPixel(1, 0), Color::green);
    EXPECT_EQ(texture.GetPixel(0, 1), Color::blue);
    // Clamp applies here without being set: -5 becomes 0 and 7 becomes 1.
    EXPECT_EQ(texture.GetPixel(-5, 7), Color::blue);  // clamped to (0, 1)
    texture.SetWrapMode(TextureWrapMode::Repeat);
    // Repeat needs a remainder that is never negative. In C++ -1 % 2 is -1, yet the column wanted
    // is 1; row 2 wraps to 0.
    EXPECT_EQ(texture.GetPixel(-1, 2), Color::green);  // (1, 0)
    EXPECT_EQ(texture.GetPixel(3, 3), Color::white);   // (1, 1)
    // The wrap mode serves reads only. Were writes wrapped too, x = 5 would land on column 1 and
    // turn the green texel at index 1 black.
    texture.SetPixel(5, 0, Color::black);              // outside: ignored
    EXPECT_EQ(texture.GetPixels()[1], Color::green);
}

TEST(Texture2DTest, RefusesBadSizesAndPixelCounts) {
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
    EXPECT_THROW(Texture2D(4, Texture2D::kMaxSide + 1), std::invalid_argument);
    EXPECT_THROW(Texture2D(4, 4, TextureFormat::None), std::invalid_argument);
    Texture2D texture(2, 2);
    EXPECT_THROW(texture.SetPixels(std::vector<Color>(3)), std::invalid_argument);
    // Fifteen bytes cannot be shared evenly among four texels, whatever the texel size.
    EXPECT_THROW(texture.LoadRawTextureData(std::vector<std::uint8_t>(15)), std::invalid_argument);
    // Unlike the constructor, Reinitialize reports a bad size by returning false, and the old size
    // must survive the refusal.
    EXPECT_FALSE(texture.Reinitialize(0, 1, TextureFormat::RGBA32));
    EXPECT_EQ(texture.width(), 2);
    EXPECT_TRUE(texture.Reinitialize(5, 1, TextureFormat::RGB24));
    // 5 * 1 texels of 3 bytes, again with no padding to 16.
    EXPECT_EQ(texture.GetRawTextureData().size(), 15u);
}

// ---- Half floats ----

// ---- 3D textures (CPU side) ----

TEST(Texture3DTest, CreateRefusesSizesTheDeviceCannotHold) {
    EXPECT_EQ(Texture3D::Create(0, 4, 4, TextureFormat::RHalf), nullptr);
    EXPECT_EQ(Texture3D::Create(4, -1, 4, TextureFormat::RHalf), nullptr);
    // Together with the 2048 case below, this pins the longest accepted side from both directions.
    EXPECT_EQ(Texture3D::Create(2049, 1, 1, TextureFormat::RHalf), nullptr);
    EXPECT_EQ(Texture3D::Create(4, 4, 4, TextureFormat::None), nullptr);
    auto texture = Texture3D::Create(2048, 1, 1, TextureFormat::RHalf);
    ASSERT_NE(texture, nullptr);
    // 2048 texels of 2 bytes; the size is known before any data is set.
    EXPECT_EQ(texture->byteSize(), 4096u);
}

TEST(Texture3DTest, PixelDataMustFillTheVolumeExactly) {
    auto texture = Texture3D::Create(2, 3, 4, TextureFormat::RGBA32);
    ASSERT_NE(texture, nullptr);
    // One byte short of the 96 needed. The refused buffer must not be kept as the CPU copy either.
    EXPECT_FALSE(texture->SetPixelData(std::vector<std::uint8_t>(2 * 3 * 4 * 4 - 1)));
    EXPECT_FALSE(texture->hasCpuCopy());
    std::vector<std::uint8_t> bytes(2 * 3 * 4 * 4);
    bytes[((3 * 3 + 1) * 2 + 1) * 4] = 255;  // red of texel (1, 1, 3): z * 3 + y rows of 2
    ASSERT_TRUE(texture->SetPixelData(std::move(bytes)));
    const std::vector<Color> colors = texture->GetPixels();  // from the CPU copy, x fastest
    ASSERT_EQ(colors.size(), 24u);
    EXPECT_EQ(colors[(3 * 3 + 1) * 2 + 1], Color(1, 0, 0, 0));
    EXPECT_EQ(colors[0], Color(0, 0, 0, 0));
}

TEST(Texture3DTest, RHalfUploadsTheHalfFloatsAndReadsBackTheSameBits) {
    TAVRISK_REQUIRE_GL();
    constexpr int w = 5, h = 4, d = 3;
    auto texture = Texture3D::Create(w, h, d, TextureFormat::RHalf);
    ASSERT_NE(texture, nullptr);
    // Distinct bit patterns across the range: negative, subnormal, large, fractional values.
    std::vector<std::uint16_t> halves(w * h * d);
    // The remainder plus 1 never exceeds 0x7B00, which stays below 0x7C00, where infinities and
    // NaNs begin. That matters for the float comparison at the end, since a NaN equals nothing.
    // Odd indices get the sign bit: i = 1 gives 0x8FF2.
    for (std::size_t i = 0; i < halves.size(); ++i)
        halves[i] = static_cast<std::uint16_t>(0x0001 + i * 0x0FF1 % 0x7B00 + (i % 2 ? 0x8000 : 0));
    std::vector<std::uint8_t> bytes(halves.size() * 2);
    std::memcpy(bytes.data(), halves.data(), bytes.size());
    ASSERT_TRUE(texture->SetPixelData(bytes));
    ASSERT_TRUE(texture->Apply());
    EXPECT_FALSE(texture->hasCpuCopy());  // the loader's buffer is not kept
    // With the CPU copy gone, these bytes have to come back from the device.
    EXPECT_EQ(texture->GetPixelData(), bytes);
    // And as colours, layer by layer, x fastest.
    const std::vector<Color> colors = texture->GetPixels();
    ASSERT_EQ(colors.size(), halves.size());
    // Index 37 is texel (2, 3, 1): 1 * 20 + 3 * 5 + 2.
    EXPECT_EQ(colors[37].r, Half::ToFloat(halves[37]));
}

// Loaded in pieces of whole layers (here two layers a piece, so the last piece is short), the texels reach
// the device in order and no CPU copy is made; a read that stops leaves a texture that holds nothing.
TEST(Texture3DTest, LoadPixelDataStreamsWholeLayersAndStopsCleanly) {
    TAVRISK_REQUIRE_GL();
    constexpr int w = 3, h = 2, d = 5;
    constexpr std::size_t layer = w * h * 2;
    std::vector<std::uint8_t> bytes(layer * d);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 % 0x7B);  // finite halves, every byte distinct per layer
    auto texture = Texture3D::Create(w, h, d, TextureFormat::RHalf);
    ASSERT_NE(texture, nullptr);
    std::vector<std::size_t> pieces;
    std::size_t at = 0;
    ASSERT_TRUE(texture->LoadPixelData(
        [&](std::uint8_t* into, std::size_t size) {
            // The cursor simply advances, so the final comparison holds only if pieces are
            // requested in layer order.
            pieces.push_back(size);
            std::memcpy(into, bytes.data() + at, size);
            at += size;
            return true;
        },
        2 * layer + 1));
    // The limit of 25 bytes is rounded down to two whole layers of 12, so the 60 bytes arrive as
    // 24, 24 and 12.
    EXPECT_EQ(pieces, (std::vector<std::size_t>{2 * layer, 2 * layer, layer}));
    EXPECT_FALSE(texture->hasCpuCopy());
    EXPECT_EQ(texture->GetPixelData(), bytes);

    auto stopped = Texture3D::Create(w, h, d, TextureFormat::RHalf);
    int calls = 0;
    // The reader accepts the first layer and refuses the second; loading must then stop without a
    // third call.
    EXPECT_FALSE(stopped->LoadPixelData([&](std::uint8_t*, std::size_t) { return ++calls < 2; }, layer));
    EXPECT_EQ(calls, 2);
    // The layer already delivered must not leave a half-filled volume that can still be sampled or
    // read.
    EXPECT_EQ(stopped->PrepareForSampling(), 0u);
    EXPECT_TRUE(stopped->GetPixelData().empty());
}

TEST(Texture3DTest, ColourFormatsKeepTheirCpuCopy) {
    TAVRISK_REQUIRE_GL();
    for (TextureFormat format : {TextureFormat::Alpha8, TextureFormat::RGBA32, TextureFormat::RGBAFloat}) {
        auto texture = Texture3D::Create(3, 2, 2, format);
        ASSERT_NE(texture, nullptr);
        std::vector<std::uint8_t> bytes(texture->byteSize());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 % 61);  // small bytes: finite floats
        ASSERT_TRUE(texture->SetPixelData(bytes));
        ASSERT_TRUE(texture->Apply());
        // RHalf gives up its CPU copy on Apply, as tested above; these formats must not.
        EXPECT_TRUE(texture->hasCpuCopy()) << ToString(format);
        EXPECT_EQ(texture->GetPixelData(), bytes) << ToString(format);
    }
}

// ---- Sprites ----

TEST(SpriteTest, CoversARectangleInsideItsTexture) {
    auto texture = std::make_shared<Texture2D>(64, 32);
    auto sprite = Sprite::Create(texture, Rect(0, 0, 64, 32), Vector2(0.5f, 0.5f));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect(), Rect(0, 0, 64, 32));
    EXPECT_EQ(sprite->pivot(), Vector2(0.5f, 0.5f));

    // The refusals below are expected to log, one line each. Capturing starts only now, so the
    // count of three covers just those calls.
    Log::Quiet quiet;
    Log::Capture log;
    // One pixel too wide; the full 64 x 32 rectangle above shows that touching the edge is
    // allowed.
    EXPECT_EQ(Sprite::Create(texture, Rect(0, 0, 65, 32), Vector2()), nullptr);
    EXPECT_EQ(Sprite::Create(texture, Rect(-1, 0, 10, 10), Vector2()), nullptr);
    EXPECT_EQ(Sprite::Create(nullptr, Rect(0, 0, 1, 1), Vector2()), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
}  // namespace Engine
