#include "viewer/VolumeIntersectionRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Quaternion.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Texture2D.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/VolumeComponent.h"
#include "viewer/VolumeFileLoader.h"
#include "viewer/VolumeInfo.h"
#include "viewer/VolumeShaders.h"

namespace Tavrisk {
namespace {

using namespace Engine;

constexpr int kSide = 64;

class VolumeIntersectionRendererTest : public Engine::Testing::SceneFixture {
protected:
    struct View {
        Handle<Camera> camera;
        Handle<VolumeIntersectionRenderer> renderer;
        std::shared_ptr<RenderTexture> target;
    };

    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        VolumeShaders::Register();
        volume_ = Tavrisk::Testing::MakeVolumeObject(scene(), "volume");
        // Each slice camera looks along its plane normal (the normals of a head-first prone transverse scan).
        coronal_ = MakeView("coronal", ScanView::Coronal, {0, -2, 0},
                            Quaternion::LookRotation({0, 1, 0}, {0, 0, 1}));
        sagittal_ = MakeView("sagittal", ScanView::Sagittal, {-2, 0, 0}, Quaternion::LookRotation({1, 0, 0}));
        transverse_ = MakeView("transverse", ScanView::Transverse, {0, 0, -2}, Quaternion::identity);
        Step();
    }

    View MakeView(const std::string& name, ScanView scanView, const Vector3& position,
                  const Quaternion& rotation) {
        auto object = scene().CreateObject(name);
        object->transform().SetPosition(position);
        object->transform().SetRotation(rotation);
        View view;
        view.target = std::make_shared<RenderTexture>(kSide, kSide, 24);
        view.camera = object->AddComponent<Camera>();
        view.camera->SetOrthographic(true);
        view.camera->SetOrthographicSize(0.6f);
        view.camera->SetTargetTexture(view.target);
        view.camera->SetBackgroundColor(Color::blue);
        view.renderer = object->AddComponent<VolumeIntersectionRenderer>();
        view.renderer->volumeComponent = volume_;
        view.renderer->SetScanView(scanView);
        return view;
    }

    // A load: the plane normals follow the scan, then the volume is activated (which resets the views).
    void Load(std::shared_ptr<Texture3D> data) {
        VolumeFileLoader::LoadingComplete().Invoke(true);
        volume_->SetDataChannelWeight(Color(1, 0, 0, 0));
        volume_->SetData(std::move(data));
        ASSERT_TRUE(volume_->activate());
    }

    static float Grey(const Texture2D& picture, int x, int y) { return picture.GetPixel(x, y).r; }

