#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/UiFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/render/RenderViewSettings.h"
#include "viewer/render/ViewComponents.h"
#include "viewer/render/VolumeIntersectionRenderer.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/tools/ScanSliceManipulation.h"
#include "viewer/tools/ScanTransformManipulation.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::Input;
using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Views = RenderViewSettings::ScanViews;

// ---- View switching ----

// The list of a viewer page: the 3D view, then one slice renderer per slice view, in the order of their
// values.
class RenderViewSettingsTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        settings = MakeRect("views", Vector2(0, 0), Vector2(1, 1))->AddComponent<RenderViewSettings>();
        settings->renderViews.emplace_back(0, "Volume");
        const char* names[] = {"Transverse", "Sagittal", "Coronal"};
        for (int i = 1; i <= 3; ++i) {
            RenderViewSettings::RenderViews entry(i, names[i - 1]);
            entry.renderer = scene().CreateObject(names[i - 1])->AddComponent<VolumeIntersectionRenderer>();
            settings->renderViews.push_back(entry);
        }
        RenderViewSettings::OnScanViewChanged().AddListener([this](Views v) { seen.push_back(v); });
    }
    bool Shown(int i) const { return settings->renderViews[i].renderer->sceneObject().activeSelf(); }

    Handle<RenderViewSettings> settings;
    std::vector<Views> seen;
};

TEST_F(RenderViewSettingsTest, SelectingAViewShowsOnlyItsRendererAndAlwaysAnnounces) {
    EXPECT_TRUE(RenderViewSettings::VolumeViewActive());
    settings->SetActiveIndex(2);
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(3));
    EXPECT_EQ(RenderViewSettings::GetActiveScanView(), Views::SAGITTAL);
    EXPECT_EQ(RenderViewSettings::ActiveView(), Views::SAGITTAL);
    settings->SetActiveIndex(2);
    EXPECT_EQ(seen, (std::vector<Views>{Views::SAGITTAL, Views::SAGITTAL}));
    settings->SetActiveIndex(0);
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(RenderViewSettings::VolumeViewActive());
}

TEST_F(RenderViewSettingsTest, PlaneStepsOutsideTheLimitsAreDropped) {
    settings->SetActiveIndex(1);
    VolumeIntersectionRenderer& transverse = *settings->renderViews[1].renderer;
    struct Case {
        float from, step, to;
    } cases[] = {{0.45f, 0.1f, 0.45f}, {0.3f, 0.1f, 0.4f}, {-0.45f, -0.1f, -0.45f}, {0.0f, -0.5f, -0.5f}};
    for (const Case& c : cases) {
        transverse.SetPlaneOffset(c.from);
        settings->SetActiveValue(Vector2(5, c.step));  // x is ignored
        EXPECT_NEAR(transverse.planeOffset(), c.to, 1e-6f) << c.from << " + " << c.step;
    }
    // The 3D view has no plane; a list without the active entry fails.
    settings->SetActiveIndex(0);
    settings->SetActiveValue(Vector2(0, 0.1f));
    settings->renderViews.resize(1);
    settings->SetActiveIndex(3);
    EXPECT_THROW(settings->SetActiveValue(Vector2(0, 0.1f)), std::out_of_range);
}

// ---- Gestures ----

