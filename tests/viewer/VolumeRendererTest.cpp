#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/render/VolumeRenderer.h"
#include "viewer/render/VolumeShaderInterface.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using namespace Engine;
using K = VolumeShaders;
using Testing::RenderRecorder;

const Color kBackground(0.0f, 0.0f, 1.0f, 1.0f);

// Opaque grey (the data's own colour: no blue background shows through) or opaque red.
::testing::AssertionResult OpaqueGrey(const Color& c) {
    if (c.r > 0.6f && std::abs(c.r - c.g) < 0.02f && std::abs(c.g - c.b) < 0.02f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Engine::Testing::Describe(c) << " is not opaque grey";
}
::testing::AssertionResult OpaqueRed(const Color& c) {
    if (c.r > 0.6f && c.g < 0.02f && c.b < 0.02f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Engine::Testing::Describe(c) << " is not opaque red";
}

class VolumeRendererTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        VolumeShaders::Register();
        target_ = std::make_shared<RenderTexture>(128, 128, 24);
        auto viewObject = scene().CreateObject("view");
        viewObject->transform().SetPosition({0, 0, -2});
        view_ = viewObject->AddComponent<Camera>();
        view_->SetTargetTexture(target_);
        view_->SetBackgroundColor(kBackground);
        renderer_ = viewObject->AddComponent<VolumeRenderer>();
        volume_ = Tavrisk::Testing::MakeVolumeObject(scene(), "volume");
        renderer_->SetVolumeObjects({volume_});
        Step();  // start steps: the renderer's materials and hidden camera, the volume inactive
    }

    // As a load does for a one-channel texture.
    void Show(const Handle<VolumeComponent>& volume, std::shared_ptr<Texture3D> data) {
        volume->SetDataChannelWeight(Color(1, 0, 0, 0));
        volume->SetData(std::move(data));
        ASSERT_TRUE(volume->activate());
    }

    // Renders one frame and reads the view's picture; with TAVRISK_TEST_PICTURES naming a folder, the
    // picture is also written there as `name`.png, to be looked at.
    std::shared_ptr<Texture2D> Frame(const std::string& name = "") {
        Step();
        if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"); folder && !name.empty())
            target_->WritePNG(std::filesystem::path(folder) / (name + ".png"));
        return target_->ReadPixels();
    }

    // Records the size of each volume image and which objects sit on the volume layer while it is drawn.
    std::vector<std::string>& RecordVolumePasses() {
        renderer_->volumeCam()->sceneObject().AddComponent<RenderRecorder>([this](Camera& cam) {
            const auto& image = cam.targetTexture();
            if (!image || image->format() != TextureFormat::RGBAFloat)
                return;  // a pre-pass
            passSizes_.push_back({image->width(), image->height()});
            std::string onLayer;
            for (const auto& r : MeshRenderer::EnabledIn(scene()))
                if (r && r->sceneObject().layer() == Layers::NameToLayer("Tessaril"))
                    onLayer += r->sceneObject().name();
            passes_.push_back(onLayer);
        });
        return passes_;
    }

    // An opaque object and culling geometry, both out of the volume's way: the pre-passes have something
    // to draw.
    void AddPrePassGeometry() {
        auto opaque = Engine::Testing::UnlitShader("Test/Opaque", {{"RenderType", "Opaque"}});
        auto wall = scene().CreateObject("wall");
        wall->transform().SetPosition({0, 0, 5});
        wall->AddComponent<MeshFilter>(Mesh::Cube());
        wall->AddComponent<MeshRenderer>(Engine::Testing::UnlitMaterial(opaque, Color::green));
        auto crop = Shader::Register(ShaderSource{.name = "Test/AsideCropBox",
                                                  .vertex = Engine::Testing::kUnlitVertex,
                                                  .fragment = "#version 300 es\nvoid main() { discard; }\n",
                                                  .tags = {{"VolumeTag", K::CullingTagValue}}});
        auto box = scene().CreateObject("crop box");
        box->transform().SetPosition({5, 0, 0});
        box->AddComponent<MeshFilter>(Mesh::Cube());
        box->AddComponent<MeshRenderer>(std::make_shared<Material>(crop));
    }

    std::shared_ptr<RenderTexture> target_;
    Handle<Camera> view_;
    Handle<VolumeRenderer> renderer_;
    Handle<VolumeComponent> volume_;
    std::vector<std::string> passes_;
    std::vector<std::pair<int, int>> passSizes_;
};