    Handle<VolumeComponent> volume_;
    View coronal_, sagittal_, transverse_;
};

TEST_F(VolumeIntersectionRendererTest, OnARampTheSagittalSliceIsUniformGreyThatFollowsTheOffset) {
    Load(Tavrisk::Testing::RampVolume());
    std::vector<float> greys;
    for (float offset : {-0.3f, 0.0f, 0.3f}) {
        sagittal_.renderer->SetPlaneOffset(offset);
        Step();
        auto picture = sagittal_.target->ReadPixels();
        const float centre = Grey(*picture, 32, 32);
        for (auto [x, y] : {std::pair{20, 20}, {44, 20}, {20, 44}, {44, 44}})
            EXPECT_NEAR(Grey(*picture, x, y), centre, 0.02f) << offset;
        EXPECT_COLOR_NEAR(picture->GetPixel(1, 1), Color::black);  // outside the volume
        greys.push_back(centre);
    }
    // The sagittal plane offset is inverted for this scan: the plane moves towards low x as it rises.
    const float expected[] = {0.1f + 0.8f * 0.8f, 0.5f, 0.1f + 0.8f * 0.2f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(greys[static_cast<std::size_t>(i)], expected[i], 0.03f) << i;
}

TEST_F(VolumeIntersectionRendererTest, TheTransverseSliceIsARampAndAMirroredViewIsItsMirrorImage) {
    Load(Tavrisk::Testing::RampVolume());
    ASSERT_TRUE(transverse_.renderer->flipHorizontal());  // the reset of a transverse view mirrors it
    Step();
    auto mirrored = transverse_.target->ReadPixels();
    transverse_.renderer->flipIntersectCamera();
    Step();
    auto plain = transverse_.target->ReadPixels();
    // Unmirrored, the value rises to the right (world +x), the same along each column.
    float last = -1;
    for (int x = 14; x <= 50; x += 4) {
        const float g = Grey(*plain, x, 32);
        EXPECT_GT(g, last + 0.02f) << x;
        EXPECT_NEAR(Grey(*plain, x, 16), g, 0.02f);
        EXPECT_NEAR(Grey(*plain, x, 48), g, 0.02f);
        last = g;
    }
    for (int y = 4; y < kSide; y += 12)
        for (int x = 0; x < kSide; x += 3)
            EXPECT_COLOR_NEAR(mirrored->GetPixel(x, y), plain->GetPixel(kSide - 1 - x, y)) << x << " " << y;
}

TEST_F(VolumeIntersectionRendererTest, FourQuarterTurnsComeBackAndTheTransverseViewTurnsTheOtherWay) {
    const Quaternion start = coronal_.camera->transform().rotation();
    coronal_.renderer->rotateIntersectCamera();
    const Vector3 up = coronal_.camera->transform().up();
    for (int i = 0; i < 3; ++i)
        coronal_.renderer->rotateIntersectCamera();
    EXPECT_LT(Quaternion::Angle(coronal_.camera->transform().rotation(), start), 0.01f);
    EXPECT_EQ(VolumeInfo::CorRotation, 0.0f);
    // A quarter turn of the coronal view turns its up axis onto the camera's left; the transverse view's
    // onto its right.
    const Quaternion coronalStart = start;
    EXPECT_LT(Vector3::Distance(up, coronalStart * Vector3(-1, 0, 0)), 1e-4f);
    transverse_.renderer->rotateIntersectCamera();
    EXPECT_LT(Vector3::Distance(transverse_.camera->transform().up(), Vector3(1, 0, 0)), 1e-4f);
    EXPECT_EQ(VolumeInfo::TranRotation, 90.0f);
}

TEST_F(VolumeIntersectionRendererTest, ActivatingAHeadFirstProneTransverseScanResetsEveryView) {
    for (View* v : {&coronal_, &sagittal_, &transverse_}) {
        v->renderer->rotateIntersectCamera();
        v->renderer->flipIntersectCamera();
        v->renderer->inversePlane = !v->renderer->inversePlane;
    }
    std::vector<std::pair<ScanView, bool>> flips;
    VolumeInfo::onFlipChange().AddListener([&](ScanView view, bool flip) { flips.push_back({view, flip}); });
    Load(Tavrisk::Testing::RampVolume(8));
    struct Want {
        View* view;
        Quaternion rotation;
        bool flip, inverse;
    };
    const Want wants[] = {
        {&coronal_, Quaternion::LookRotation({0, 1, 0}, {0, 0, 1}), false, false},
        {&sagittal_, Quaternion::LookRotation({1, 0, 0}) * Quaternion::Euler(0, 0, 90), false, true},
        {&transverse_, Quaternion::identity, true, false},
    };
    for (const Want& w : wants) {
        const ScanView view = w.view->renderer->scanView();
        EXPECT_LT(Quaternion::Angle(w.view->camera->transform().rotation(), w.rotation), 0.01f) << int(view);
        EXPECT_EQ(w.view->renderer->flipHorizontal(), w.flip) << int(view);
        EXPECT_EQ(w.view->renderer->inversePlane, w.inverse) << int(view);
        EXPECT_EQ(VolumeInfo::GetCurrentRotation(view), 0.0f) << int(view);
        EXPECT_EQ(VolumeInfo::GetCurrentFlip(view), w.flip) << int(view);
    }
    EXPECT_EQ(flips.size(), 3u);
    EXPECT_EQ(coronal_.renderer->planeNormal(), Vector3(0, 1, 0));
    EXPECT_EQ(sagittal_.renderer->planeNormal(), Vector3(1, 0, 0));
    EXPECT_EQ(transverse_.renderer->planeNormal(), Vector3(0, 0, 1));
}

TEST_F(VolumeIntersectionRendererTest, FlippingTwiceLeavesTheProjectionUnmirroredAfterTwoUpdates) {
    std::vector<bool> flips;
    VolumeInfo::onFlipChange().AddListener([&](ScanView, bool flip) { flips.push_back(flip); });
    coronal_.renderer->flipIntersectCamera();
    Step();
    EXPECT_LT(coronal_.camera->projectionMatrix()(0, 0), 0.0f);
    coronal_.renderer->flipIntersectCamera();
    Step();
    EXPECT_GT(coronal_.camera->projectionMatrix()(0, 0), 0.0f);
    EXPECT_EQ(flips, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Graphics::GetInvertCulling());  // set back after each render
}

TEST_F(VolumeIntersectionRendererTest, ThePlaneOffsetIsReportedOnEveryStoreAndHandedOverInverted) {
    std::vector<float> raised, recorded;
    sagittal_.renderer->PlaneOffsetChanged().AddListener([&](float v) { raised.push_back(v); });
    VolumeInfo::onPlaneOffsetChange().AddListener([&](ScanView, float v) { recorded.push_back(v); });
    sagittal_.renderer->SetPlaneOffset(0.2f);
    sagittal_.renderer->SetPlaneOffset(0.2f);
    EXPECT_EQ(raised, (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(recorded, (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(VolumeInfo::SagPlaneOffset, 0.2f);

    Load(Tavrisk::Testing::RampVolume(8));
    sagittal_.renderer->inversePlane = true;
    sagittal_.renderer->SetPlaneOffset(12);
    Step();
    const std::shared_ptr<Material>& m = sagittal_.renderer->rayIntersectMaterial();
    EXPECT_EQ(m->GetFloat("planeOffset"), -12.0f);
    EXPECT_EQ(m->GetVector("planeNormal"), Vector4(1, 0, 0, 0));
    for (const char* absent : {"opacity", "leap", "hideZeros", "depth2D", "surfaceThr"})
        EXPECT_FALSE(m->HasProperty(absent)) << absent;
}

TEST_F(VolumeIntersectionRendererTest, AFailedLoadStillRecomputesThePlaneNormal) {
    sagittal_.renderer->SetPlaneNormal({9, 9, 9});
    VolumeFileLoader::LoadingComplete().Invoke(false);
    EXPECT_EQ(sagittal_.renderer->planeNormal(), Vector3(1, 0, 0));
}

TEST_F(VolumeIntersectionRendererTest, AfterAPassTheVolumeRestsAndTheSliceMeshGotTheImage) {
    auto slice = scene().CreateObject("slice mesh");
    slice->AddComponent<MeshFilter>(Mesh::Cube());
    Handle<MeshRenderer> sliceRenderer = slice->AddComponent<MeshRenderer>(std::make_shared<Material>());
    slice->SetActive(false);  // not drawn here; it only receives the image
    coronal_.renderer->SetIntersectMat(sliceRenderer);
    Load(Tavrisk::Testing::RampVolume(8));
    Step();
    EXPECT_EQ(volume_->sceneObject().layer(), 0);
    EXPECT_EQ(volume_->sceneObject().GetComponent<MeshRenderer>()->material()->shader(),
              Shader::Find(VolumeShaders::VolumePlaceholder));
    auto image = sliceRenderer->material()->mainTexture();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), kSide);
    EXPECT_EQ(image->format(), TextureFormat::RGBAFloat);
}

TEST_F(VolumeIntersectionRendererTest, WithoutAnActiveVolumeThePicturePassesUnchanged) {
    Step();
    EXPECT_COLOR_NEAR(coronal_.target->ReadPixels()->GetPixel(32, 32), Color::blue);
}

class VolumeIntersectionRendererWithoutLayerTest : public Engine::Testing::SceneFixture {};

TEST_F(VolumeIntersectionRendererWithoutLayerTest, LogsSwitchesOffAndAddsNoListener) {
    Layers::SetLayerName(8, "");
    auto object = scene().CreateObject("view");
    object->AddComponent<Camera>()->SetTargetTexture(std::make_shared<RenderTexture>(16, 16, 24));
    Handle<VolumeIntersectionRenderer> renderer = object->AddComponent<VolumeIntersectionRenderer>();
    const std::size_t listeners = VolumeComponent::activeChanged().ListenerCount();
    Log::Quiet quiet;
    Log::Capture log;
    Step();
    EXPECT_TRUE(log.Contains("Please add Layer named 'Tessaril"));
    EXPECT_FALSE(renderer->isEnabled());
    EXPECT_EQ(VolumeComponent::activeChanged().ListenerCount(), listeners);
}

}  // namespace
}  // namespace Tavrisk
