#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RawImage.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/UiFixture.h"
#include "viewer/controls/SegmentButtonGroup.h"
#include "viewer/controls/SimpleWindow.h"
#include "viewer/controls/SliderSettings.h"
#include "viewer/controls/TransparentSlider.h"
#include "viewer/render/RenderViewSettings.h"
#include "viewer/render/VolumeIntersectionRenderer.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/scene/ViewerTools.h"
#include "viewer/tools/ScanTransformManipulation.h"
#include "viewer/tools/TransferFunctionPainter.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;
using Member = ViewerTools::ColourMember;

// The viewer scene (no pictures) with its tools on the fixture's 800 x 600 canvas, driven through Input.
class ViewerToolsTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Engine::Input::Attach(scene());
        ViewerScene::Options options;
        options.withLoader = false;
        viewer = ViewerScene::Build(scene(), options);
        tools = ViewerTools::Build(scene(), canvasObject(), viewer);
        // Nothing is looked at here: the cameras stay off.
        viewer.viewCamera->SetEnabled(false);
        for (const ViewerScene::Slice& slice : viewer.slices)
            slice.camera->SetEnabled(false);
        Step();
        StepFrames(15);  // the panel's first slide
    }
    ViewerTools::Frame frame() {
        return [this] { Step(); };
    }

    ViewerScene viewer;
    ViewerTools tools;
};

TEST_F(ViewerToolsTest, TheColourPanelEditsEachMemberAndRestoresThemOnANewVolume) {
    VolumeComponent& volume = *viewer.volume;
    tools.ScriptColourValue(Member::Brightness, 0.4f, frame());
    EXPECT_EQ(tools.colourTabs->index(), 1);
    EXPECT_FLOAT_EQ(volume.brightness(), 0.4f);
    tools.ScriptColourValue(Member::Contrast, -0.3f, frame());
    tools.ScriptColourValue(Member::Opacity, 0.25f, frame());
    EXPECT_FLOAT_EQ(volume.contrast(), -0.3f);
    EXPECT_FLOAT_EQ(volume.opacity(), 0.25f);
    EXPECT_FLOAT_EQ(volume.brightness(), 0.4f);  // switching tabs wrote nothing
    StepFrames(15);
    EXPECT_FLOAT_EQ(tools.colourSlider->value(), 0.25f);

    // Values outside a member's range are held to it by the slider.
    tools.ScriptColourValue(Member::Brightness, 3.0f, frame());
    EXPECT_FLOAT_EQ(volume.brightness(), 1.0f);

    // A new volume: the starting values come back, the first tab and its value are shown again.
    VolumeComponent::activeChanged().Invoke(true);
    StepFrames(15);
    EXPECT_FLOAT_EQ(volume.opacity(), 1.0f);
    EXPECT_FLOAT_EQ(volume.brightness(), 0.0f);
    EXPECT_FLOAT_EQ(volume.contrast(), 0.0f);
    EXPECT_EQ(tools.colourTabs->index(), 0);
    EXPECT_FLOAT_EQ(tools.colourSlider->value(), 1.0f);
    EXPECT_EQ(tools.colourSlider->maxValue(), 1.0f);
    EXPECT_EQ(tools.colourSlider->minValue(), 0.0f);
}

TEST_F(ViewerToolsTest, ScriptedGesturesTurnThePivotAndMoveTheCamera) {
    const Quaternion orientation = Quaternion::Euler(0, 0, 90);
    viewer.volumeObject->transform().SetLocalRotation(orientation);
    tools.ScriptOrbit(40, -20, frame());
    const Quaternion expected =
        Quaternion::AngleAxis(-20, Vector3::right) * Quaternion::AngleAxis(40, Vector3::down);
    EXPECT_NEAR(Quaternion::Angle(tools.orbit->scanTarget->rotation(), expected), 0.0f, 0.1f);
    // The volume keeps its own rotation under the pivot.
    EXPECT_EQ(viewer.volumeObject->transform().localRotation(), orientation);

    tools.ScriptPinch(0.75f, frame());
    EXPECT_NEAR(viewer.viewCamera->transform().position().z, -1.25f, 1e-4f);
    tools.ScriptPinch(-0.5f, frame());
    EXPECT_NEAR(viewer.viewCamera->transform().position().z, -1.75f, 1e-4f);

    // The camera reset: back to the start, the volume's own rotation untouched.
    tools.orbit->resetViewAction->Trigger();
    StepFrames(20);
    EXPECT_NEAR(viewer.viewCamera->transform().position().z, -2.0f, 1e-5f);
    EXPECT_EQ(tools.orbit->scanTarget->rotation(), Quaternion::identity);
    EXPECT_EQ(viewer.volumeObject->transform().localRotation(), orientation);
}