// The viewer's 3D view (camera and volume) with a gesture surface over the whole screen carrying both
// gesture components, driven by scripted touches through the input phase.
class GestureTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Input::Attach(scene());
        VolumeShaders::Register();
        ViewerScene::Options options;
        options.sliceViews = {};
        options.withLoader = false;
        options.targetWidth = 128;
        options.targetHeight = 128;
        viewer = ViewerScene::Build(scene(), options);
        Handle<SceneObject> surface = MakeImage("gestures", Vector2(0, 0), Vector2(800, 600));
        orbit = surface->AddComponent<ScanTransformManipulation>();
        orbit->mainCamera = viewer.viewCamera;
        orbit->scanTarget = viewer.volumeObject->transform().GetHandle<Engine::Transform>();
        orbit->rotationSpeed = 0.5f;
        swipe = surface->AddComponent<ScanSliceManipulation>();
        swipe->onSliceSwipe.AddListener([this](const Vector2& v) { swipes.push_back(v); });
        Step();
    }
    float CameraZ() const { return viewer.viewCamera->transform().position().z; }
    // Two fingers from 200 apart open 10 pixels each (which begins their drags and measures the distance),
    // then each moves `perStep` pixels outwards per frame.
    void Pinch(float perStep, int steps) {
        Vector2 a(300, 300), b(500, 300);
        Input::BeginTouch(0, a);
        Input::BeginTouch(1, b);
        Step();
        a.x -= 10;
        b.x += 10;
        Input::MoveTouch(0, a);
        Input::MoveTouch(1, b);
        Step();
        for (int i = 0; i < steps; ++i) {
            a.x -= perStep;
            b.x += perStep;
            Input::MoveTouch(0, a);
            Input::MoveTouch(1, b);
            Step();
        }
        Input::EndTouch(0);
        Input::EndTouch(1);
        Step();
        Step();
    }
    void OneFingerDrag(const Vector2& from, const Vector2& by, int steps) {
        Input::BeginTouch(0, from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            Input::MoveTouch(0, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        Input::EndTouch(0);
        Step();
        Step();
    }

    ViewerScene viewer;
    Handle<ScanTransformManipulation> orbit;
    Handle<ScanSliceManipulation> swipe;
    std::vector<Vector2> swipes;
};

TEST_F(GestureTest, TwoFingersZoomAboveTheThresholdAndWithinTheBounds) {
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);  // placed at the start
    Pinch(0.5f, 6);                     // 1 pixel a step: below the threshold of 2
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);
    Pinch(-20, 2);  // fingers together at the far bound: nothing moves
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);

    Pinch(125, 1);  // 250 pixels apart at sensitivity 250: one unit forward
    EXPECT_NEAR(CameraZ(), -1.0f, 1e-5f);
    Pinch(125, 1);  // once more would reach z = 0: still allowed (not past it)
    EXPECT_NEAR(CameraZ(), 0.0f, 1e-5f);
    Pinch(50, 1);  // past z = 0: nothing moves
    EXPECT_NEAR(CameraZ(), 0.0f, 1e-5f);
    Pinch(-20, 3);  // fingers together: 40 pixels a step move the camera 0.16 back
    EXPECT_NEAR(CameraZ(), -0.48f, 1e-5f);
    EXPECT_TRUE(swipes.empty());  // the 3D view is active: no slice swipes
}

TEST_F(GestureTest, OneFingerOrbitsTheVolumeAboutItsOwnPosition) {
    viewer.volumeObject->transform().SetPosition(Vector3(0.25f, 0, 0));
    OneFingerDrag(Vector2(400, 300), Vector2(60, 0), 3);
    // 60 pixels right at 0.5 degree each: 30 degrees about the world's down axis, the volume left in place.
    const Quaternion expected = Quaternion::AngleAxis(30, Vector3::down);
    EXPECT_NEAR(Quaternion::Angle(viewer.volumeObject->transform().rotation(), expected), 0.0f, 0.5f);
    EXPECT_NEAR(viewer.volumeObject->transform().position().x, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);
}

TEST_F(GestureTest, TheMouseDrivesTheSameGestures) {
    // A window's mouse: a drag with the primary button orbits as one finger does.
    Input::SetMousePosition(Vector2(400, 300));
    Step();
    Input::PressMouseButton(0);
    Step();
    for (int i = 1; i <= 3; ++i) {
        Input::SetMousePosition(Vector2(400 + 20.0f * static_cast<float>(i), 300));
        Step();
    }
    Input::ReleaseMouseButton(0);
    Step();
    const Quaternion expected = Quaternion::AngleAxis(30, Vector3::down);
    EXPECT_NEAR(Quaternion::Angle(viewer.volumeObject->transform().rotation(), expected), 0.0f, 0.5f);

    // Over a slice view the same drag swipes, measured from where the drag began.
    RenderViewSettings views;
    views.SetActiveIndex(3);
    Input::PressMouseButton(0);
    Step();
    for (int i = 1; i <= 3; ++i) {
        Input::SetMousePosition(Vector2(460, 300 - 25.0f * static_cast<float>(i)));
        Step();
    }
    Input::ReleaseMouseButton(0);
    Step();
    Vector2 total;
    for (const Vector2& s : swipes)
        total += s;
    EXPECT_NEAR(total.y, -50.0f / 250.0f, 1e-5f);
}

