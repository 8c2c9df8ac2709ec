#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/render/VolumeIntersectionRenderer.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/IntersectionSlicer.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/tools/Crosshairs.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using namespace Engine;

// ---- The link, without drawing ----

class IntersectionSlicerTest : public Engine::Testing::SceneFixture {
protected:
    struct View {
        Handle<Camera> camera;
        Handle<VolumeIntersectionRenderer> renderer;
        Handle<Crosshairs> cross;
    };

    void SetUp() override {
        SceneFixture::SetUp();
        Graphics::SetScreenSize(200, 100);  // a screen twice as wide as high
        Handle<SceneObject> canvas = scene().CreateObject<RectTransform>("canvas");
        canvas->AddComponent<Canvas>();
        sagittal_ = MakeView("sagittal", canvas, 1.0f);
        coronal_ = MakeView("coronal", canvas, 0.5f);
        transverse_ = MakeView("transverse", canvas, 2.0f);
        Handle<SceneObject> object = scene().CreateObject("slicer");
        slicer_ = object->AddComponent<IntersectionSlicer>();
        slicer_->sagittalRenderer = sagittal_.renderer;
        slicer_->coronalRenderer = coronal_.renderer;
        slicer_->transverseRenderer = transverse_.renderer;
        slicer_->sagittalCrosshairs = sagittal_.cross;
        slicer_->coronalCrosshairs = coronal_.cross;
        slicer_->transverseCrosshairs = transverse_.cross;
        for (auto* plane :
             {&slicer_->sagittalPlane, &slicer_->coronalPlane, &slicer_->transversePlane, &slicer_->slicer})
            *plane = scene().CreateObject("indicator")->transform().GetHandle<Transform>();
        Step();
    }

    View MakeView(const std::string& name, const Handle<SceneObject>& canvas, float orthographicSize) {
        View view;
        Handle<SceneObject> object = scene().CreateObject(name);
        view.camera = object->AddComponent<Camera>();
        view.camera->SetOrthographic(true);
        view.camera->SetOrthographicSize(orthographicSize);
        view.camera->SetTargetTexture(std::make_shared<RenderTexture>(80, 40, 0));
        view.renderer = object->AddComponent<VolumeIntersectionRenderer>();
        Handle<SceneObject> crossObject = scene().CreateObject<RectTransform>(name + "Cross", canvas);
        view.cross = crossObject->AddComponent<Crosshairs>();
        view.cross->rightTransform = Line(crossObject);
        view.cross->upTransform = Line(crossObject);
        return view;
    }

    Handle<RectTransform> Line(const Handle<SceneObject>& cross) {
        Handle<SceneObject> line = scene().CreateObject<RectTransform>("line", cross);
        scene().CreateObject<RectTransform>("handle", line);
        return Handle<RectTransform>(dynamic_cast<RectTransform*>(&line->transform()));
    }

    static Vector3 At(const Handle<RectTransform>& line) { return line->localPosition(); }
    Vector3 Local(const Handle<Transform>& t) const { return t->localPosition(); }

    View sagittal_, coronal_, transverse_;
    Handle<IntersectionSlicer> slicer_;
};

