/*
 * Checks the viewer's volume shader programs on a real GL context. Registration tests look
 * programs up by name and compare the tags and cull state by which passes pick them. A
 * parameterised test builds raw GL programs from the variant source of every renderer keyword
 * combination, split over shards, and reports the driver's own log. A last test draws the
 * remaining programs through a camera and a blit, where a captured log line counts as a failure.
 * The fixture registers the programs before each test body, so the tests can look them up by name.
 */
#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeKeywordCombinations.h"
#include "viewer/render/VolumeShaders.h"

namespace Tavrisk {
namespace {

using namespace Engine;

// Registration comes last in the setup, after the scene exists and the GL requirement has been
// checked.
class VolumeShadersTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        VolumeShaders::Register();
    }
};

TEST_F(VolumeShadersTest, EveryProgramIsRegisteredWithTheTagsThatKeepVolumesOutOfThePrePasses) {
    for (const char* name :
         {VolumeShaders::RayCast, VolumeShaders::RayIntersect, VolumeShaders::VolumePlaceholder})
        EXPECT_EQ(Shader::Find(name)->GetTag("RenderType"), "Transparent") << name;
    EXPECT_NE(Shader::Find(VolumeShaders::BlendVolume), nullptr);
    // FindPart gives the index of the part whose tag matches, or -1 when none does. Index 0 for
    // Opaque and -1 for Transparent together mean that the depth program has a part for opaque
    // objects and none for the volumes tagged above.
    EXPECT_EQ(Shader::Find(VolumeShaders::OpaqueDepth)->FindPart("RenderType", "Opaque"), 0);
    EXPECT_EQ(Shader::Find(VolumeShaders::OpaqueDepth)->FindPart("RenderType", "Transparent"), -1);
    for (const char* name : {VolumeShaders::CullingDepthFront, VolumeShaders::CullingDepthBack})
        EXPECT_EQ(Shader::Find(name)->FindPart("VolumeTag", VolumeShaders::CullingTagValue), 0) << name;
    // The front program culls back faces, so the faces towards the camera are left to write depth;
    // the back program does the reverse. Swapping the two modes would exchange the near and far
    // depths.
    EXPECT_EQ(Shader::Find(VolumeShaders::CullingDepthFront)->part(0).state.cull, CullMode::Back);
    EXPECT_EQ(Shader::Find(VolumeShaders::CullingDepthBack)->part(0).state.cull, CullMode::Front);
}

// Compiles and links one variant; empty when it links, else the driver's log.
std::string CompileAndLink(const ShaderPart& part, const std::vector<std::string>& keywords) {
    // Logs of both stages are gathered here, so a variant broken in both reports both in one run.
    std::string failure;
    const GLuint program = glCreateProgram();
    for (auto [stage, source] : {std::pair{GLenum{GL_VERTEX_SHADER}, &part.vertex},
                                 std::pair{GLenum{GL_FRAGMENT_SHADER}, &part.fragment}}) {
        const GLuint shader = glCreateShader(stage);
        // The string has to stay alive until glShaderSource has copied it, because c points into
        // its buffer. The null length argument there means that the text ends at its terminating
        // zero.
        const std::string text = Shader::VariantSource(*source, keywords);
        const char* c = text.c_str();
        glShaderSource(shader, 1, &c, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            failure += log;
        }
        glAttachShader(program, shader);
        // Deleting an attached shader only marks it; GL keeps it until the program lets go of it.
        // Deleting the program at the end therefore releases both shaders on every path.
        glDeleteShader(shader);
    }
    // Linking is tried only when both stages compiled, as a link error after a failed stage would
    // merely repeat that failure.
    if (failure.empty()) {
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            failure = std::string("link: ") + log;
        }
    }
    glDeleteProgram(program);
    return failure;
}

// Every combination the renderers can set compiles and links: a program that fails logs a line and draws
// nothing, which a picture test would only show as a missing volume. In shards, so that ctest runs them
// side by side.
constexpr std::size_t kShards = 8;