TEST_F(GestureTest, ASliceViewTakesSwipesAndTheVolumeIgnoresThem) {
    RenderViewSettings views;
    views.SetActiveIndex(1);
    OneFingerDrag(Vector2(400, 300), Vector2(0, 100), 4);
    EXPECT_EQ(viewer.volumeObject->transform().rotation(), Quaternion::identity);
    ASSERT_FALSE(swipes.empty());
    Vector2 total;
    for (const Vector2& s : swipes)
        total += s;
    // Measured from the drag's beginning (the first 25-pixel step passes the drag threshold) to the end.
    EXPECT_NEAR(total.y, 75.0f / 250.0f, 1e-5f);
    EXPECT_NEAR(total.x, 0.0f, 1e-6f);
    Pinch(125, 1);
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);
}

TEST_F(GestureTest, TheResetSlidesOnAnActiveObjectAndJumpsOnAnInactiveOne) {
    OneFingerDrag(Vector2(400, 300), Vector2(60, 0), 2);
    Pinch(125, 1);
    ASSERT_NEAR(CameraZ(), -1.0f, 1e-5f);
    orbit->resetViewAction->Trigger();
    Step();
    EXPECT_GT(CameraZ(), -2.0f + 1e-3f);  // under way
    StepFrames(20);                       // 0.25 s
    EXPECT_NEAR(CameraZ(), -2.0f, 1e-5f);
    EXPECT_EQ(viewer.volumeObject->transform().rotation(), Quaternion::identity);

    Pinch(125, 1);
    orbit->sceneObject().SetActive(false);
    orbit->resetViewAction->Trigger();
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);

    // A new volume puts the camera back at once too.
    orbit->sceneObject().SetActive(true);
    Pinch(125, 1);
    VolumeComponent::activeChanged().Invoke(true);
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);
}

TEST_F(GestureTest, APinchZoomsAndADragOrbitsThePicture) {
    TAVRISK_REQUIRE_GL();
    // Two blobs: a large one left of centre, a small one high on the right, so that a turn shows.
    viewer.volume->SetDataChannelWeight(Engine::Color(1, 0, 0, 0));
    viewer.volume->SetData(Testing::MakeVolume(32, [](float x, float y, float z) {
        auto in = [&](float cx, float cy, float cz, float r) {
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r;
        };
        return in(0.35f, 0.45f, 0.5f, 0.25f) || in(0.75f, 0.75f, 0.5f, 0.15f) ? 1.0f : 0.0f;
    }));
    ASSERT_TRUE(viewer.volume->activate());
    viewer.viewCamera->SetFieldOfView(45);
    viewer.viewCamera->SetBackgroundColor(Engine::Color(0, 0, 0.3f, 1));
    auto frame = [&](const std::string& name) {
        Step();
        if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"))
            viewer.viewTarget->WritePNG(std::filesystem::path(folder) / (name + ".png"));
        auto picture = viewer.viewTarget->ReadPixels();
        return Engine::Testing::PixelExtent::Where(
            *picture, [&](int x, int y) { return picture->GetPixel(x, y).r > 0.3f; });
    };
    const auto start = frame("gesture-start");
    ASSERT_FALSE(start.empty());

    Pinch(50, 2);  // closer: the volume fills more of the picture
    const auto zoomed = frame("gesture-pinch");
    EXPECT_GT(zoomed.count, start.count * 1.5);
    orbit->ResetView(Vector3::zero, Vector3(0, 0, -2));

    OneFingerDrag(Vector2(400, 300), Vector2(180, 0), 3);  // a quarter turn about the down axis
    const auto turned = frame("gesture-orbit");
    // Seen from the side the two blobs line up: the picture is narrower, and the small blob has left the
    // upper right for the middle.
    EXPECT_LT(turned.width(), start.width() - 5);
    auto upperRight = [&] {
        auto picture = viewer.viewTarget->ReadPixels();
        return Engine::Testing::PixelExtent::Where(
            *picture, [&](int x, int y) { return x > 78 && y > 75 && picture->GetPixel(x, y).r > 0.3f; });
    };
    EXPECT_TRUE(upperRight().empty());
    orbit->ResetView(Vector3::zero, Vector3(0, 0, -2));
    frame("gesture-reset");
    EXPECT_FALSE(upperRight().empty());
}

}  // namespace
}  // namespace Tavrisk