TEST_F(IntersectionSlicerTest, ACrossMoveSetsTheOtherPlanesAndTheirCrosses) {
    // The transverse view's cross at its centre: the other planes at 0, the focus in x and y too.
    sagittal_.renderer->SetPlaneOffset(0.3f);
    coronal_.renderer->SetPlaneOffset(-0.3f);
    slicer_->TransverseCrossMoved({0.5f, 0.5f});
    EXPECT_FLOAT_EQ(sagittal_.renderer->planeOffset(), 0.0f);
    EXPECT_FLOAT_EQ(coronal_.renderer->planeOffset(), 0.0f);
    EXPECT_FLOAT_EQ(slicer_->focusPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(slicer_->focusPoint().y, 0.0f);
    EXPECT_EQ(transverse_.cross->currentPos, Vector2(0.5f, 0.5f));

    // Off centre, on a screen of ratio 2 with a full viewport: h = (0.75 - 0.5) x 2, v = 0.3 - 0.5.
    slicer_->SagittalCrossMoved({0.75f, 0.3f});
    EXPECT_NEAR(slicer_->focusPoint().y, -0.5f, 1e-6f);
    EXPECT_NEAR(slicer_->focusPoint().z, -0.2f, 1e-6f);
    EXPECT_NEAR(coronal_.renderer->planeOffset(), 0.5f, 1e-6f);
    EXPECT_NEAR(transverse_.renderer->planeOffset(), 0.2f, 1e-6f);
    EXPECT_NEAR(Local(slicer_->coronalPlane).y, -0.5f, 1e-6f);
    EXPECT_NEAR(Local(slicer_->transversePlane).z, -0.2f, 1e-6f);

    // The crosses of the other views take the moved cross's lines, scaled by the orthographic sizes.
    sagittal_.cross->rightTransform->SetLocalPosition({0, 12, 0});
    sagittal_.cross->upTransform->SetLocalPosition({-8, 0, 0});
    slicer_->SagittalCrossMoved({0.5f, 0.5f});
    // UpdateCrosshairs put the sagittal lines on their handles (at 0) first.
    EXPECT_EQ(At(sagittal_.cross->rightTransform), Vector3(0, 0, 0));
    sagittal_.cross->rightTransform->GetChild(0)->SetLocalPosition({0, 0, 0});
    slicer_->sagittalCrosshairs->upTransform->GetChild(0)->SetLocalPosition({6, 0, 0});
    slicer_->sagittalCrosshairs->rightTransform->GetChild(0)->SetLocalPosition({6, 0, 0});
    slicer_->SagittalCrossMoved({0.5f, 0.5f});
    EXPECT_NEAR(At(transverse_.cross->rightTransform).y, 6 * (1.0f / 2.0f), 1e-5f);  // x of the vertical line
}

TEST_F(IntersectionSlicerTest, DegenerateCrossPositionsAndViewportsReadAsHarmlessValues) {
    const float inf = std::numeric_limits<float>::infinity();
    slicer_->CoronalCrossMoved({std::nanf(""), inf});
    // Both components read as 0: h = -0.5 x 2, v = -0.5.
    EXPECT_NEAR(sagittal_.renderer->planeOffset(), -1.0f, 1e-6f);
    EXPECT_NEAR(transverse_.renderer->planeOffset(), 0.5f, 1e-6f);
    EXPECT_EQ(coronal_.cross->currentPos, Vector2(0, 0));
    slicer_->CoronalCrossMoved({1e-40f, 0.5f});
    EXPECT_NEAR(sagittal_.renderer->planeOffset(), -1.0f, 1e-6f);

    coronal_.camera->SetRect(Rect(0, 0, 0.5f, 0));  // no height: the ratio reads as 1
    slicer_->CoronalCrossMoved({1.0f, 0.5f});
    EXPECT_NEAR(sagittal_.renderer->planeOffset(), 1.0f, 1e-6f);
    coronal_.camera->SetRect(Rect(0, 0, 0.5f, 1));  // half the width: the ratio 0.5
    slicer_->CoronalCrossMoved({1.0f, 0.5f});
    EXPECT_NEAR(sagittal_.renderer->planeOffset(), 0.5f, 1e-6f);
}

TEST_F(IntersectionSlicerTest, PlaneStepsStayWithinOneAndMoveTheOtherCrosses) {
    transverse_.renderer->SetPlaneOffset(0.5f);
    slicer_->TransverseOffset(100);
    EXPECT_FLOAT_EQ(transverse_.renderer->planeOffset(), 1.0f);  // clamped, not 2.5
    slicer_->TransverseOffset(-10);
    EXPECT_FLOAT_EQ(transverse_.renderer->planeOffset(), 0.8f);
    EXPECT_FLOAT_EQ(slicer_->focusPoint().z, 0.8f);
    EXPECT_FLOAT_EQ(Local(slicer_->transversePlane).z, 0.8f);
    // o x 2 x pixel height x 0.5 / orthographic size, in each view's own scale.
    EXPECT_NEAR(At(sagittal_.cross->rightTransform).y, 0.8f * 40 / 1.0f, 1e-4f);
    EXPECT_NEAR(At(coronal_.cross->rightTransform).y, 0.8f * 40 / 0.5f, 1e-4f);

    slicer_->SagittalOffset(-5);
    EXPECT_FLOAT_EQ(sagittal_.renderer->planeOffset(), -0.1f);
    EXPECT_NEAR(At(coronal_.cross->upTransform).x, -0.1f * 40 / 0.5f, 1e-4f);
    EXPECT_NEAR(At(transverse_.cross->upTransform).x, -0.1f * 40 / 2.0f, 1e-4f);
    slicer_->CoronalOffset(5);
    EXPECT_NEAR(At(sagittal_.cross->upTransform).x, 0.1f * 40 / 1.0f, 1e-4f);
    EXPECT_NEAR(At(transverse_.cross->rightTransform).y, 0.1f * 40 / 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(slicer_->focusPoint().y, 0.1f);
}

TEST_F(IntersectionSlicerTest, TheCutBoxReachesToTheEndTheFocusLastCameNear) {
    struct Case {
        float step;  // a sagittal plane step to this focus x
        float flag, centre, size;
    };
    const Case cases[] = {
        {0.2f, 0, 0.35f, 0.3f},     // towards +0.5 at first
        {0.6f, 0, 0.55f, -0.1f},    // past the end
        {-0.6f, 1, -0.55f, -0.1f},  // past the other end: the flag turns
        {-0.2f, 1, -0.35f, 0.3f},   // between the ends: the flag stays
        {0.49f, 1, -0.005f, 0.99f},
        {0.499f, 0, 0.4995f, 0.001f},  // 0.499f lies above 0.499 compared in double precision
        {0.3f, 0, 0.4f, 0.2f},
    };
    for (const Case& c : cases) {
        slicer_->SagittalOffset((c.step - sagittal_.renderer->planeOffset()) / 0.02f);
        ASSERT_NEAR(slicer_->focusPoint().x, c.step, 1e-5f);
        EXPECT_EQ(slicer_->invertAxes().x, c.flag) << c.step;
        EXPECT_NEAR(Local(slicer_->slicer).x, c.centre, 1e-5f) << c.step;
        EXPECT_NEAR(slicer_->slicer->localScale().x, c.size, 1e-5f) << c.step;
    }
}

TEST_F(IntersectionSlicerTest, IndicatorsCrossTurnsAndTheMainViewport) {
    struct Case {
        int value;
        bool box, planes;
    };
    for (const Case& c : {Case{1, false, true}, Case{2, true, false}, Case{0, false, false}}) {
        slicer_->ChangeSliceIndicator(c.value);
        EXPECT_EQ(slicer_->slicer->sceneObject().activeSelf(), c.box) << c.value;
        EXPECT_EQ(slicer_->coronalPlane->sceneObject().activeSelf(), c.planes) << c.value;
    }
    slicer_->ChangeSliceIndicator(1);
    Handle<Toggle> toggle = scene().CreateObject<RectTransform>("toggle")->AddComponent<Toggle>();
    toggle->SetIsOn(true);
    slicer_->ChangeIntersectToggle(*toggle);
    EXPECT_TRUE(slicer_->slicer->sceneObject().activeSelf());
    EXPECT_FALSE(slicer_->sagittalPlane->sceneObject().activeSelf());

    slicer_->RotateCrossHairs("nothing", {0, 0, 45});
    for (const View* v : {&sagittal_, &coronal_, &transverse_})
        EXPECT_EQ(v->cross->transform().localRotation(), Quaternion::identity);
    slicer_->RotateCrossHairs("coronalCross", {0, 0, 45});
    EXPECT_NEAR(coronal_.cross->transform().localEulerAngles().z, 45.0f, 1e-3f);
    EXPECT_EQ(sagittal_.cross->transform().localRotation(), Quaternion::identity);

    slicer_->mainCamera = sagittal_.camera;
    slicer_->UpdateCameraPosition({0.9f, 0.9f});
    EXPECT_EQ(sagittal_.camera->rect(), Rect(0.18f, 0, 0.82f, 1));
}

// ---- Dragging an arm ----

class CrosshairsTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Canvas::SetScreenSize({200, 200});
        Handle<SceneObject> canvas = scene().CreateObject<RectTransform>("canvas");
        canvas->AddComponent<Canvas>();
        Handle<SceneObject> crossObject = scene().CreateObject<RectTransform>("cross", canvas);
        cross_ = crossObject->AddComponent<Crosshairs>();
        cross_->rightTransform = Line(crossObject, {400, 6});
        cross_->upTransform = Line(crossObject, {6, 400});
        Step();
    }
    Handle<RectTransform> Line(const Handle<SceneObject>& cross, Vector2 size) {
        Handle<SceneObject> line = scene().CreateObject<RectTransform>("line", cross);
        dynamic_cast<RectTransform&>(line->transform()).SetSizeDelta(size);
        line->AddComponent<Image>();
        scene().CreateObject<RectTransform>("handle", line);
        return Handle<RectTransform>(dynamic_cast<RectTransform*>(&line->transform()));
    }
    float Angle() const { return cross_->transform().localEulerAngles().z; }

    Handle<Crosshairs> cross_;
};

