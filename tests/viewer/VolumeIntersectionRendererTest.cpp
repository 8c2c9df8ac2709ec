/*
 * Renders slices through a test volume with three orthographic cameras, one per scan view, and
 * checks the pixels read back from their targets as well as the state the renderers keep. Each
 * camera carries a VolumeIntersectionRenderer that shares the one volume component. A test usually
 * calls Load, changes offsets, cuts or windows, runs Step to render and then reads a target; a
 * picture read before the Step would still show the old settings. Rotation, flip and offset
 * changes are also recorded in the static VolumeInfo, which several tests check beside the
 * cameras.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/Quaternion.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/data/VolumeInfo.h"
#include "viewer/render/VolumeIntersectionRenderer.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using namespace Engine;

// Width and height of each target in pixels, so pixel x has its mirror image at 63 - x.
constexpr int kSide = 64;

class VolumeIntersectionRendererTest : public Engine::Testing::SceneFixture {
protected:
    // Keeps the target next to its camera so that a test can read the picture after a Step.
    struct View {
        Handle<Camera> camera;
        Handle<VolumeIntersectionRenderer> renderer;
        std::shared_ptr<RenderTexture> target;
    };

    void SetUp() override {
        SceneFixture::SetUp();
        // Stands before the shader registration and the render targets, which come after it
        // because they depend on OpenGL.
        TAVRISK_REQUIRE_GL();
        VolumeShaders::Register();
        volume_ = Tavrisk::Testing::MakeVolumeObject(scene(), "volume");
        // Each slice camera looks along its plane normal (the normals of a head-first prone transverse scan).
        coronal_ = MakeView("coronal", ScanView::Coronal, {0, -2, 0},
                            Quaternion::LookRotation({0, 1, 0}, {0, 0, 1}));
        sagittal_ = MakeView("sagittal", ScanView::Sagittal, {-2, 0, 0}, Quaternion::LookRotation({1, 0, 0}));
        // Like the other two, this camera sits 2 units from the origin on the negative side of its
        // normal and looks towards the volume.
        transverse_ = MakeView("transverse", ScanView::Transverse, {0, 0, -2}, Quaternion::identity);
        Step();
    }

    // The camera goes on the object before the renderer, and the volume and scan view are assigned
    // before the first Step runs.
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
        // Blue tells an untouched camera picture from a slice pass, which leaves black where there
        // is no slice.
        view.camera->SetBackgroundColor(Color::blue);
        view.renderer = object->AddComponent<VolumeIntersectionRenderer>();
        view.renderer->volumeComponent = volume_;
        view.renderer->SetScanView(scanView);
        return view;
    }

    // A load: the plane normals follow the scan, then the volume is activated (which resets the views).
    void Load(std::shared_ptr<Texture3D> data) {
        // Goes before the activation because the reset of the views depends on the plane normals
        // that this event brings up to date.
        VolumeFileLoader::LoadingComplete().Invoke(true);
        // Only the red channel counts towards the grey value.
        volume_->SetDataChannelWeight(Color(1, 0, 0, 0));
        volume_->SetData(std::move(data));
        ASSERT_TRUE(volume_->activate());
    }

    // Reads red alone, which is enough while the slice is grey; tests with a coloured transfer
    // function compare whole colours instead.
    static float Grey(const Texture2D& picture, int x, int y) { return picture.GetPixel(x, y).r; }

    Handle<VolumeComponent> volume_;
    View coronal_, sagittal_, transverse_;
};

// The ramp's value changes along x only, and the sagittal camera looks along x, so one slice has
// one grey.
TEST_F(VolumeIntersectionRendererTest, OnARampTheSagittalSliceIsUniformGreyThatFollowsTheOffset) {
    Load(Tavrisk::Testing::RampVolume());
    std::vector<float> greys;
    // The grey is 0.1 + 0.8 u, where u = 0.5 - offset is the place along the ramp: -0.3 gives u =
    // 0.8 and 0.74, 0 gives 0.5, and 0.3 gives u = 0.2 and 0.26.
    for (float offset : {-0.3f, 0.0f, 0.3f}) {
        sagittal_.renderer->SetPlaneOffset(offset);
        Step();
        auto picture = sagittal_.target->ReadPixels();
        const float centre = Grey(*picture, 32, 32);
        // Four points around the centre, all inside the volume, must match it.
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
    // The precondition for the comparison: if the view were not mirrored after the load, the two
    // pictures would swap roles and the rising ramp below would fail.
    ASSERT_TRUE(transverse_.renderer->flipHorizontal());  // the reset of a transverse view mirrors it
    Step();
    auto mirrored = transverse_.target->ReadPixels();
    transverse_.renderer->flipIntersectCamera();
    // The flip reaches the picture with the next render only.
    Step();
    auto plain = transverse_.target->ReadPixels();
    // Unmirrored, the value rises to the right (world +x), the same along each column.
    float last = -1;
    for (int x = 14; x <= 50; x += 4) {
        const float g = Grey(*plain, x, 32);
        // Asks for a clear rise between samples four pixels apart, so a flat or reversed ramp
        // fails at the first step.
        EXPECT_GT(g, last + 0.02f) << x;
        EXPECT_NEAR(Grey(*plain, x, 16), g, 0.02f);
        EXPECT_NEAR(Grey(*plain, x, 48), g, 0.02f);
        last = g;
    }
    // Column 0 is compared with column 63, column 3 with 60 and so on, margins included.
    for (int y = 4; y < kSide; y += 12)
        for (int x = 0; x < kSide; x += 3)
            EXPECT_COLOR_NEAR(mirrored->GetPixel(x, y), plain->GetPixel(kSide - 1 - x, y)) << x << " " << y;
}

// Which pixels the slice covers (the slice pass clears to opaque black, which hides the background).
std::vector<bool> Covered(const Texture2D& picture) {
    // Filled row by row, entry y * width + x, so masks of pictures of one size can be compared
    // entry by entry. A slice pixel that is itself black counts as not covered, so callers need a
    // transfer function that never yields black.
    std::vector<bool> mask;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            mask.push_back(!Engine::Testing::Near(picture.GetPixel(x, y), Color::black));
    return mask;
}

// The ranges that scale values and gradients for display, as opposed to the cuts, which decide
// what is removed.
struct Windows {
    float valueMin, valueMax, gradientMin, gradientMax;
};

void SetWindows(VolumeComponent& v, const Windows& w) {
    v.SetValueRangeMin(w.valueMin);
    v.SetValueRangeMax(w.valueMax);
    v.SetGradientRangeMin(w.gradientMin);
    v.SetGradientRangeMax(w.gradientMax);
}

// Bounds are absolute values and gradients, not places within a window; two tests below rest on
// this.
void SetCuts(VolumeComponent& v, float valueMin, float valueMax, float gradientMin, float gradientMax) {
    v.SetCutValueRangeMin(valueMin);
    v.SetCutValueRangeMax(valueMax);
    v.SetCutGradientRangeMin(gradientMin);
    v.SetCutGradientRangeMax(gradientMax);
}

// On a ramp whose gradient is 0.05 everywhere, what the cut removes follows the cut alone: a cut that
// leaves out 0.05 removes the slice whatever the gradient window, and one that holds it keeps it.
TEST_F(VolumeIntersectionRendererTest, TheGradientCutRemovesByTheGradientWhateverItsWindow) {
    // The value window and value cut stay at 0..1 throughout, so nothing but the gradient cut can
    // remove a pixel.
    Load(Tavrisk::Testing::RampVolume(32));
    struct Case {
        float windowMin, windowMax, cutMin, cutMax;
        bool kept;
    };
    // In the first case the cut equals the window and still removes 0.05, which lies under 0.2.
    // The narrow cut 0.04 to 0.06 keeps it, while 0.06 to 1 and 0 to 0.04 miss it from either
    // side.
    const Case cases[] = {
        {0.2f, 0.6f, 0.2f, 0.6f, false},  {0.2f, 0.6f, 0.21f, 0.6f, false}, {0.0f, 1.0f, 0.2f, 0.6f, false},
        {0.2f, 0.6f, 0.0f, 0.6f, true},   {0.0f, 1.0f, 0.0f, 1.0f, true},   {0.2f, 0.6f, 0.0f, 1.0f, true},
        {0.0f, 1.0f, 0.04f, 0.06f, true}, {0.0f, 1.0f, 0.06f, 1.0f, false}, {0.0f, 1.0f, 0.0f, 0.04f, false},
    };
    for (const Case& c : cases) {
        SetWindows(*volume_, {0, 1, c.windowMin, c.windowMax});
        SetCuts(*volume_, 0, 1, c.cutMin, c.cutMax);
        Step();
        auto picture = transverse_.target->ReadPixels();
        // Points well inside the volume, where black can only mean that the slice was cut.
        for (auto [x, y] : {std::pair{24, 32}, {32, 32}, {40, 24}})
            EXPECT_EQ(!Engine::Testing::Near(picture->GetPixel(x, y), Color::black), c.kept)
                << "window " << c.windowMin << ".." << c.windowMax << " cut " << c.cutMin << ".." << c.cutMax;
    }
}

// The same absolute cuts cover the same pixels under two different value and gradient windows, with a
// transfer function of one colour (so that only the cuts decide what shows).
TEST_F(VolumeIntersectionRendererTest, TheSameCutsCoverTheSamePixelsUnderOtherWindows) {
    Load(Tavrisk::Testing::TwoSlopeVolume(32));
    volume_->SetTfData(Tavrisk::Testing::FlatTransferFunction(Color::green));
    volume_->SetTfDataBlendMode(VolumeBlendMode::Replace);
    volume_->SetTf2D(true);
    // The value cut removes both ends of the steep ramp, the gradient cut the shallow ramp.
    SetCuts(*volume_, 0.2f, 0.8f, 0.04f, 1.0f);
    std::vector<std::vector<bool>> masks;
    // The second window is narrower than the cut: 0.2 lies at (0.2 - 0.3) / 0.4 = -0.25 and 0.8 at
    // 1.25. Values from 0.2 to 0.3 sit below the window but inside the cut, so they must still be
    // covered.
    for (const Windows& w : {Windows{0, 1, 0, 1}, Windows{0.3f, 0.7f, 0.02f, 0.3f}}) {
        SetWindows(*volume_, w);
        Step();
        auto picture = transverse_.target->ReadPixels();
        masks.push_back(Covered(*picture));
        EXPECT_COLOR_NEAR(picture->GetPixel(32, 20), Color::green);  // the steep ramp's middle
        EXPECT_COLOR_NEAR(picture->GetPixel(32, 44), Color::black);  // the shallow ramp, cut
    }
    EXPECT_EQ(masks[0], masks[1]);
    // Guards the comparison above, which two empty masks would also pass.
    EXPECT_GT(std::count(masks[0].begin(), masks[0].end(), true), 200);
}

// The 2D transfer function is looked up at the gradient's place in the gradient window, which the value
// window does not move: 0.05 in the window 0..0.2 is a quarter of the way up, the red row's centre.
TEST_F(VolumeIntersectionRendererTest, TheValueWindowDoesNotMoveTheGradientInTheTransferFunction) {
    Load(Tavrisk::Testing::RampVolume(32));
    volume_->SetTfData(Tavrisk::Testing::GradientRowsTransferFunction());
    volume_->SetTfDataBlendMode(VolumeBlendMode::Replace);
    volume_->SetTf2D(true);
    // The centre value of about 0.5 lies in the middle of both value windows, since (0.5 - 0.3) /
    // 0.4 = 0.5. Its place along the value axis therefore stays put, and a colour other than red
    // points to the gradient axis.
    for (const Windows& w : {Windows{0, 1, 0, 0.2f}, Windows{0.3f, 0.7f, 0, 0.2f}}) {
        SetWindows(*volume_, w);
        Step();
        EXPECT_COLOR_NEAR(transverse_.target->ReadPixels()->GetPixel(32, 32), Color::red) << w.valueMin;
    }
}

// An empty value window is a hard threshold at its value; the cut bounds reach the program finite.
TEST_F(VolumeIntersectionRendererTest, AnEmptyValueWindowIsAHardThreshold) {
    Load(Tavrisk::Testing::RampVolume(32));
    // Both windows are empty, the value window at 0.5 and the gradient window at 0.3.
    SetWindows(*volume_, {0.5f, 0.5f, 0.3f, 0.3f});
    SetCuts(*volume_, 0, 1, 0.2f, 0.6f);
    Step();
    const std::shared_ptr<Material>& m = transverse_.renderer->rayIntersectMaterial();
    // The program gets the cuts relative to the windows. With an empty window that means 0 below
    // its value and 1 above: gradient bound 0.2 is under 0.3 and becomes 0, and 0.6 becomes 1. The
    // slice thus stays visible although the ramp's gradient of 0.05 lies outside 0.2 to 0.6.
    EXPECT_EQ(m->GetFloat("cutValueRangeMin"), 0.0f);
    EXPECT_EQ(m->GetFloat("cutValueRangeMax"), 1.0f);
    EXPECT_EQ(m->GetFloat("cutGradientRangeMin"), 0.0f);
    EXPECT_EQ(m->GetFloat("cutGradientRangeMax"), 1.0f);
    auto picture = transverse_.target->ReadPixels();
    // The ramp crosses 0.5 in the middle: black on one side, white on the other (the view is mirrored).
    const float left = Grey(*picture, 16, 32), right = Grey(*picture, 48, 32);
    // Taking the smaller and larger of the two sides keeps the check independent of the mirroring.
    EXPECT_NEAR(std::min(left, right), 0.0f, 0.01f);
    EXPECT_NEAR(std::max(left, right), 1.0f, 0.01f);
    // No sample may hold an in-between grey, which a soft transition at 0.5 would produce. Black
    // outside the volume passes too.
    for (int x = 4; x < kSide - 4; x += 2) {
        const float g = Grey(*picture, x, 32);
        EXPECT_TRUE(g < 0.01f || g > 0.99f) << x << ": " << g;
    }
}

// No volume is loaded, so the cameras keep the rotations given in SetUp and no reset interferes.
TEST_F(VolumeIntersectionRendererTest, FourQuarterTurnsComeBackAndTheTransverseViewTurnsTheOtherWay) {
    const Quaternion start = coronal_.camera->transform().rotation();
    coronal_.renderer->rotateIntersectCamera();
    // Taken after the first of the four turns and compared further down, once the camera is back
    // at its start.
    const Vector3 up = coronal_.camera->transform().up();
    for (int i = 0; i < 3; ++i)
        coronal_.renderer->rotateIntersectCamera();
    EXPECT_LT(Quaternion::Angle(coronal_.camera->transform().rotation(), start), 0.01f);
    // Four turns from 0 make a count of 4, which reduces to 0 rather than 360 degrees.
    EXPECT_EQ(VolumeInfo::CorRotation, 0.0f);
    // A quarter turn of the coronal view turns its up axis onto the camera's left; the transverse view's
    // onto its right.
    const Quaternion coronalStart = start;
    EXPECT_LT(Vector3::Distance(up, coronalStart * Vector3(-1, 0, 0)), 1e-4f);
    transverse_.renderer->rotateIntersectCamera();
    EXPECT_LT(Vector3::Distance(transverse_.camera->transform().up(), Vector3(1, 0, 0)), 1e-4f);
    // The camera turns the opposite way, yet the recorded rotation counts up as +90.
    EXPECT_EQ(VolumeInfo::TranRotation, 90.0f);
}

// Turns, flips and inverts each view first, so that the values expected afterwards can only come
// from the reset.
TEST_F(VolumeIntersectionRendererTest, ActivatingAHeadFirstProneTransverseScanResetsEveryView) {
    for (View* v : {&coronal_, &sagittal_, &transverse_}) {
        v->renderer->rotateIntersectCamera();
        v->renderer->flipIntersectCamera();
        v->renderer->inversePlane = !v->renderer->inversePlane;
    }
    std::vector<std::pair<ScanView, bool>> flips;
    // Added after the flips above, so only events from the load are counted: one for each of the
    // three views.
    VolumeInfo::onFlipChange().AddListener([&](ScanView view, bool flip) { flips.push_back({view, flip}); });
    Load(Tavrisk::Testing::RampVolume(8));
    struct Want {
        View* view;
        Quaternion rotation;
        bool flip, inverse;
    };
    // The sagittal camera ends up rolled by 90 degrees about its own viewing axis, which is why
    // the product has the Euler turn on the right, while its recorded rotation is 0. The
    // transverse view ends mirrored, and the sagittal one is the only view with an inverted plane.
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
    // These match the directions the cameras face before any roll, so each slice is seen head-on.
    EXPECT_EQ(coronal_.renderer->planeNormal(), Vector3(0, 1, 0));
    EXPECT_EQ(sagittal_.renderer->planeNormal(), Vector3(1, 0, 0));
    EXPECT_EQ(transverse_.renderer->planeNormal(), Vector3(0, 0, 1));
}

TEST_F(VolumeIntersectionRendererTest, FlippingTwiceLeavesTheProjectionUnmirroredAfterTwoUpdates) {
    std::vector<bool> flips;
    VolumeInfo::onFlipChange().AddListener([&](ScanView, bool flip) { flips.push_back(flip); });
    coronal_.renderer->flipIntersectCamera();
    Step();
    // A negative first diagonal entry mirrors x in the projection. It is looked at after a Step
    // because the matrix follows the flag during the frame.
    EXPECT_LT(coronal_.camera->projectionMatrix()(0, 0), 0.0f);
    coronal_.renderer->flipIntersectCamera();
    Step();
    EXPECT_GT(coronal_.camera->projectionMatrix()(0, 0), 0.0f);
    EXPECT_EQ(flips, (std::vector<bool>{true, false}));
    // Mirroring reverses the winding of triangles, so culling has to be inverted while such a view
    // renders. The switch is global, and left on it would affect every other camera.
    EXPECT_FALSE(Graphics::GetInvertCulling());  // set back after each render
}

TEST_F(VolumeIntersectionRendererTest, ThePlaneOffsetIsReportedOnEveryStoreAndHandedOverInverted) {
    std::vector<float> raised, recorded;
    sagittal_.renderer->PlaneOffsetChanged().AddListener([&](float v) { raised.push_back(v); });
    VolumeInfo::onPlaneOffsetChange().AddListener([&](ScanView, float v) { recorded.push_back(v); });
    sagittal_.renderer->SetPlaneOffset(0.2f);
    // The same value again on purpose: the setter must not skip the event when nothing changes.
    sagittal_.renderer->SetPlaneOffset(0.2f);
    EXPECT_EQ(raised, (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(recorded, (std::vector<float>{0.2f, 0.2f}));
    // The record keeps the offset with the sign it was given; the inversion applies only to what
    // the material receives.
    EXPECT_EQ(VolumeInfo::SagPlaneOffset, 0.2f);

    Load(Tavrisk::Testing::RampVolume(8));
    sagittal_.renderer->inversePlane = true;
    // Far beyond the volume, to show that the offset is negated but not limited to a range.
    sagittal_.renderer->SetPlaneOffset(12);
    Step();
    const std::shared_ptr<Material>& m = sagittal_.renderer->rayIntersectMaterial();
    EXPECT_EQ(m->GetFloat("planeOffset"), -12.0f);
    EXPECT_EQ(m->GetVector("planeNormal"), Vector4(1, 0, 0, 0));
    // None of these properties may be set on the slice material.
    for (const char* absent : {"opacity", "leap", "hideZeros", "depth2D", "surfaceThr"})
        EXPECT_FALSE(m->HasProperty(absent)) << absent;
}

TEST_F(VolumeIntersectionRendererTest, AFailedLoadStillRecomputesThePlaneNormal) {
    // A normal that no scan orientation produces, so finding (1, 0, 0) afterwards proves that it
    // was computed again.
    sagittal_.renderer->SetPlaneNormal({9, 9, 9});
    VolumeFileLoader::LoadingComplete().Invoke(false);
    EXPECT_EQ(sagittal_.renderer->planeNormal(), Vector3(1, 0, 0));
}

// Checks what a pass leaves behind: the volume object on layer 0 with its placeholder shader, and
// the picture handed on to another renderer's material.
TEST_F(VolumeIntersectionRendererTest, AfterAPassTheVolumeRestsAndTheSliceMeshGotTheImage) {
    auto slice = scene().CreateObject("slice mesh");
    slice->AddComponent<MeshFilter>(Mesh::Cube());
    Handle<MeshRenderer> sliceRenderer = slice->AddComponent<MeshRenderer>(std::make_shared<Material>());
    slice->SetActive(false);  // not drawn here; it only receives the image
    // Registered before the load, so the Step that follows is the one that delivers the image.
    coronal_.renderer->SetIntersectMat(sliceRenderer);
    Load(Tavrisk::Testing::RampVolume(8));
    Step();
    EXPECT_EQ(volume_->sceneObject().layer(), 0);
    EXPECT_EQ(volume_->sceneObject().GetComponent<MeshRenderer>()->material()->shader(),
              Shader::Find(VolumeShaders::VolumePlaceholder));
    auto image = sliceRenderer->material()->mainTexture();
    // An ASSERT, as the lines after it dereference the image.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), kSide);
    // A float format, so the values handed on are not rounded to bytes.
    EXPECT_EQ(image->format(), TextureFormat::RGBAFloat);
}

// Load is not called, so the blue background must come through; black would mean that the slice
// pass ran without data.
TEST_F(VolumeIntersectionRendererTest, WithoutAnActiveVolumeThePicturePassesUnchanged) {
    Step();
    EXPECT_COLOR_NEAR(coronal_.target->ReadPixels()->GetPixel(32, 32), Color::blue);
}

// Starts from the plain scene fixture because the layer names must be changed before a renderer
// takes its first Step, and the views above have already taken theirs in SetUp.
class VolumeIntersectionRendererWithoutLayerTest : public Engine::Testing::SceneFixture {};

TEST_F(VolumeIntersectionRendererWithoutLayerTest, LogsSwitchesOffAndAddsNoListener) {
    Layers::SetLayerName(8, "");
    auto object = scene().CreateObject("view");
    // A small target will do, as no pixel is read.
    object->AddComponent<Camera>()->SetTargetTexture(std::make_shared<RenderTexture>(16, 16, 24));
    Handle<VolumeIntersectionRenderer> renderer = object->AddComponent<VolumeIntersectionRenderer>();
    // Counted after the component is added but before its first frame, so a listener added during
    // that frame would show as a difference.
    const std::size_t listeners = VolumeComponent::activeChanged().ListenerCount();
    Log::Quiet quiet;
    // In place before the Step in which the renderer looks for its layer and logs the message.
    Log::Capture log;
    Step();
    EXPECT_TRUE(log.Contains("Please add Layer named 'Tessaril"));
    // The renderer turns itself off in that same frame, so the message is not followed by attempts
    // to render.
    EXPECT_FALSE(renderer->isEnabled());
    EXPECT_EQ(VolumeComponent::activeChanged().ListenerCount(), listeners);
}

}  // namespace
}  // namespace Tavrisk
