/*
 * Checks how one of four views takes over the screen: the current view's camera has no target
 * texture, while the other cameras draw into textures of their own. The first fixture builds bare
 * cameras and records the controller's change events; its tests switch views by direct calls,
 * through the volume's activation event and with faulty view lists. The last test builds the whole
 * viewer and compares pixels. Each test steps a frame before it switches, because the controller's
 * start, which reads the view list, runs in that step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/CanvasRenderer.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/data/VolumeInfo.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/FullscreenController.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using namespace Engine;

// Also the order of the controller's list: Coronal comes first, and the faulty-list test below
// relies on that when it erases the front entry.
constexpr ScanView kAll[] = {ScanView::Coronal, ScanView::Sagittal, ScanView::Transverse, ScanView::Volume};

class FullscreenControllerTest : public Engine::Testing::SceneFixture {
protected:
    // The list, the indicator and the listener are all in place before a test's first Step, so the
    // start finds them complete.
    void SetUp() override {
        SceneFixture::SetUp();
        indicator_ = scene().CreateObject("slicerOrthagFullScreen");
        Handle<SceneObject> object = scene().CreateObject("views");
        controller_ = object->AddComponent<FullscreenController>();
        for (ScanView view : kAll) {
            Handle<Camera> camera = scene().CreateObject("camera")->AddComponent<Camera>();
            // Camera and entry share one texture. When a switch clears the camera's target, the
            // entry still owns the texture and it can be put back later.
            auto target = std::make_shared<RenderTexture>(8, 8, 0);
            camera->SetTargetTexture(target);
            controller_->views.push_back({view, camera, target});
        }
        controller_->slicerOrthagFullScreen = indicator_;
        controller_->changeScanView.AddListener(
            [this](const ViewComponents& v) { raised_.push_back(v.ViewType); });
    }

    // Returns a reference into the controller's vector, so it must not be held across a change to
    // views. An unlisted view throws, since there is no entry to refer to.
    const ViewComponents& Entry(ScanView view) const {
        for (const ViewComponents& v : controller_->views)
            if (v.ViewType == view)
                return v;
        throw std::logic_error("no such view");
    }
    // Which views draw to the screen (no target).
    std::vector<ScanView> OnScreen() const {
        // Gathers every match, so that two views on the screen at once, or none, fail the
        // comparison as well as the wrong view.
        std::vector<ScanView> found;
        for (const ViewComponents& v : controller_->views)
            if (!v.RenderingCamera->targetTexture())
                found.push_back(v.ViewType);
        return found;
    }

    Handle<SceneObject> indicator_;
    Handle<FullscreenController> controller_;
    std::vector<ScanView> raised_;
};

TEST_F(FullscreenControllerTest, SelectingAViewTwicePutsItOnTheScreenAndThenTheVolumeBack) {
    Step();
    // Volume is current after the start alone, although SetUp gave its camera a target like the
    // others.
    EXPECT_EQ(FullscreenController::CurrentView, ScanView::Volume);
    EXPECT_EQ(FullscreenController::CurrentCamera(), Entry(ScanView::Volume).RenderingCamera);
    EXPECT_EQ(FullscreenController::ViewList().size(), 4u);

    controller_->SetFullscreenView(ScanView::Sagittal);
    EXPECT_EQ(FullscreenController::CurrentView, ScanView::Sagittal);
    EXPECT_EQ(VolumeInfo::CurrentView, ScanView::Sagittal);  // what the current-view getters read
    EXPECT_EQ(FullscreenController::CurrentCamera(), Entry(ScanView::Sagittal).RenderingCamera);
    EXPECT_EQ(OnScreen(), std::vector<ScanView>{ScanView::Sagittal});
    EXPECT_EQ(Entry(ScanView::Volume).RenderingCamera->targetTexture(),
              Entry(ScanView::Volume).RenderingTexture);
    EXPECT_TRUE(indicator_->activeSelf());
    // The listener was attached before the first step, so a single entry also shows that the start
    // raised no change.
    EXPECT_EQ(raised_, std::vector<ScanView>{ScanView::Sagittal});

    // The same call again acts as a toggle: a slice view that is already current gives way to the
    // volume.
    controller_->SetFullscreenView(ScanView::Sagittal);
    EXPECT_EQ(FullscreenController::CurrentView, ScanView::Volume);
    EXPECT_EQ(OnScreen(), std::vector<ScanView>{ScanView::Volume});
    EXPECT_EQ(Entry(ScanView::Sagittal).RenderingCamera->targetTexture(),
              Entry(ScanView::Sagittal).RenderingTexture);
    EXPECT_FALSE(indicator_->activeSelf());
    EXPECT_EQ(raised_, (std::vector<ScanView>{ScanView::Sagittal, ScanView::Volume}));

    // The volume while it is current stays; one slice view replaces another.
    controller_->SetFullscreenView(ScanView::Volume);
    EXPECT_EQ(FullscreenController::CurrentView, ScanView::Volume);
    controller_->SetFullscreenView(ScanView::Coronal);
    controller_->SetFullscreenView(ScanView::Transverse);
    // Coronal must have got its texture back although the volume was not shown in between;
    // otherwise two views would be listed here.
    EXPECT_EQ(OnScreen(), std::vector<ScanView>{ScanView::Transverse});
}

TEST_F(FullscreenControllerTest, AVolumeBecomingActiveOrInactiveBringsBackTheVolumeView) {
    Step();
    for (bool active : {true, false}) {
        // Set again on each pass, so that the second pass also starts from a slice view and has
        // something to bring back.
        controller_->SetFullscreenView(ScanView::Coronal);
        // The event is static, so it can be raised here without creating a VolumeComponent.
        VolumeComponent::activeChanged().Invoke(active);
        EXPECT_EQ(FullscreenController::CurrentView, ScanView::Volume) << active;
        EXPECT_EQ(OnScreen(), std::vector<ScanView>{ScanView::Volume});
    }
    // A destroyed controller is not called by the event it never left.
    scene().Destroy(controller_);
    Step();
    // There is nothing to compare: the test passes if this call returns without reaching the
    // destroyed controller.
    VolumeComponent::activeChanged().Invoke(true);
}

TEST_F(FullscreenControllerTest, ARepeatedViewFailsTheStartAndAMissingOneFailsTheSwitch) {
    // Copies the front entry, so Coronal is listed twice by the time the start runs.
    controller_->views.push_back(controller_->views.front());
    {
        Log::Quiet quiet;
        Log::Capture log;
        // The failed start shows up in the log; Step itself is expected to return normally.
        Step();
        EXPECT_TRUE(log.Contains("listed twice"));
    }
    // The copy has to go first: erasing only the front entry would leave the second Coronal at the
    // end of the list.
    controller_->views.pop_back();
    controller_->views.erase(controller_->views.begin());  // no coronal entry
    // Called by hand to start again with the changed list. A missing view passes here and fails
    // only when it is selected.
    controller_->OnStart();
    EXPECT_THROW(controller_->SetFullscreenView(ScanView::Coronal), std::out_of_range);
    // The failed switch leaves the controller usable for the views that are listed.
    EXPECT_NO_THROW(controller_->SetFullscreenView(ScanView::Sagittal));
}

// ---- On the screen target ----

class FullscreenPictureTest : public Engine::Testing::SceneFixture {};

TEST_F(FullscreenPictureTest, TheChosenViewIsDrawnOnTheScreenTarget) {
    TAVRISK_REQUIRE_GL();
    VolumeShaders::Register();
    // The same size as the view targets below, so a pixel of the screen and one of a texture can
    // be compared at equal coordinates.
    Graphics::SetScreenSize(64, 64);
    ViewerScene::Options options;
    options.targetWidth = options.targetHeight = 64;
    ViewerScene viewer = ViewerScene::Build(scene(), options);
    viewer.viewObject->transform().SetPosition({0, 0, -2});
    CanvasRenderer::Attach(scene());
    const ViewerScene::Tools tools = viewer.BuildTools(scene());
    Step();
    VolumeFileLoader::LoadingComplete().Invoke(true);
    viewer.volume->SetDataChannelWeight(Color(1, 0, 0, 0));
    viewer.volume->SetData(Tavrisk::Testing::SphereVolume());
    ASSERT_TRUE(viewer.volume->activate());
    // The orthographic size is half the view's height: 0.6 fits 1.2 units into 64 pixels, about 53
    // pixels per unit.
    for (const ViewerScene::Slice& slice : viewer.slices)
        slice.camera->SetOrthographicSize(0.6f);
    Step();
    // The volume view is on the screen after the activation; the slices in their own pictures.
    EXPECT_FALSE(viewer.viewCamera->targetTexture());
    // Read before the switch, while the sagittal camera still draws into its own texture; this is
    // the reference for the screen below.
    auto sagittal = viewer.slices[1].target->ReadPixels();
    ASSERT_EQ(viewer.slices[1].view, ScanView::Sagittal);

    tools.fullscreen->SetFullscreenView(ScanView::Sagittal);
    // The switch only changes targets; this frame draws with them.
    Step();
    auto screen = Graphics::ScreenTarget()->ReadPixels();
    // Pictures are written only when the variable is set, and the checks do not depend on them.
    if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES")) {
        Graphics::ScreenTarget()->WritePNG(std::filesystem::path(folder) / "fullscreen-sagittal.png");
        viewer.viewTarget->WritePNG(std::filesystem::path(folder) / "fullscreen-volume-in-its-texture.png");
    }
    for (auto [x, y] : {std::pair{32, 32}, {20, 40}, {50, 10}, {32, 12}, {12, 32}})
        EXPECT_COLOR_NEAR(screen->GetPixel(x, y), sagittal->GetPixel(x, y));
    // The 3D view went back to its own picture, which shows the volume in perspective.
    EXPECT_EQ(viewer.viewCamera->targetTexture(), viewer.viewTarget);
    EXPECT_GT(viewer.viewTarget->ReadPixels()->GetPixel(32, 32).a, 0.5f);
}

}  // namespace
}  // namespace Tavrisk