TEST_F(CrosshairsTest, TheDraggedArmPointsAtThePointer) {
    // Press on the right arm (the cross sits at the screen centre, 100, 100) and drag up to 45 degrees.
    EventSystem::current().DragPath({160, 100}, {150, 150}, 4);
    EXPECT_EQ(cross_->face, Crosshairs::directions::right);
    EXPECT_NEAR(Angle(), 45.0f, 0.5f);
    EXPECT_FALSE(cross_->isHolding);
    // Now the up arm points up-left; pressing on it and dragging straight left turns it to point left.
    EventSystem::current().DragPath({80, 120}, {40, 100}, 4);
    EXPECT_EQ(cross_->face, Crosshairs::directions::up);
    EXPECT_NEAR(Angle(), 90.0f, 0.5f);  // up along -x: a quarter turn left
    // The left arm (now pointing down) dragged to point right.
    EventSystem::current().DragPath({100, 40}, {160, 100}, 4);
    EXPECT_EQ(cross_->face, Crosshairs::directions::left);
    EXPECT_NEAR(Angle(), 180.0f, 0.5f);
    cross_->ResetCrosshairs();
    EXPECT_EQ(cross_->transform().localRotation(), Quaternion::identity);
}

TEST_F(CrosshairsTest, APressOnADiagonalKeepsTheArmItHad) {
    cross_->face = Crosshairs::directions::down;
    EventSystem::current().PointerDown(EventSystem::kScriptPointerId, {103, 103}, true);
    EXPECT_TRUE(cross_->isHolding);
    EXPECT_EQ(cross_->face, Crosshairs::directions::down);
    EventSystem::current().PointerUp(EventSystem::kScriptPointerId, {103, 103}, true);
    EXPECT_FALSE(cross_->isHolding);
    cross_->Hide();
    EXPECT_FALSE(cross_->rightTransform->sceneObject().activeSelf());
    cross_->Show();
    EXPECT_TRUE(cross_->upTransform->sceneObject().activeSelf());
}