TEST_F(ViewerToolsTest, ASwipeOnTheActiveSliceViewStepsItsPlane) {
    tools.views->SetActiveIndex(static_cast<int>(RenderViewSettings::ScanViews::CORONAL));
    VolumeIntersectionRenderer* coronal = nullptr;
    for (const ViewerScene::Slice& slice : viewer.slices) {
        EXPECT_EQ(slice.camera->sceneObject().activeSelf(), slice.view == ScanView::Coronal);
        if (slice.view == ScanView::Coronal)
            coronal = slice.renderer.Get();
    }
    ASSERT_NE(coronal, nullptr);
    // Three 40-pixel steps up from the middle of the screen: the first begins the drag and is measured
    // from there, so 80 / 250 of the plane's range.
    Engine::Input::BeginTouch(0, Vector2(400, 300));
    Step();
    for (int i = 1; i <= 3; ++i) {
        Engine::Input::MoveTouch(0, Vector2(400, 300 + 40.0f * static_cast<float>(i)));
        Step();
    }
    Engine::Input::EndTouch(0);
    Step();
    EXPECT_NEAR(coronal->planeOffset(), 80.0f / 250.0f, 1e-5f);
    EXPECT_EQ(viewer.viewCamera->transform().position().z, -2.0f);
}

TEST_F(ViewerToolsTest, ThePainterWindowMovesByItsTitleAndPaintsTheVolume) {
    ASSERT_TRUE(tools.painter->transferFunctionTex);
    EXPECT_EQ(viewer.volume->tfData(), tools.painter->transferFunctionTex);
    EXPECT_EQ(viewer.volume->tfDataBlendMode(), VolumeBlendMode::Disabled);
    Engine::RectTransform& window = *tools.painterWindow->windowRectTransform;
    const Vector3 before = window.GetWorldCorners()[0];
    // The title bar is the window's top 20 pixels (the window sits 10 from the upper-right corner).
    Engine::EventSystem::current().DragPath(Vector2(700, 580), Vector2(600, 500), 4);
    const Vector3 after = window.GetWorldCorners()[0];
    EXPECT_NEAR(after.x - before.x, -100.0f, 1e-3f);
    EXPECT_NEAR(after.y - before.y, -80.0f, 1e-3f);

    // A stroke over the transfer function paints with the red brush, and the volume uses it. (A tap does
    // not: the window takes the press, and a click goes only to the object that took the press.)
    const auto corners = tools.painter->transferFunctionImage->rectTransform()->GetWorldCorners();
    const float middle = (corners[0].y + corners[2].y) * 0.5f;
    Engine::EventSystem::current().DragPath(Vector2(corners[2].x - 30, middle),
                                            Vector2(corners[2].x - 1, middle), 3);
    EXPECT_EQ(viewer.volume->tfDataBlendMode(), VolumeBlendMode::Multiply);
    const Engine::Color painted = tools.painter->transferFunctionTex->GetPixel(255, 0);
    EXPECT_NEAR(painted.r, 1.0f, 0.01f);
    EXPECT_NEAR(painted.g, 0.0f, 0.01f);
    EXPECT_NEAR(tools.painter->transferFunctionTex->GetPixel(0, 0).g, 1.0f, 0.01f);  // still white there
}

}  // namespace
}  // namespace Tavrisk

namespace Tavrisk {
namespace {

TEST_F(ViewerToolsTest, TheToolsAreDrawnWhereTheirControlsAre) {
    TAVRISK_REQUIRE_GL();
    tools.ScriptColourValue(Member::Contrast, 0.5f, frame());
    StepFrames(15);
    auto picture = DrawCanvases();
    SavePicture("viewer-tools");
    // The highlight sits under the third tab (x 210 to 310, y 50 to 80), the slider's fill reaches three
    // quarters of its track (x 20 to 240).
    const Engine::Color tab = picture->GetPixel(215, 52);
    EXPECT_GT(tab.b, 0.6f);
    EXPECT_GT(picture->GetPixel(180, 25).b, 0.6f);
    EXPECT_LT(picture->GetPixel(200, 25).b, 0.6f);
    // The hue strip starts red and the shade square of the red brush is red at its upper right.
    const auto hue = tools.painter->colorPickerImage->rectTransform()->GetWorldCorners();
    const Engine::Color start =
        picture->GetPixel(static_cast<int>(hue[0].x) + 2, static_cast<int>(hue[0].y) + 8);
    EXPECT_GT(start.r, 0.9f);
    EXPECT_LT(start.g, 0.1f);
}

}  // namespace
}  // namespace Tavrisk