// Inherits the fixture's setup, so each shard registers the programs itself and can run in its own
// process.
class VolumeKeywordCombinationTest : public VolumeShadersTest,
                                     public ::testing::WithParamInterface<std::size_t> {};

TEST_P(VolumeKeywordCombinationTest, EveryCombinationTheRenderersCanSetCompiles) {
    const auto combinations = Tavrisk::Testing::RendererKeywordCombinations();
    // Pins the size of the list, 873 in all, so that combinations dropped from or added to the
    // generator don't go unnoticed.
    ASSERT_EQ(combinations.size(), 756u + 96u + 21u);
    // Each shard strides through the list from its own number: shard 0 takes 0, 8, 16 and so on.
    // With 873 entries shard 0 checks 110 and the other seven 109 each, with no overlap.
    for (std::size_t i = GetParam(); i < combinations.size(); i += kShards) {
        const Tavrisk::Testing::KeywordCombination& c = combinations[i];
        const ShaderPart& part = Shader::Find(c.shader)->part(0);
        std::string names;
        for (const std::string& k : c.keywords) {
            // A keyword the program doesn't declare stops the shard here with its name, before
            // anything is compiled for it.
            ASSERT_NE(std::find(part.keywords.begin(), part.keywords.end(), k), part.keywords.end())
                << c.shader << " does not declare " << k;
            names += k + " ";
        }
        // Comparing with an empty string makes the test print the driver's log as the actual
        // value.
        EXPECT_EQ(CompileAndLink(part, c.keywords), "") << c.shader << " with " << names;
    }
}

// The end of Range is exclusive, so the parameters are 0 to 7, one for each remainder of the
// stride.
INSTANTIATE_TEST_SUITE_P(Shards, VolumeKeywordCombinationTest, ::testing::Range<std::size_t>(0, kShards));

// The remaining programs, and a draw of the ray caster, go through the engine's own path.
TEST_F(VolumeShadersTest, TheOtherProgramsCompileThroughTheEngine) {
    auto target = std::make_shared<RenderTexture>(16, 16, 24, TextureFormat::RGBAFloat);
    auto cameraObject = scene().CreateObject("camera");
    cameraObject->transform().SetPosition({0, 0, -3});
    Handle<Camera> camera = cameraObject->AddComponent<Camera>();
    camera->SetTargetTexture(target);
    // Disabled because the draws below call Render by hand, once for each material.
    camera->SetEnabled(false);
    auto cube = scene().CreateObject("cube");
    cube->AddComponent<MeshFilter>(Mesh::Cube());
    Handle<MeshRenderer> renderer = cube->AddComponent<MeshRenderer>();
    Step();

    // Capturing starts after the setup step, so only lines logged by the draws and the blit are
    // judged.
    Log::Capture log;
    auto draw = [&](const char* shader, const std::vector<std::string>& keywords) {
        // A fresh material for each draw keeps the keywords of one program from carrying over to
        // the next.
        auto material = std::make_shared<Material>(Shader::Find(shader));
        for (const std::string& k : keywords)
            material->EnableKeyword(k);
        renderer->SetMaterial(material);
        camera->Render();
    };
    draw(VolumeShaders::RayCast, {VolumeShaders::SAMPLE_COUNT});
    for (const char* name : {VolumeShaders::VolumePlaceholder, VolumeShaders::OpaqueDepth,
                             VolumeShaders::CullingDepthFront, VolumeShaders::CullingDepthBack})
        draw(name, {});
    // The blend program is run as a blit, with the target of the previous draws as its source.
    auto blend = std::make_shared<Material>(Shader::Find(VolumeShaders::BlendVolume));
    Graphics::Blit(target, std::make_shared<RenderTexture>(16, 16), blend);
    for (const std::string& line : log.Lines())
        ADD_FAILURE() << line;
}

}  // namespace
}  // namespace Tavrisk