TEST_F(VolumeRendererTest, ASpherePhantomIsOpaqueAtTheCentreAndTheCornersKeepTheBackground) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    auto picture = Frame();
    EXPECT_TRUE(OpaqueGrey(picture->GetPixel(64, 64)));
    for (auto [x, y] : {std::pair{2, 2}, {125, 2}, {2, 125}, {125, 125}})
        EXPECT_COLOR_NEAR(picture->GetPixel(x, y), kBackground);
    // The box around the sphere holds zeros, which are hidden: just outside the sphere is background too.
    EXPECT_COLOR_NEAR(picture->GetPixel(64 + 28, 64), kBackground);
    // The resting look between passes: layer 0 and the placeholder material.
    EXPECT_EQ(volume_->sceneObject().layer(), 0);
    EXPECT_EQ(volume_->sceneObject().GetComponent<MeshRenderer>()->material(),
              renderer_->volumePlaceholderMaterial());
}

TEST_F(VolumeRendererTest, AWindowOrCutRangeThatExcludesEveryVoxelLeavesThePictureUnchanged) {
    struct Case {
        const char* name;
        std::function<void(VolumeComponent&)> set;
    };
    const Case cases[] = {
        {"window above the data",
         [](VolumeComponent& v) {
             v.SetValueRangeMin(2);
             v.SetValueRangeMax(3);
             v.SetCutValueRangeMin(2);
             v.SetCutValueRangeMax(3);
         }},
        {"value cut between the two values",
         [](VolumeComponent& v) {
             v.SetCutValueRangeMin(0.2f);
             v.SetCutValueRangeMax(0.4f);
         }},
        {"gradient cut above every gradient",
         [](VolumeComponent& v) {
             v.SetGradientRangeMax(0.5f);
             v.SetCutGradientRangeMin(0.6f);
             v.SetCutGradientRangeMax(0.9f);
         }},
    };
    Show(volume_, Tavrisk::Testing::SphereVolume());
    for (const Case& c : cases) {
        auto other = Tavrisk::Testing::MakeVolumeObject(scene(), "other");
        c.set(*other);
        other->SetDataChannelWeight(Color(1, 0, 0, 0));
        other->SetData(volume_->data());
        renderer_->SetVolumeObjects({other});
        auto picture = Frame();
        for (auto [x, y] : {std::pair{64, 64}, {60, 70}, {50, 64}, {2, 2}})
            EXPECT_COLOR_NEAR(picture->GetPixel(x, y), kBackground) << c.name;
        scene().Destroy(other->sceneObject().GetHandle());
    }
}

TEST_F(VolumeRendererTest, ARedTransferFunctionMakesTheSphereRed) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    volume_->SetTfData(Tavrisk::Testing::FlatTransferFunction(Color::red));
    volume_->SetTfDataBlendMode(VolumeBlendMode::Replace);
    EXPECT_COLOR_NEAR(Frame()->GetPixel(64, 64), Color::red);
    // Multiply: grey sample x red; Add: grey + red, red saturated.
    volume_->SetTfDataBlendMode(VolumeBlendMode::Multiply);
    EXPECT_TRUE(OpaqueRed(Frame()->GetPixel(64, 64)));
    volume_->SetTfDataBlendMode(VolumeBlendMode::Add);
    const Color added = Frame()->GetPixel(64, 64);
    EXPECT_NEAR(added.r, 1.0f, 0.01f);
    EXPECT_TRUE(added.g > 0.5f && added.g < 0.95f && std::abs(added.g - added.b) < 0.02f)
        << Engine::Testing::Describe(added);
}

TEST_F(VolumeRendererTest, AnOpaqueObjectInFrontHidesTheVolumeWithDepthTestOn) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    auto opaque = Engine::Testing::UnlitShader("Test/Opaque", {{"RenderType", "Opaque"}});
    auto blocker = scene().CreateObject("blocker");
    blocker->transform().SetPosition({0, 0, -1});
    blocker->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    blocker->AddComponent<MeshFilter>(Mesh::Cube());
    blocker->AddComponent<MeshRenderer>(Engine::Testing::UnlitMaterial(opaque, Color::green));
    EXPECT_COLOR_NEAR(Frame()->GetPixel(64, 64), Color::green);
    EXPECT_TRUE(OpaqueGrey(Frame()->GetPixel(64, 64 + 15)));  // the sphere beside the blocker

    // Without the depth test the volume is blended over everything.
    renderer_->SetEnableDepthTest(false);
    EXPECT_TRUE(OpaqueGrey(Frame()->GetPixel(64, 64)));

    // An opaque object behind the volume stays hidden by it, and shows beside it.
    renderer_->SetEnableDepthTest(true);
    blocker->transform().SetPosition({0, 0, 2});
    blocker->transform().SetLocalScale({3, 3, 0.1f});
    auto picture = Frame();
    EXPECT_TRUE(OpaqueGrey(picture->GetPixel(64, 64)));
    EXPECT_COLOR_NEAR(picture->GetPixel(64 + 30, 64), Color::green);
}

