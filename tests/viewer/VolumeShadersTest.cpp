#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/core/Log.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Shader.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "viewer/VolumeShaders.h"

namespace Tavrisk {
namespace {

using namespace Engine;

class VolumeShadersTest : public Testing::SceneFixture {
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
    EXPECT_EQ(Shader::Find(VolumeShaders::OpaqueDepth)->FindPart("RenderType", "Opaque"), 0);
    EXPECT_EQ(Shader::Find(VolumeShaders::OpaqueDepth)->FindPart("RenderType", "Transparent"), -1);
    for (const char* name : {VolumeShaders::CullingDepthFront, VolumeShaders::CullingDepthBack})
        EXPECT_EQ(Shader::Find(name)->FindPart("VolumeTag", VolumeShaders::CullingTagValue), 0) << name;
    EXPECT_EQ(Shader::Find(VolumeShaders::CullingDepthFront)->part(0).state.cull, CullMode::Back);
    EXPECT_EQ(Shader::Find(VolumeShaders::CullingDepthBack)->part(0).state.cull, CullMode::Front);
}

// Each keyword alone and the widest combinations compile and link: a program that fails logs a line and
// draws nothing, which a picture test would only show as a missing volume.
TEST_F(VolumeShadersTest, KeywordVariantsCompile) {
    using K = VolumeShaders;
    const std::vector<std::vector<std::string>> rayCastSets = {
        {},
        {K::RGBA_DATA},
        {K::TF_DATA},
        {K::TF_DATA_2D},
        {K::RGBA_OVERLAY},
        {K::TF_OVERLAY},
        {K::TF_OVERLAY, K::OVERLAY_VOIDS_CULLING, K::CULLING},
        {K::DEPTH_TEST},
        {K::CULLING},
        {K::INVERT_CULLING},
        {K::LIGHT},
        {K::TF_LIGHT},
        {K::SAMPLE_COUNT},
        {K::TF_DATA_2D, K::TF_OVERLAY, K::OVERLAY_VOIDS_CULLING, K::DEPTH_TEST, K::INVERT_CULLING,
         K::TF_LIGHT},
        {K::RGBA_DATA, K::RGBA_OVERLAY, K::DEPTH_TEST, K::CULLING, K::LIGHT},
    };
    const std::vector<std::vector<std::string>> intersectSets = {
        {}, {K::RGBA_DATA}, {K::TF_DATA}, {K::TF_DATA_2D, K::TF_OVERLAY}, {K::RGBA_OVERLAY, K::TF_DATA}};

    auto target = std::make_shared<RenderTexture>(16, 16, 24, TextureFormat::RGBAFloat);
    auto cameraObject = scene().CreateObject("camera");
    cameraObject->transform().SetPosition({0, 0, -3});
    Handle<Camera> camera = cameraObject->AddComponent<Camera>();
    camera->SetTargetTexture(target);
    camera->SetEnabled(false);
    auto cube = scene().CreateObject("cube");
    cube->AddComponent<MeshFilter>(Mesh::Cube());
    Handle<MeshRenderer> renderer = cube->AddComponent<MeshRenderer>();
    Step();

    Log::Capture log;
    auto draw = [&](const char* shader, const std::vector<std::string>& keywords) {
        auto material = std::make_shared<Material>(Shader::Find(shader));
        for (const std::string& k : keywords)
            material->EnableKeyword(k);
        renderer->SetMaterial(material);
        camera->Render();
    };
    for (const auto& keywords : rayCastSets)
        draw(VolumeShaders::RayCast, keywords);
    for (const auto& keywords : intersectSets)
        draw(VolumeShaders::RayIntersect, keywords);
    for (const char* name : {VolumeShaders::VolumePlaceholder, VolumeShaders::OpaqueDepth,
                             VolumeShaders::CullingDepthFront, VolumeShaders::CullingDepthBack})
        draw(name, {});
    auto blend = std::make_shared<Material>(Shader::Find(VolumeShaders::BlendVolume));
    Graphics::Blit(target, std::make_shared<RenderTexture>(16, 16), blend);
    for (const std::string& line : log.Lines())
        ADD_FAILURE() << line;
}

}  // namespace
}  // namespace Tavrisk
