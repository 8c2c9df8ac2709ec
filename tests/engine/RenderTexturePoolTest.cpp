/*
 * Exercises the pool that lends out render targets, then the copying and reading back of their
 * pixels. The pool tests work by pointer identity: a target that comes back under the same pointer
 * was reused, a different pointer means another one was handed out. The drawing tests send known
 * colours through Graphics::Blit into a target and fetch them again with ReadPixels or from a PNG.
 * The pool is reached through static calls, so its state would carry from test to test if the
 * fixture did not reset it on both sides. Tests that create or draw targets begin with
 * TAVRISK_REQUIRE_GL.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/StaticState.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace Engine {
namespace {

class RenderTexturePoolTest : public ::testing::Test {
protected:
    // Reset before as well as after, since several tests end with targets still checked out.
    void SetUp() override { StaticState::ResetAll(); }
    void TearDown() override { StaticState::ResetAll(); }
};

TEST_F(RenderTexturePoolTest, ReleasedTargetComesBackForTheSameKeyOnly) {
    auto first = RenderTexture::GetTemporary(64, 32, 24, TextureFormat::RGBAFloat);
    EXPECT_EQ(first->width(), 64);
    EXPECT_EQ(first->height(), 32);
    EXPECT_EQ(first->depthBits(), 24);
    EXPECT_EQ(first->format(), TextureFormat::RGBAFloat);
    auto second = RenderTexture::GetTemporary(64, 32, 24, TextureFormat::RGBAFloat);
    EXPECT_NE(first, second);  // taken targets are never shared

    // The local `first` keeps the object alive, so a new target cannot turn up at the same address
    // and make the pointer comparisons below pass or fail by chance.
    RenderTexture::ReleaseTemporary(first);
    // Another key does not get it: size, depth bits and format all count.
    for (auto other : {RenderTexture::GetTemporary(32, 64, 24, TextureFormat::RGBAFloat),
                       RenderTexture::GetTemporary(64, 32, 0, TextureFormat::RGBAFloat),
                       RenderTexture::GetTemporary(64, 32, 24, TextureFormat::RFloat)})
        EXPECT_NE(other, first);
    // The three misses above must leave the released target in the pool. `second` has the same key
    // but is still checked out, so `first` is the one free match.
    EXPECT_EQ(RenderTexture::GetTemporary(64, 32, 24, TextureFormat::RGBAFloat), first);
}

TEST_F(RenderTexturePoolTest, GivingBackATargetThePoolDidNotHandOutDoesNothing) {
    // Built directly with the same key that is asked for below, so a pool that wrongly took it in
    // would hand it out there.
    auto foreign = std::make_shared<RenderTexture>(16, 16, 0, TextureFormat::ARGB32);
    RenderTexture::ReleaseTemporary(foreign);
    RenderTexture::ReleaseTemporary(nullptr);
    EXPECT_NE(RenderTexture::GetTemporary(16, 16, 0, TextureFormat::ARGB32), foreign);

    // A target given back twice goes into the pool once.
    auto taken = RenderTexture::GetTemporary(8, 8);
    RenderTexture::ReleaseTemporary(taken);
    RenderTexture::ReleaseTemporary(taken);
    // Two requests in a row expose a double entry: the first drains the one free target, so the
    // second must get another. Stored twice, it would end up with two holders drawing into it.
    auto a = RenderTexture::GetTemporary(8, 8);
    auto b = RenderTexture::GetTemporary(8, 8);
    EXPECT_EQ(a, taken);
    EXPECT_NE(b, taken);
}

TEST_F(RenderTexturePoolTest, ATemporaryTargetGivesItsTargetBackWhenItGoesOutOfScopeAndOnlyOnce) {
    std::shared_ptr<RenderTexture> held;
    {
        const TemporaryTarget owner(8, 8, 0, TextureFormat::RFloat);
        // This extra reference keeps the object alive but not checked out. The checkout ends with
        // `owner`, however many shared pointers remain.
        held = owner.get();
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->format(), TextureFormat::RFloat);
        // The target taken by this check is not given back, so it cannot be what the request after
        // the scope finds.
        EXPECT_NE(RenderTexture::GetTemporary(8, 8, 0, TextureFormat::RFloat), held);  // still checked out
    }
    EXPECT_EQ(RenderTexture::GetTemporary(8, 8, 0, TextureFormat::RFloat), held);

    // Moving hands the target on: the moved-from owner gives back nothing, the new one gives it back once.
    TemporaryTarget first(4, 4);
    const std::shared_ptr<RenderTexture> target = first.get();
    TemporaryTarget second = std::move(first);
    // Reading a moved-from owner is intended here: empty is its defined state after a move.
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), target);
    TemporaryTarget third(4, 4);
    const std::shared_ptr<RenderTexture> replaced = third.get();
    third = std::move(second);  // the target `third` held goes back
    EXPECT_EQ(third.get(), target);
    // Takes `replaced` out again, which leaves no free 4 x 4 target. The next one to come back can
    // then only be `target`.
    EXPECT_EQ(RenderTexture::GetTemporary(4, 4), replaced);
    third.Release();
    // The second call finds an empty owner. Had it returned `target` again, both of the last two
    // requests would receive it.
    third.Release();
    EXPECT_FALSE(third);
    EXPECT_EQ(RenderTexture::GetTemporary(4, 4), target);
    EXPECT_NE(RenderTexture::GetTemporary(4, 4), target);
}

TEST_F(RenderTexturePoolTest, ATrimFreesTheFreeTargetsNobodyTookSinceTheLastAndKeepsTheRest) {
    TAVRISK_REQUIRE_GL();
    auto shared = RenderTexture::GetTemporary(16, 16, 24, TextureFormat::RGBAFloat);
    auto once = RenderTexture::GetTemporary(16, 16, 24, TextureFormat::RFloat);
    auto held = RenderTexture::GetTemporary(8, 8);
    // IsCreated() has to be true beforehand, or the checks after each trim could not tell a freed
    // target from one that was never created.
    for (const auto& target : {shared, once, held})
        ASSERT_TRUE(target->Create());
    RenderTexture::ReleaseTemporary(shared);
    RenderTexture::ReleaseTemporary(once);
    // Everything was taken since the pool was made: the first trim frees nothing.
    RenderTexture::ReleaseUntakenTemporaries();
    EXPECT_TRUE(shared->IsCreated());
    EXPECT_TRUE(once->IsCreated());

    // The next pass takes one key again; the other is left, freed and never handed out again. A target
    // still checked out is no one's to free.
    EXPECT_EQ(RenderTexture::GetTemporary(16, 16, 24, TextureFormat::RGBAFloat), shared);
    // Free again by the time of the trim, yet kept: what counts is having been taken since the
    // last trim. `once` lay free through the whole interval.
    RenderTexture::ReleaseTemporary(shared);
    RenderTexture::ReleaseUntakenTemporaries();
    EXPECT_TRUE(shared->IsCreated());
    EXPECT_FALSE(once->IsCreated());
    EXPECT_TRUE(held->IsCreated());
    EXPECT_NE(RenderTexture::GetTemporary(16, 16, 24, TextureFormat::RFloat), once);
    EXPECT_EQ(RenderTexture::GetTemporary(16, 16, 24, TextureFormat::RGBAFloat), shared);
    // A freed target that something still samples is made again.
    EXPECT_NE(once->ReadPixels(), nullptr);
}

TEST_F(RenderTexturePoolTest, RefusesInvalidTargets) {
    // Each line spoils one argument and leaves the others acceptable: a zero width, a depth of 32
    // bits, a format of None. The constructor throws, so no half-made target exists.
    EXPECT_THROW(RenderTexture(0, 8), std::invalid_argument);
    EXPECT_THROW(RenderTexture(8, 8, 32), std::invalid_argument);
    EXPECT_THROW(RenderTexture(8, 8, 0, TextureFormat::None), std::invalid_argument);
}

// ---- Read-back and copies (GL) ----

std::shared_ptr<Texture2D> Quadrants() {
    // Bottom left red, bottom right green, top left blue, top right white (4 x 4).
    auto texture = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32);
    // Row 0 is the bottom. Pixel (0, 3), for example, has y >= 2 and x < 2 and so becomes blue.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(
                x, y, y < 2 ? (x < 2 ? Color::red : Color::green) : (x < 2 ? Color::blue : Color::white));
    // Without blending, each texel fills a clean 16 x 16 block when the picture is enlarged to 64
    // x 64.
    texture->SetFilterMode(FilterMode::Point);
    texture->Apply();
    return texture;
}

TEST_F(RenderTexturePoolTest, BlitAndReadBackKeepTheBottomRowFirstAndPngTheTopRowFirst) {
    TAVRISK_REQUIRE_GL();
    auto target = std::make_shared<RenderTexture>(64, 64, 0, TextureFormat::ARGB32);
    Graphics::Blit(Quadrants(), target);
    auto pixels = target->ReadPixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->format(), TextureFormat::RGBA32);
    // The sample points lie inside the corner texels: 5 / 16 gives texel 0 and 60 / 16 gives texel
    // 3.
    EXPECT_COLOR_NEAR(pixels->GetPixel(5, 5), Color::red);
    EXPECT_COLOR_NEAR(pixels->GetPixel(60, 5), Color::green);
    EXPECT_COLOR_NEAR(pixels->GetPixel(5, 60), Color::blue);
    EXPECT_COLOR_NEAR(pixels->GetPixel(60, 60), Color::white);

    const Tavrisk::Testing::TempFolder folder;
    const auto path = folder / "quadrants.png";
    ASSERT_TRUE(target->WritePNG(path));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    auto image = ImageCodec::Decode(bytes);
    ASSERT_TRUE(image);
    // The index arithmetic below counts four bytes per pixel.
    ASSERT_EQ(image->channels, 4);
    // The file's first pixel is the picture's top left: blue.
    EXPECT_EQ(image->pixels[0], 0);
    EXPECT_EQ(image->pixels[2], 255);
    // Its last pixel is the bottom right: green.
    EXPECT_EQ(image->pixels[image->pixels.size() - 3], 255);
    EXPECT_EQ(image->pixels[image->pixels.size() - 4], 0);
}

TEST_F(RenderTexturePoolTest, FloatTargetsReadBackTheirValuesAndCopiesOntoThemselvesWork) {
    TAVRISK_REQUIRE_GL();
    auto source = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBAFloat);
    // 2.5 and -1 would be clamped by a format limited to 0..1. All four values are exact in binary
    // floating point, which allows the exact comparison below, and equal texels make filtering
    // irrelevant.
    source->SetPixels(std::vector<Color>(4, Color(2.5f, -1.0f, 0.25f, 1.0f)));
    source->Apply();
    auto target = RenderTexture::GetTemporary(32, 32, 0, TextureFormat::RGBAFloat);
    Graphics::Blit(source, target);
    // OpenGL leaves sampling a texture while drawing into it undefined, so a copy onto itself
    // needs more than a plain draw. The values must come through unchanged.
    Graphics::Blit(target, target);
    auto pixels = target->ReadPixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->format(), TextureFormat::RGBAFloat);
    EXPECT_EQ(pixels->GetPixel(16, 16), Color(2.5f, -1.0f, 0.25f, 1.0f));
    RenderTexture::ReleaseTemporary(target);
}

TEST_F(RenderTexturePoolTest, BlitWithAMaterialRunsItsProgramOnTheSource) {
    TAVRISK_REQUIRE_GL();
    RenderState state;
    // With culling off and a depth test that passes everything, neither winding nor stored depth
    // can drop fragments of the blit.
    state.cull = CullMode::Off;
    state.depthTest = CompareFunction::Always;
    auto shader = Shader::Register(ShaderSource{.name = "Test/SwapRedBlue",
                                                .vertex = R"(#version 300 es
in vec3 _Vertex;
in vec2 _UV;
out vec2 uv;
uniform mat4 _MatrixMVP;
void main() { uv = _UV; gl_Position = _MatrixMVP * vec4(_Vertex, 1.0); }
)",
                                                .fragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 color;
void main() { color = texture(_MainTex, uv).bgra; }
)",
                                                .state = state});
    EXPECT_EQ(Shader::Find("Test/SwapRedBlue"), shader);
    auto material = std::make_shared<Material>(shader);
    auto target = std::make_shared<RenderTexture>(64, 64);
    Graphics::Blit(Quadrants(), target, material);
    auto pixels = target->ReadPixels();
    ASSERT_NE(pixels, nullptr);
    // The swizzle .bgra exchanges the first and third channels: red (1, 0, 0) becomes (0, 0, 1).
    // Green sits in the middle and stays as it was.
    EXPECT_COLOR_NEAR(pixels->GetPixel(5, 5), Color::blue);  // red became blue
    EXPECT_COLOR_NEAR(pixels->GetPixel(5, 60), Color::red);
    EXPECT_COLOR_NEAR(pixels->GetPixel(60, 5), Color::green);
}

}  // namespace
}  // namespace Engine