TEST_F(VolumeRendererTest, InvertedCullingKeepsOnlyWhatLiesInsideTheCullingGeometry) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    // An invisible box (its own program draws nothing) tagged for the culling passes, around the left half
    // of the volume.
    auto cullingShader =
        Shader::Register(ShaderSource{.name = "Test/CropBox",
                                      .vertex = Engine::Testing::kUnlitVertex,
                                      .fragment = "#version 300 es\nvoid main() { discard; }\n",
                                      .tags = {{"VolumeTag", K::CullingTagValue}}});
    auto box = scene().CreateObject("box");
    box->transform().SetPosition({-0.3f, 0, 0});
    box->transform().SetLocalScale({0.6f, 1.2f, 1.2f});
    box->AddComponent<MeshFilter>(Mesh::Cube());
    box->AddComponent<MeshRenderer>(std::make_shared<Material>(cullingShader));

    volume_->SetInvertCulling(true);
    auto picture = Frame();
    EXPECT_TRUE(OpaqueGrey(picture->GetPixel(64 - 10, 64)));         // inside the box
    EXPECT_COLOR_NEAR(picture->GetPixel(64 + 10, 64), kBackground);  // outside: removed

    volume_->SetInvertCulling(false);
    picture = Frame();
    EXPECT_TRUE(OpaqueGrey(picture->GetPixel(64 + 10, 64)));  // CULLING removes the inside
    EXPECT_COLOR_NEAR(picture->GetPixel(64 - 10, 64), kBackground);
    EXPECT_TRUE(renderer_->rayCastMaterial()->IsKeywordEnabled(K::CULLING));
}

// ---- One picture per feature, on the sphere phantom (its centre pixel 64, 64; the rim near 64 + 20) ----

TEST_F(VolumeRendererTest, LowOpacityLetsTheBackgroundShowThrough) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    const Color opaque = Frame("opacity-1")->GetPixel(64, 64);
    volume_->SetOpacity(0.02f);
    const Color faint = Frame("opacity-0.02")->GetPixel(64, 64);
    EXPECT_TRUE(OpaqueGrey(opaque));
    EXPECT_GT(faint.b, 0.3f) << Engine::Testing::Describe(faint);  // the blue background
    EXPECT_LT(faint.r, opaque.r - 0.2f) << Engine::Testing::Describe(faint);
}

TEST_F(VolumeRendererTest, ContrastAndBrightnessMoveTheGreyOfTheSphere) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    const float plain = Frame("contrast-plain")->GetPixel(64, 64).r;
    struct Case {
        float contrast, brightness;
        float low, high;  // the centre's grey
    };
    // Each sample's grey is (grey - 0.5) x factor + 0.5 + brightness, clamped: contrast -1 (factor 0) makes
    // every sample 0.5, brightness shifts it, more contrast pushes the sphere's greys towards white.
    const Case cases[] = {
        {-1, 0, 0.47f, 0.53f},
        {-1, 0.2f, 0.67f, 0.73f},
        {0, -0.3f, plain - 0.33f, plain - 0.27f},
        {0.5f, 0, plain + 0.1f, 1.0f},
    };
    for (const Case& c : cases) {
        volume_->SetContrast(c.contrast);
        volume_->SetBrightness(c.brightness);
        const Color centre =
            Frame("contrast" + std::to_string(c.contrast) + "-brightness" + std::to_string(c.brightness))
                ->GetPixel(64, 64);
        EXPECT_GE(centre.r, c.low) << c.contrast << " " << c.brightness;
        EXPECT_LE(centre.r, c.high) << c.contrast << " " << c.brightness;
        EXPECT_NEAR(centre.g, centre.r, 0.01f);
        EXPECT_LT(centre.b, centre.r + 0.05f);  // opaque: no background
    }
}

TEST_F(VolumeRendererTest, WithHideZerosOffTheZerosAroundTheSphereShow) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    volume_->SetValueRangeMin(-0.5f);  // zeros map to a third of the window: grey and partly opaque
    volume_->SetCutValueRangeMin(-0.5f);
    EXPECT_COLOR_NEAR(Frame("hide-zeros-on")->GetPixel(64 + 28, 64), kBackground);
    volume_->SetHideZeros(false);
    const Color shown = Frame("hide-zeros-off")->GetPixel(64 + 28, 64);
    EXPECT_GT(shown.r, 0.2f) << Engine::Testing::Describe(shown);
    EXPECT_LT(shown.b, 0.5f) << Engine::Testing::Describe(shown);
}

