/*
 * Checks materials as stores of named values, the lookup of shaders by name and tag, and programs
 * that really draw. The first two groups need no graphics context. In the third, FullScreen
 * registers a shader, a Material made from it carries values and keywords, and Run draws it into a
 * small float target and gives back one pixel, so that a test comes down to comparing colours.
 * Static state is reset before and after each drawing test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"
#include "tests/engine/RenderTestSupport.h"

namespace Engine {
namespace {

// ---- Materials (no context needed) ----

TEST(MaterialTest, PropertiesOfEveryKindAreKeptByName) {
    // No shader is given: a material keeps its values whether or not a program declares them.
    Material material;
    auto texture = std::make_shared<Texture2D>(2, 2);
    material.SetFloat("opacity", 0.5f);
    material.SetInt("_StencilComp", 6);
    material.SetVector("planeNormal", Vector4(0, 1, 0, 0));
    material.SetColor("dataChannelWeight", Color(1, 0, 0, 0));
    material.SetMatrix("m", Matrix4x4::Scale({2, 3, 4}));
    material.SetTexture("rayOffset2D", texture);
    material.SetFloatArray("weights", {1, 2, 3});

    EXPECT_EQ(material.GetFloat("opacity"), 0.5f);
    EXPECT_EQ(material.GetInt("_StencilComp"), 6);
    EXPECT_EQ(material.GetVector("planeNormal"), Vector4(0, 1, 0, 0));
    EXPECT_EQ(material.GetColor("dataChannelWeight"), Color(1, 0, 0, 0));
    EXPECT_EQ(material.GetMatrix("m"), Matrix4x4::Scale({2, 3, 4}));
    EXPECT_EQ(material.GetTexture("rayOffset2D"), texture);
    EXPECT_EQ(material.GetFloatArray("weights"), (std::vector<float>{1, 2, 3}));
    for (const char* name :
         {"opacity", "_StencilComp", "planeNormal", "dataChannelWeight", "m", "rayOffset2D", "weights"})
        EXPECT_TRUE(material.HasProperty(name)) << name;

    // Conversions between related kinds; zero values for what is missing or of another kind.
    EXPECT_EQ(material.GetFloat("_StencilComp"), 6.0f);
    // The components go over in order, x to r up to w to a.
    EXPECT_EQ(material.GetColor("planeNormal"), Color(0, 1, 0, 0));
    EXPECT_EQ(material.GetFloat("absent"), 0.0f);
    // A number has no texture form, so the result is null although the name exists.
    EXPECT_EQ(material.GetTexture("opacity"), nullptr);
    EXPECT_FALSE(material.HasProperty("absent"));
    // A later set of another kind replaces the value.
    material.SetTexture("opacity", texture);
    // A name holds one value of one kind. The 0.5 set earlier is gone, and a texture read as a
    // float gives 0.
    EXPECT_EQ(material.GetFloat("opacity"), 0.0f);
    EXPECT_EQ(material.GetTexture("opacity"), texture);
}

TEST(MaterialTest, KeywordsAndCopies) {
    Material material;
    material.EnableKeyword("TESSARIL_TF_DATA");
    material.EnableKeyword("TESSARIL_LIGHT");
    material.DisableKeyword("TESSARIL_LIGHT");
    // A keyword that was never enabled may be disabled as well.
    material.DisableKeyword("NEVER_ON");
    EXPECT_TRUE(material.IsKeywordEnabled("TESSARIL_TF_DATA"));
    EXPECT_FALSE(material.IsKeywordEnabled("TESSARIL_LIGHT"));
    material.SetColor(Color::red);

    // The copy starts with the same keywords and colour but shares neither, so a change to it must
    // leave the original as it was.
    Material copy(material);
    copy.DisableKeyword("TESSARIL_TF_DATA");
    copy.SetColor(Color::green);
    EXPECT_TRUE(material.IsKeywordEnabled("TESSARIL_TF_DATA"));
    EXPECT_EQ(material.color(), Color::red);
    EXPECT_EQ(copy.color(), Color::green);
}

// ---- Shaders ----

TEST(ShaderTest, FindGivesRegisteredShadersByNameAndNoneForUnknownNames) {
    EXPECT_EQ(Shader::Find("Hidden/Tessaril/NoSuchShader"), nullptr);
    // The source itself is part 0 and the extra parts follow from 1, three in all. "v" and "f" are
    // not GLSL: registering a shader and searching its tags need no working program.
    auto shader =
        Shader::Register(ShaderSource{.name = "Test/Tagged",
                                      .vertex = "v",
                                      .fragment = "f",
                                      .tags = {{"RenderType", "Opaque"}},
                                      .extraParts = {ShaderPart{.tags = {{"VolumeTag", "Culling"}}},
                                                     ShaderPart{.tags = {{"RenderType", "Volume"}}}}});
    EXPECT_EQ(Shader::Find("Test/Tagged"), shader);
    EXPECT_EQ(shader->partCount(), 3);
    EXPECT_EQ(shader->GetTag("RenderType"), "Opaque");
    EXPECT_EQ(shader->GetTag("VolumeTag"), "");  // only the first part counts for the shader's own tags
    EXPECT_EQ(shader->FindPart("VolumeTag", "Culling"), 1);
    // Name and value must both match, so part 0 with its RenderType of "Opaque" is passed over.
    EXPECT_EQ(shader->FindPart("RenderType", "Volume"), 2);
    EXPECT_EQ(shader->FindPart("RenderType", "Transparent"), -1);
}

// Full-screen passes through a material into a float target, reading the centre.
class ShaderProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset here as well as in TearDown, so neither an earlier test's static state nor this
        // one's carries over.
        StaticState::ResetAll();
        TAVRISK_REQUIRE_GL();
        // A float format keeps values outside 0..1, which the uniform test needs for results such
        // as 33. There is no depth buffer, as FullScreen turns the depth test off in effect.
        target_ = std::make_shared<RenderTexture>(16, 16, 0, TextureFormat::RGBAFloat);
    }
    void TearDown() override { StaticState::ResetAll(); }

    // The vertex stage passes _Vertex on unchanged as the clip position. With culling off, depth
    // always passing and no depth writes, neither winding nor depth can drop a pixel, so what Run
    // reads is down to the fragment source.
    static std::shared_ptr<Shader> FullScreen(const std::string& name, const std::string& fragment,
                                              std::vector<std::string> keywords = {}) {
        RenderState state;
        state.cull = CullMode::Off;
        state.depthTest = CompareFunction::Always;
        state.depthWrite = false;
        return Shader::Register(ShaderSource{.name = name,
                                             .vertex = "in vec3 _Vertex;\nvoid main() { gl_Position = "
                                                       "vec4(_Vertex, 1.0); }\n",
                                             .fragment = fragment,
                                             .state = state,
                                             .keywords = std::move(keywords)});
    }

    // Reads one pixel at the middle of the 16 x 16 target. A failed read gives -1 in every
    // channel, a colour no test expects, so it shows up as a mismatch.
    Color Run(const std::shared_ptr<Material>& material) {
        Graphics::Blit(nullptr, target_, material);
        auto pixels = target_->ReadPixels();
        return pixels ? pixels->GetPixel(8, 8) : Color(-1, -1, -1, -1);
    }

    std::shared_ptr<RenderTexture> target_;
};

TEST_F(ShaderProgramTest, EachDeclaredKeywordBecomesADefineOfItsVariant) {
    // No #version line: the engine puts one in, and the defines after it.
    auto shader = FullScreen("Test/Keywords", R"(precision highp float;
out vec4 color;
void main() {
    color = vec4(0.0, 0.0, 0.0, 1.0);
#ifdef RED
    color.r = 1.0;
#endif
#ifdef GREEN
    color.g = 1.0;
#endif
#ifdef UNDECLARED
    color.b = 1.0;
#endif
}
)",
                             {"RED", "GREEN"});
    auto material = std::make_shared<Material>(shader);
    EXPECT_EQ(Run(material), Color(0, 0, 0, 1));
    material->EnableKeyword("GREEN");
    material->EnableKeyword("UNDECLARED");  // not among the shader's keywords: no effect
    EXPECT_EQ(Run(material), Color(0, 1, 0, 1));
    material->EnableKeyword("RED");
    // Both keywords are on now. Two keywords allow four combinations, and the four runs of this
    // test go through each of them once.
    EXPECT_EQ(Run(material), Color(1, 1, 0, 1));
    material->DisableKeyword("GREEN");
    EXPECT_EQ(Run(material), Color(1, 0, 0, 1));
}

// One program declares a uniform of each kind, and `mode` picks the one that colours the pixel, so
// six draws cover them all.
TEST_F(ShaderProgramTest, EveryPropertyKindReachesTheUniformOfItsName) {
    auto shader = FullScreen("Test/Kinds", R"(#version 300 es
precision highp float;
precision highp sampler3D;
uniform int mode;
uniform float f;
uniform int i;
uniform vec4 v;
uniform vec4 c;
uniform mat4 m;
uniform float arr[3];
uniform sampler2D tex;
uniform sampler3D vol;
out vec4 color;
void main() {
    if (mode == 0) color = vec4(f, float(i), arr[0] + arr[1], arr[2]);
    else if (mode == 1) color = v;
    else if (mode == 2) color = c;
    else if (mode == 3) color = m * vec4(1.0, 2.0, 3.0, 1.0);
    else if (mode == 4) color = texture(tex, vec2(0.75, 0.25));
    else color = vec4(texture(vol, vec3(0.5, 0.5, 0.9)).r, texture(vol, vec3(0.5, 0.5, 0.1)).r, 0.0, 1.0);
}
)");
    auto material = std::make_shared<Material>(shader);
    material->SetFloat("f", 0.25f);
    material->SetInt("i", 7);
    // Mode 0 packs three kinds into one colour: f = 0.25, i = 7, then 1 + 2 = 3 and 3 from the
    // array, which shows that every element arrives.
    material->SetFloatArray("arr", {1, 2, 3});
    material->SetVector("v", Vector4(1, 2, 3, 4));
    material->SetColor("c", Color(0.1f, 0.2f, 0.3f, 0.4f));
    // Tells the matrix layout apart: the point (1, 2, 3, 1) moves to (11, 22, 33, 1), while a
    // transposed matrix would give (1, 2, 3, 141).
    material->SetMatrix("m", Matrix4x4::Translate({10, 20, 30}));
    auto texture = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32);
    // Point filtering returns the texel itself. A linear filter could blend in its neighbours and
    // blur the expected green.
    texture->SetFilterMode(FilterMode::Point);
    texture->SetPixel(1, 0, Color::green);  // the texel at (0.75, 0.25)
    texture->Apply();
    material->SetTexture("tex", texture);
    // An RHalf volume of two layers: 0.5 below, 2 above, sampled as its red channel.
    auto volume = Texture3D::Create(1, 1, 2, TextureFormat::RHalf);
    // Two voxels of one 16-bit half each make four bytes.
    std::vector<std::uint8_t> halves(4);
    const std::uint16_t low = Half::FromFloat(0.5f), high = Half::FromFloat(2.0f);
    // The lower layer comes first in the data. Sampling at z = 0.1 then gives 0.5 and at z = 0.9
    // gives 2, hence (2, 0.5, 0, 1) for the last mode.
    std::memcpy(halves.data(), &low, 2);
    std::memcpy(halves.data() + 2, &high, 2);
    ASSERT_TRUE(volume->SetPixelData(halves));
    volume->SetFilterMode(FilterMode::Point);
    ASSERT_TRUE(volume->Apply());
    material->SetTexture("vol", volume);
    material->SetInt("unused", 3);  // the program lacks it: skipped

    const Color expected[] = {Color(0.25f, 7, 3, 3), Color(1, 2, 3, 4), Color(0.1f, 0.2f, 0.3f, 0.4f),
                              Color(11, 22, 33, 1),  Color::green,      Color(2, 0.5f, 0, 1)};
    for (int mode = 0; mode < 6; ++mode) {
        material->SetInt("mode", mode);
        EXPECT_COLOR_NEAR(Run(material), expected[mode]) << "mode " << mode;
    }

    // Another material of the same program does not see these values: what it lacks is zero (or white).
    auto bare = std::make_shared<Material>(shader);
    // Modes 0 and 4 cover the numbers and the 2D texture. Had the earlier material's uniforms
    // stayed in the program, they would show (0.25, 7, 3, 3) and green again.
    for (int mode : {0, 4}) {
        bare->SetInt("mode", mode);
        EXPECT_COLOR_NEAR(Run(bare), mode == 0 ? Color(0, 0, 0, 0) : Color::white) << "mode " << mode;
    }
}

TEST_F(ShaderProgramTest, AProgramThatDoesNotCompileIsLoggedOnceAndDrawsNothing) {
    auto shader = FullScreen("Test/Broken", "this is not GLSL");
    auto material = std::make_shared<Material>(shader);
    // Fills the target with grey first: if the broken program draws nothing, the grey is still
    // there after each run.
    auto before = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBAFloat);
    before->SetPixel(0, 0, Color(0.5f, 0.5f, 0.5f, 1));
    before->Apply();
    Graphics::Blit(before, target_);
    Log::Quiet quiet;
    // Starts after the fill, so it holds only what the two runs below log.
    Log::Capture log;
    EXPECT_EQ(Run(material), Color(0.5f, 0.5f, 0.5f, 1));
    // The second run uses the same broken program and must not report it again.
    EXPECT_EQ(Run(material), Color(0.5f, 0.5f, 0.5f, 1));
    std::size_t reports = 0;
    // Each line that names the shader adds 1, as the comparison counts as 0 or 1.
    for (const std::string& line : log.Lines())
        reports += line.find("Test/Broken") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

}  // namespace
}  // namespace Engine