// ---- Pictures: the crosses of the slice views ----

class SliceCrossPictureTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        VolumeShaders::Register();
        Graphics::SetScreenSize(96, 96);
        Canvas::SetScreenSize({96, 96});
        CanvasRenderer::Attach(scene());
        ViewerScene::Options options;
        options.targetWidth = options.targetHeight = 96;
        viewer_ = ViewerScene::Build(scene(), options);
        viewer_.viewObject->transform().SetPosition({0, 0, -2});
        tools_ = viewer_.BuildTools(scene());
        Step();
        VolumeFileLoader::LoadingComplete().Invoke(true);
        viewer_.volume->SetDataChannelWeight(Color(1, 0, 0, 0));
        viewer_.volume->SetData(Tavrisk::Testing::SphereVolume());
        ASSERT_TRUE(viewer_.volume->activate());
        for (const ViewerScene::Slice& slice : viewer_.slices)
            slice.camera->SetOrthographicSize(0.6f);
        // Three views side by side: the 3D view stays on the screen.
    }

    std::shared_ptr<Texture2D> Picture(ScanView view, const std::string& name) {
        for (const ViewerScene::Slice& slice : viewer_.slices)
            if (slice.view == view) {
                if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"))
                    slice.target->WritePNG(std::filesystem::path(folder) / (name + ".png"));
                return slice.target->ReadPixels();
            }
        return nullptr;
    }

    // Where the picture is the cross's yellow: the rows of column `x`, or the columns of row `y`.
    static std::vector<int> Cross(const Texture2D& picture, int at, bool column) {
        std::vector<int> found;
        for (int i = 0; i < (column ? picture.height() : picture.width()); ++i) {
            const Color c = column ? picture.GetPixel(at, i) : picture.GetPixel(i, at);
            if (c.r > 0.8f && c.g > 0.6f && c.b < 0.4f)
                found.push_back(i);
        }
        return found;
    }
    static std::vector<int> CrossRows(const Texture2D& picture, int x) { return Cross(picture, x, true); }
    static std::vector<int> CrossColumns(const Texture2D& picture, int y) { return Cross(picture, y, false); }

    ViewerScene viewer_;
    ViewerScene::Tools tools_;
};