TEST_F(VolumeRendererTest, LightingShadesTheRimDarkerThanTheCentre) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    const auto plain = Frame("light-off");
    volume_->SetEnableLight(true);
    volume_->SetSurfaceGradientFetches(VolumeGradientFetches::_6);  // central differences: a symmetric rim
    const auto lit = Frame("light-on");
    // The headlight meets the centre head on (ambient + diffuse + specular saturate) and the rim at a slant:
    // the step from centre to rim grows.
    const auto step = [](const Texture2D& p, int dx, int dy) {
        return p.GetPixel(64, 64).r - p.GetPixel(64 + dx, 64 + dy).r;
    };
    EXPECT_GT(lit->GetPixel(64, 64).r, 0.95f);
    for (auto [dx, dy] : {std::pair{-16, 0}, {16, 0}, {0, -16}, {0, 16}}) {
        EXPECT_GT(step(*lit, dx, dy), step(*plain, dx, dy) + 0.15f) << dx << " " << dy;
    }
}

TEST_F(VolumeRendererTest, ALightTransferFunctionColoursTheShading) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    volume_->SetEnableLight(true);
    const Color white = Frame("light-white")->GetPixel(64, 64);
    volume_->SetTfLight(Tavrisk::Testing::FlatTransferFunction(Color::red));
    // The shaded sample: colour x (ambient + light) = grey x ((0.1, 0.1, 0.1) + red).
    const Color red = Frame("tf-light")->GetPixel(64, 64);
    EXPECT_NEAR(white.r, white.g, 0.02f);
    EXPECT_GT(red.r, red.g + 0.3f) << Engine::Testing::Describe(red);
    EXPECT_NEAR(red.g, red.b, 0.02f);
    EXPECT_LT(red.g, white.g - 0.3f);
}

TEST_F(VolumeRendererTest, AnOverlayReplacesTheDataWhereItShows) {
    Show(volume_, Tavrisk::Testing::SphereVolume());
    // A larger sphere (the data sphere is opaque, so an overlay inside it would not show) through a transfer
    // function that is clear at 0 and red at 1.
    auto tf = std::make_shared<Texture2D>(2, 1);
    tf->SetPixel(0, 0, Color(0, 0, 0, 0));
    tf->SetPixel(1, 0, Color::red);
    tf->Apply();
    volume_->SetOverlay(Tavrisk::Testing::SphereVolume(32, 0.45f));
    volume_->SetOverlayChannelWeight(Color(1, 0, 0, 0));
    volume_->SetOverlayBlendMode(VolumeBlendMode::Replace);
    volume_->SetTfOverlay(tf);
    volume_->SetTfOverlayBlendMode(VolumeBlendMode::Replace);
    auto picture = Frame("overlay");
    EXPECT_TRUE(OpaqueRed(picture->GetPixel(64, 64)));       // over the data
    EXPECT_TRUE(OpaqueRed(picture->GetPixel(64 + 24, 64)));  // beyond the data sphere, within its own
    EXPECT_COLOR_NEAR(picture->GetPixel(64 + 34, 64), kBackground);
    volume_->SetOverlayBlendMode(VolumeBlendMode::Disabled);
    EXPECT_TRUE(OpaqueGrey(Frame("overlay-off")->GetPixel(64, 64)));
}

TEST_F(VolumeRendererTest, TheTwoDimensionalTransferFunctionFollowsTheGradientWindow) {
    Show(volume_, Tavrisk::Testing::RampVolume(32));  // gradient 0.05 everywhere
    volume_->SetTfData(Tavrisk::Testing::GradientRowsTransferFunction());
    volume_->SetTfDataBlendMode(VolumeBlendMode::Replace);
    volume_->SetTf2D(true);
    volume_->SetGradientRangeMax(0.2f);  // 0.05 a quarter of the way up: the red row
    EXPECT_COLOR_NEAR(Frame("tf2d-red")->GetPixel(64, 64), Color::red);
    volume_->SetGradientRangeMax(0.0625f);  // 0.05 at 0.8: the green row
    EXPECT_COLOR_NEAR(Frame("tf2d-green")->GetPixel(64, 64), Color::green);
    volume_->SetTf2D(false);  // the 1D lookup ignores the gradient: the middle of the two rows
    EXPECT_COLOR_NEAR(Frame("tf1d")->GetPixel(64, 64), Color(0.5f, 0.5f, 0, 1));
}

// The same absolute cuts cover the same pixels under two different value and gradient windows, with a
// transfer function of one colour (so that only the cuts decide what shows).
TEST_F(VolumeRendererTest, TheSameCutsCoverTheSamePixelsUnderOtherWindows) {
    Show(volume_, Tavrisk::Testing::TwoSlopeVolume(32));
    volume_->SetTfData(Tavrisk::Testing::FlatTransferFunction(Color::green));
    volume_->SetTfDataBlendMode(VolumeBlendMode::Replace);
    volume_->SetCutValueRangeMin(0.2f);
    volume_->SetCutValueRangeMax(0.8f);
    volume_->SetCutGradientRangeMin(0.04f);  // keeps the steep ramp (0.05), removes the shallow one (0.025)
    struct Windows {
        float valueMin, valueMax, gradientMin, gradientMax;
    };
    std::vector<std::vector<bool>> masks;
    for (const Windows& w : {Windows{0, 1, 0, 1}, Windows{0.3f, 0.7f, 0.02f, 0.3f}}) {
        volume_->SetValueRangeMin(w.valueMin);
        volume_->SetValueRangeMax(w.valueMax);
        volume_->SetGradientRangeMin(w.gradientMin);
        volume_->SetGradientRangeMax(w.gradientMax);
        auto picture = Frame("same-cut-" + std::to_string(masks.size()));
        std::vector<bool> mask;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                mask.push_back(!Engine::Testing::Near(picture->GetPixel(x, y), kBackground));
        masks.push_back(std::move(mask));
        EXPECT_COLOR_NEAR(picture->GetPixel(64, 40), Color::green);  // the steep ramp's middle
        EXPECT_COLOR_NEAR(picture->GetPixel(64, 88), kBackground);   // the shallow ramp, cut
    }
    EXPECT_EQ(masks[0], masks[1]);
    EXPECT_GT(std::count(masks[0].begin(), masks[0].end(), true), 1000);
}

TEST_F(VolumeRendererTest, TheFarVolumeIsCastFirstAndTheNearOneBlendedOverIt) {
    auto far = Tavrisk::Testing::MakeVolumeObject(scene(), "far", {0, 0, 4});
    auto near = Tavrisk::Testing::MakeVolumeObject(scene(), "near", {0, 0, 0});
    // Listed nearest first, so that only the sort puts the far one first.
    renderer_->SetVolumeObjects({near, far});
    Step();
    auto sphere = Tavrisk::Testing::SphereVolume();
    far->SetTfData(Tavrisk::Testing::FlatTransferFunction(Color::red));
    far->SetTfDataBlendMode(VolumeBlendMode::Replace);
    far->sceneObject().transform().SetLocalScale({6, 6, 6});
    Show(far, sphere);
    Show(near, sphere);
    std::vector<std::string>& passes = RecordVolumePasses();
    auto picture = Frame();
    EXPECT_EQ(passes, (std::vector<std::string>{"far", "near"}));
    EXPECT_TRUE(OpaqueGrey(picture->GetPixel(64, 64)));             // the near sphere over the far one
    EXPECT_COLOR_NEAR(picture->GetPixel(64 + 30, 64), Color::red);  // the far one beside it
}

TEST_F(VolumeRendererTest, KeywordsAndPropertiesFollowTheVolumeAtEachFrame) {
    AddPrePassGeometry();
    Show(volume_, Tavrisk::Testing::SphereVolume(8));
    const std::shared_ptr<Material>& m = renderer_->rayCastMaterial();
    Frame();
    EXPECT_TRUE(m->IsKeywordEnabled(K::DEPTH_TEST));
    EXPECT_TRUE(m->IsKeywordEnabled(K::CULLING));
    EXPECT_FALSE(m->IsKeywordEnabled(K::INVERT_CULLING));
    for (const char* off : {K::RGBA_DATA, K::TF_DATA, K::TF_DATA_2D, K::RGBA_OVERLAY, K::TF_OVERLAY, K::LIGHT,
                            K::TF_LIGHT, K::OVERLAY_VOIDS_CULLING})
        EXPECT_FALSE(m->IsKeywordEnabled(off)) << off;
    EXPECT_EQ(m->GetFloat("leap"), 3.0f);
    EXPECT_EQ(m->GetFloat("maxSamples"), 64.0f);
    EXPECT_EQ(m->GetFloat("maxSlices"), 8.0f);
    EXPECT_EQ(m->GetFloat("hideZeros"), 1.0f);
    EXPECT_NEAR(m->GetFloat("focalLength"), 1.0f / std::tan(30.0f * 3.14159265f / 180), 1e-4);
    EXPECT_NEAR(m->GetFloat("nearClipPlane"), 0.3f, 1e-6);
    EXPECT_EQ(m->GetTexture("data3D"), volume_->data());
    EXPECT_TRUE(m->HasProperty("depth2D"));
    EXPECT_FALSE(m->HasProperty("tfData2D"));
    EXPECT_FALSE(m->HasProperty("surfaceThr"));

    // A 2D transfer function, lighting with a light transfer function, an overlay through its own transfer
    // function that shows through culling.
    auto tf = Tavrisk::Testing::FlatTransferFunction(Color::red);
    volume_->SetTfData(tf);
    volume_->SetTfDataBlendMode(VolumeBlendMode::Multiply);
    volume_->SetTf2D(true);
    volume_->SetEnableLight(true);
    volume_->SetTfLight(tf);
    volume_->SetSurfaceGradientFetches(VolumeGradientFetches::_54);
    volume_->SetOverlay(Tavrisk::Testing::SphereVolume(8));
    volume_->SetOverlayBlendMode(VolumeBlendMode::Add);
    volume_->SetTfOverlay(tf);
    volume_->SetTfOverlayBlendMode(VolumeBlendMode::Replace);
    volume_->SetOverlayVoidsCulling(true);
    volume_->SetInvertCulling(true);
    Frame();
    for (const char* on :
         {K::TF_DATA_2D, K::TF_OVERLAY, K::OVERLAY_VOIDS_CULLING, K::INVERT_CULLING, K::TF_LIGHT})
        EXPECT_TRUE(m->IsKeywordEnabled(on)) << on;
    for (const char* off : {K::TF_DATA, K::RGBA_DATA, K::RGBA_OVERLAY, K::CULLING, K::LIGHT})
        EXPECT_FALSE(m->IsKeywordEnabled(off)) << off;
    EXPECT_EQ(m->GetFloat("tfDataBlendMode"), 2.0f);
    EXPECT_EQ(m->GetFloat("overlayBlendMode"), 3.0f);
    EXPECT_EQ(m->GetFloat("tfOverlayBlendMode"), 1.0f);
    EXPECT_EQ(m->GetFloat("surfaceGradientFetches"), 3.0f);
    EXPECT_EQ(m->GetTexture("tfLight2D"), tf);

    // Switching the overlay off turns its pair off and leaves OVERLAY_VOIDS_CULLING as it was; the
    // renderer's switches turn their groups off.
    volume_->SetOverlayBlendMode(VolumeBlendMode::Disabled);
    volume_->SetOverlayVoidsCulling(false);
    volume_->SetEnableLight(false);
    volume_->SetTfDataBlendMode(VolumeBlendMode::Disabled);
    renderer_->SetEnableCulling(false);
    renderer_->SetEnableDepthTest(false);
    Frame();
    EXPECT_TRUE(m->IsKeywordEnabled(K::OVERLAY_VOIDS_CULLING));
    for (const char* off :
         {K::TF_OVERLAY, K::TF_DATA_2D, K::TF_LIGHT, K::CULLING, K::INVERT_CULLING, K::DEPTH_TEST})
        EXPECT_FALSE(m->IsKeywordEnabled(off)) << off;
}