TEST_F(SliceCrossPictureTest, MovingTheTransversePlaneMovesTheCrossOfTheOtherTwoViews) {
    Step();
    auto sagittalBefore = Picture(ScanView::Sagittal, "cross-sagittal-centred");
    auto coronalBefore = Picture(ScanView::Coronal, "cross-coronal-centred");
    // The horizontal line crosses the middle of each view (rows 47 and 48 of 96).
    EXPECT_EQ(CrossRows(*sagittalBefore, 10), (std::vector<int>{47, 48}));
    EXPECT_EQ(CrossRows(*coronalBefore, 10), (std::vector<int>{47, 48}));

    tools_.slicer->TransverseOffset(10);  // the plane to 0.2 of the volume
    Step();
    auto sagittal = Picture(ScanView::Sagittal, "cross-sagittal-after-transverse-step");
    auto coronal = Picture(ScanView::Coronal, "cross-coronal-after-transverse-step");
    Picture(ScanView::Transverse, "cross-transverse-after-transverse-step");
    // 0.2 of the volume (1 wide) is 0.2 / 1.2 of the view's 96 pixels: 16 pixels up.
    EXPECT_EQ(CrossRows(*sagittal, 10), (std::vector<int>{63, 64}));
    EXPECT_EQ(CrossRows(*coronal, 10), (std::vector<int>{63, 64}));
    // The vertical lines stay.
    EXPECT_EQ(CrossColumns(*sagittal, 10), CrossColumns(*sagittalBefore, 10));
}

TEST_F(SliceCrossPictureTest, TheMovedCrossMarksWhereTheOtherPlaneCuts) {
    // Bright only in a slab of the volume's z from 0.15 to 0.25 (local), grey elsewhere.
    viewer_.volume->SetData(Tavrisk::Testing::MakeVolume(
        32, [](float, float, float z) { return z > 0.65f && z < 0.75f ? 1.0f : 0.4f; }));
    tools_.slicer->TransverseOffset(10);  // 0.2
    Step();
    auto transverse = Picture(ScanView::Transverse, "slab-transverse-at-0.2");
    auto sagittal = Picture(ScanView::Sagittal, "slab-sagittal-cross");
    auto coronal = Picture(ScanView::Coronal, "slab-coronal-cross");
    EXPECT_GT(transverse->GetPixel(30, 30).r, 0.9f);  // the transverse plane lies in the slab
    // In the other views the horizontal line runs through the slab.
    for (const auto& picture : {sagittal, coronal}) {
        const std::vector<int> rows = CrossRows(*picture, 10);
        ASSERT_FALSE(rows.empty());
        for (int dy : {-1, 3})  // the line is two rows wide; the slab about eight
            EXPECT_GT(picture->GetPixel(30, rows.front() + dy).r, 0.8f) << dy;
        EXPECT_LT(picture->GetPixel(30, 48).r, 0.6f);  // the middle is outside the slab
    }
}

TEST_F(SliceCrossPictureTest, DraggingAnArmTurnsTheCross) {
    Handle<Crosshairs> cross = tools_.crosshairs.at(ScanView::Transverse);
    // Drawn through the slice camera: the pointer's screen is the view's picture.
    const EventCamera* camera = viewer_.slices[0].camera.Get();
    ASSERT_EQ(viewer_.slices[0].view, ScanView::Transverse);
    cross->face = Crosshairs::directions::right;
    cross->RotateCrosshair({48 + 30, 48 + 30}, camera);
    Step();
    auto turned = Picture(ScanView::Transverse, "cross-transverse-turned");
    // The arms run along the diagonals now: the centre row holds the cross only at the centre.
    const std::vector<int> middle = CrossColumns(*turned, 48);
    ASSERT_FALSE(middle.empty());
    EXPECT_GE(middle.front(), 44);
    EXPECT_LE(middle.back(), 51);
    // Off the centre, each column crosses both diagonals: the right arm rising, the up arm falling.
    const auto near = [](const std::vector<int>& rows, int row) {
        for (int r : rows)
            if (std::abs(r - row) <= 2)
                return true;
        return false;
    };
    for (int d : {20, 35}) {
        const std::vector<int> rows = CrossRows(*turned, 48 + d);
        EXPECT_TRUE(near(rows, 48 + d)) << d;
        EXPECT_TRUE(near(rows, 48 - d)) << d;
        EXPECT_LE(rows.size(), 8u) << d;
    }
}

}  // namespace
}  // namespace Tavrisk