TEST_F(VolumeRendererTest, CulledAndDepthPrePassesAreSkippedWhenSwitchedOff) {
    AddPrePassGeometry();
    renderer_->SetEnableCulling(false);
    renderer_->SetEnableDepthTest(false);
    Show(volume_, Tavrisk::Testing::SphereVolume(8));
    int prePasses = 0;
    renderer_->volumeCam()->sceneObject().AddComponent<RenderRecorder>([&](Camera& cam) {
        if (cam.targetTexture() && cam.targetTexture()->format() == TextureFormat::RFloat)
            ++prePasses;
    });
    Frame();
    EXPECT_EQ(prePasses, 0);
    const std::shared_ptr<Material>& m = renderer_->rayCastMaterial();
    EXPECT_FALSE(m->HasProperty("depth2D"));
    EXPECT_FALSE(m->HasProperty("cullFront2D"));
    EXPECT_FALSE(m->IsKeywordEnabled(K::DEPTH_TEST));
    renderer_->SetEnableCulling(true);
    renderer_->SetEnableDepthTest(true);
    Frame();
    EXPECT_EQ(prePasses, 3);
}

TEST_F(VolumeRendererTest, PrePassesWithNothingToDrawAreSkipped) {
    Show(volume_, Tavrisk::Testing::SphereVolume(8));
    int depthPasses = 0, cullingPasses = 0;
    renderer_->volumeCam()->sceneObject().AddComponent<RenderRecorder>([&](Camera& cam) {
        if (!cam.targetTexture() || cam.targetTexture()->format() != TextureFormat::RFloat)
            return;
        (cam.backgroundColor().r == 1.0f ? depthPasses : cullingPasses)++;
    });
    const std::shared_ptr<Material>& m = renderer_->rayCastMaterial();
    const Color centre = Frame()->GetPixel(64, 64);
    EXPECT_TRUE(OpaqueGrey(centre));
    EXPECT_EQ(depthPasses + cullingPasses, 0);
    EXPECT_FALSE(m->IsKeywordEnabled(K::DEPTH_TEST));
    EXPECT_FALSE(m->IsKeywordEnabled(K::CULLING));

    // Inverted culling keeps only what the geometry encloses: with none, nothing shows, as before.
    volume_->SetInvertCulling(true);
    EXPECT_COLOR_NEAR(Frame()->GetPixel(64, 64), kBackground);
    EXPECT_EQ(cullingPasses, 2);
    EXPECT_TRUE(m->IsKeywordEnabled(K::INVERT_CULLING));
    volume_->SetInvertCulling(false);

    // With something to draw the passes run, and the picture where they change nothing is the same.
    AddPrePassGeometry();
    depthPasses = cullingPasses = 0;
    EXPECT_COLOR_NEAR(Frame()->GetPixel(64, 64), centre);
    EXPECT_EQ(depthPasses, 1);
    EXPECT_EQ(cullingPasses, 2);
    EXPECT_TRUE(m->IsKeywordEnabled(K::DEPTH_TEST));
    EXPECT_TRUE(m->IsKeywordEnabled(K::CULLING));
}

// The pass draws only the faces where rays leave the box: a mirroring projection or a mirrored box turns
// their winding round, and a far plane inside the box clips them away.
TEST_F(VolumeRendererTest, TheVolumeShowsThroughAMirroringViewAMirroredBoxAndAFarPlaneInsideIt) {
    // Off centre, so that a mirror moves it.
    auto data = Tavrisk::Testing::MakeVolume(32, [](float x, float y, float z) {
        const float dx = x - 0.3f, dy = y - 0.5f, dz = z - 0.5f;
        return dx * dx + dy * dy + dz * dz <= 0.15f * 0.15f ? 1.0f : 0.0f;
    });
    Show(volume_, data);
    const auto plain = Frame();
    int left = 0;  // the column of the blob's centre
    for (int x = 0; x < 128; ++x)
        if (OpaqueGrey(plain->GetPixel(x, 64)))
            left = x;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 64);  // texture x runs to the picture's right from the camera at -z

    view_->SetProjectionMatrix(view_->projectionMatrix() * Matrix4x4::Scale({-1, 1, 1}));
    auto mirrored = Frame();
    for (int x = 0; x < 128; x += 3)
        EXPECT_COLOR_NEAR(mirrored->GetPixel(127 - x, 64), plain->GetPixel(x, 64)) << "mirroring view, " << x;
    view_->ResetProjectionMatrix();

    Transform& box = volume_->sceneObject().transform();
    const Vector3 scale = box.localScale();
    box.SetLocalScale({-scale.x, scale.y, scale.z});
    mirrored = Frame();
    for (int x = 0; x < 128; x += 3)
        EXPECT_COLOR_NEAR(mirrored->GetPixel(127 - x, 64), plain->GetPixel(x, 64)) << "mirrored box, " << x;
    box.SetLocalScale(scale);

    // The far plane through the middle of the box: the near half of the blob still shows.
    view_->SetFarClipPlane(2.0f);
    EXPECT_COLOR_NEAR(Frame()->GetPixel(left, 64), plain->GetPixel(left, 64));
}

TEST_F(VolumeRendererTest, ContrastAndCutRangesAreHandedOverMapped) {
    Show(volume_, Tavrisk::Testing::SphereVolume(8));
    const std::shared_ptr<Material>& m = renderer_->rayCastMaterial();
    for (auto [contrast, factor] : {std::pair{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 22.0f}}) {
        volume_->SetContrast(contrast);
        Frame();
        EXPECT_NEAR(m->GetFloat("contrast"), factor, 1e-5) << contrast;
    }
    EXPECT_EQ(m->GetFloat("cutValueRangeMin"), 0.0f);
    EXPECT_EQ(m->GetFloat("cutValueRangeMax"), 1.0f);
    volume_->SetValueRangeMin(0.2f);
    volume_->SetValueRangeMax(0.6f);
    volume_->SetCutValueRangeMin(0.3f);
    volume_->SetCutValueRangeMax(0.5f);
    volume_->SetGradientRangeMax(0.5f);
    volume_->SetCutGradientRangeMax(0.25f);
    Frame();
    EXPECT_NEAR(m->GetFloat("cutValueRangeMin"), 0.25f, 1e-6);
    EXPECT_NEAR(m->GetFloat("cutValueRangeMax"), 0.75f, 1e-6);
    EXPECT_NEAR(m->GetFloat("cutGradientRangeMax"), 0.5f, 1e-6);
}

TEST_F(VolumeRendererTest, GradientsAreFetchedOnlyForAGradientCutNarrowerThanZeroToOne) {
    Show(volume_, Tavrisk::Testing::SphereVolume(8));
    const std::shared_ptr<Material>& m = renderer_->rayCastMaterial();
    struct Case {
        float rangeMin, rangeMax, cutMin, cutMax;
        bool fetched;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, false},  // the full range cuts nothing
        {0.0f, 1.0f, 0.0f, 0.5f, true},
        {0.0f, 1.0f, 0.25f, 1.0f, true},
        // The cut is by the gradient itself: one equal to a narrower window still cuts, a cut of 0..1 under
        // any window cuts nothing.
        {0.2f, 0.6f, 0.2f, 0.6f, true},
        {0.2f, 0.6f, 0.0f, 1.0f, false},
        {0.2f, 0.6f, 0.3f, 0.6f, true},
        {0.5f, 0.5f, 0.5f, 0.5f, true},
    };
    for (const Case& c : cases) {
        volume_->SetGradientRangeMin(c.rangeMin);
        volume_->SetGradientRangeMax(c.rangeMax);
        volume_->SetCutGradientRangeMin(c.cutMin);
        volume_->SetCutGradientRangeMax(c.cutMax);
        Frame();
        EXPECT_EQ(m->IsKeywordEnabled(K::GRADIENT_CUT), c.fetched)
            << c.rangeMin << ".." << c.rangeMax << " cut " << c.cutMin << ".." << c.cutMax;
    }
    volume_->SetDataType(VolumeDataType::RGBAData);  // colours: no gradient cut applies
    Frame();
    EXPECT_FALSE(m->IsKeywordEnabled(K::GRADIENT_CUT));
}

TEST_F(VolumeRendererTest, TheVolumeImageIsTheViewSizeDividedByTheResolution) {
    Graphics::SetScreenSize(1080, 1920);
    view_->SetTargetTexture(nullptr);  // the screen
    Show(volume_, Tavrisk::Testing::SphereVolume(4));
    RecordVolumePasses();
    volume_->SetResolution(2);
    Frame();
    volume_->SetResolution(3);
    Frame();
    EXPECT_EQ(passSizes_, (std::vector<std::pair<int, int>>{{540, 960}, {360, 640}}));
    EXPECT_EQ(VolumeShaderInterface::scaledSide(100, 0.0f), 100);  // no empty or oversized image
    EXPECT_EQ(VolumeShaderInterface::scaledSide(100, 1000.0f), 1);
}

TEST_F(VolumeRendererTest, WithoutAnActiveVolumeThePicturePassesUnchangedAndNothingIsCast) {
    volume_->SetData(Tavrisk::Testing::SphereVolume(8));  // data, but not activated
    std::vector<std::string>& passes = RecordVolumePasses();
    int renders = 0;
    renderer_->volumeCam()->sceneObject().AddComponent<RenderRecorder>([&](Camera&) { ++renders; });
    auto picture = Frame();
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(passes.empty());
    EXPECT_COLOR_NEAR(picture->GetPixel(64, 64), kBackground);
    renderer_->SetVolumeObjects({});
    Show(volume_, volume_->data());
    EXPECT_COLOR_NEAR(Frame()->GetPixel(64, 64), kBackground);
    EXPECT_EQ(renders, 0);
}

TEST_F(VolumeRendererTest, SettingsRaiseTheirEventsOnlyOnAChange) {
    std::vector<float> leaps;
    int lists = 0;
    std::vector<bool> culling;
    renderer_->leapChanged().AddListener([&](float v) { leaps.push_back(v); });
    renderer_->volumeObjectsChanged().AddListener([&] { ++lists; });
    renderer_->enableCullingChanged().AddListener([&](bool v) { culling.push_back(v); });
    renderer_->SetLeap(3);
    renderer_->SetLeap(3.5f);
    renderer_->SetVolumeObjects({volume_});
    renderer_->SetVolumeObjects({});
    renderer_->SetEnableCulling(true);
    renderer_->SetEnableCulling(false);
    EXPECT_EQ(leaps, std::vector<float>{3.5f});
    EXPECT_EQ(renderer_->leap(), 3.5f);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(culling, std::vector<bool>{false});
}

class VolumeRendererWithoutLayerTest : public Engine::Testing::SceneFixture {};

TEST_F(VolumeRendererWithoutLayerTest, LogsOnceSwitchesOffAndLeavesTheScenePicture) {
    TAVRISK_REQUIRE_GL();
    VolumeShaders::Register();
    Layers::SetLayerName(8, "");
    auto target = std::make_shared<RenderTexture>(64, 64, 24);
    auto viewObject = scene().CreateObject("view");
    viewObject->transform().SetPosition({0, 0, -2});
    Handle<Camera> view = viewObject->AddComponent<Camera>();
    view->SetTargetTexture(target);
    view->SetBackgroundColor(kBackground);
    Handle<VolumeRenderer> renderer = viewObject->AddComponent<VolumeRenderer>();
    auto volume = Tavrisk::Testing::MakeVolumeObject(scene(), "volume");
    renderer->SetVolumeObjects({volume});
    Log::Quiet quiet;
    Log::Capture log;
    Step();
    volume->SetData(Tavrisk::Testing::SphereVolume(8));
    volume->activate();
    StepFrames(2);
    int lines = 0;
    for (const std::string& line : log.Lines())
        lines += line == "Please add a User Layer named 'Tessaril'";
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(renderer->isEnabled());
    EXPECT_COLOR_NEAR(target->ReadPixels()->GetPixel(32, 32), kBackground);
}

}  // namespace
}  // namespace Tavrisk
