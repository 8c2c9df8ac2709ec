/*
 * Checks how UI rectangles turn anchors, pivot, size delta and anchored position into world
 * corners, and how screen points are mapped back into them. A rectangle's size is the span between
 * its anchors in the parent plus the size delta, and its anchored position is measured from the
 * anchors to the pivot. The expected numbers start from the fixture's 800 by 600 canvas with the
 * origin at the lower left. Tests that resize the screen do so through Canvas, which passes the
 * change down the hierarchy.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventCamera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/support/UiFixture.h"

namespace Engine {
namespace {

using Testing::UiFixture;

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

void ExpectNear(const Vector2& actual, const Vector2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Counts the rectangle-size-change steps of its object.
class SizeProbe : public Component {
public:
    void OnRectSizeChanged() override { ++changes; }
    int changes = 0;
};

// A camera looking along +z from z = -10 whose screen is the world's x, y scaled by 2 and shifted by (100,
// 50).
class ShiftedCamera : public Component, public EventCamera {
public:
    // World (10, 0, 0) maps to screen (120, 50) with depth 10, the distance in front of the
    // camera.
    Vector3 WorldToScreenPoint(const Vector3& w) const override {
        return {w.x * 2 + 100, w.y * 2 + 50, w.z + 10};
    }
    // The inverse of the mapping above, starting on the camera's own plane: screen (120, 50) gives
    // a ray from (10, 0, -10). The rays are parallel, so x and y of a hit do not depend on depth.
    Ray ScreenPointToRay(const Vector2& s) const override {
        return {Vector3((s.x - 100) / 2, (s.y - 50) / 2, -10.0f), Vector3(0, 0, 1)};
    }
};

class RectTransformTest : public UiFixture {
protected:
    // Places the rectangle directly under the root canvas. A test that sets no anchors relies on
    // the default, the parent's centre, which is (400, 300) here.
    RectTransform& Child(const std::string& name) {
        return RectOf(scene().CreateObject<RectTransform>(name, canvasObject()));
    }
};

TEST_F(RectTransformTest, RootCanvasCoversTheScreenInPixelSpace) {
    const auto corners = canvasRect().GetWorldCorners();
    ExpectNear(corners[0], Vector3(0, 0, 0));
    ExpectNear(corners[2], Vector3(800, 600, 0));

    Canvas::SetScreenSize(Vector2(1000, 500));
    canvasObject()->GetComponent<Canvas>()->SetScaleFactor(2.0f);
    // The canvas's own units are pixels divided by the scale factor, 1000 / 2 by 500 / 2, while
    // its world corners still cover the full pixel size.
    EXPECT_EQ(canvasRect().rect().size(), Vector2(500, 250));
    ExpectNear(canvasRect().GetWorldCorners()[2], Vector3(1000, 500, 0));
}

TEST_F(RectTransformTest, StretchedRectFollowsAnchorsPivotAndSizeDelta) {
    RectTransform& rt = Child("stretched");
    rt.SetAnchors(Vector2(0.25f, 0.0f), Vector2(0.75f, 1.0f));
    rt.SetPivot(Vector2(0.0f, 1.0f));
    rt.SetSizeDelta(Vector2(-20, -100));
    rt.SetAnchoredPosition(Vector2(10, -30));

    // 400 - 20 wide, 600 - 100 high; the pivot is the upper-left corner.
    EXPECT_EQ(rt.rect(), Rect(0, -500, 380, 500));
    const auto corners = rt.GetWorldCorners();
    // Upper-left anchor at (200, 600), moved by (10, -30).
    ExpectNear(corners[0], Vector3(210, 70, 0));   // bottom-left
    ExpectNear(corners[1], Vector3(210, 570, 0));  // top-left
    ExpectNear(corners[2], Vector3(590, 570, 0));  // top-right
    ExpectNear(corners[3], Vector3(590, 70, 0));   // bottom-right
    // The offsets run from each anchor to its corner: (210, 70) less (200, 0), and (590, 570) less
    // (600, 600).
    ExpectNear(rt.offsetMin(), Vector2(10, 70));
    ExpectNear(rt.offsetMax(), Vector2(-10, -30));
}

TEST_F(RectTransformTest, CornerAnchoredRectWithRotationAndScale) {
    RectTransform& rt = Child("corner");
    // With both anchors on one point the span is zero, so the size delta is the size itself. The
    // pivot then lies at (800 - 10, 600 - 10).
    rt.SetAnchors(Vector2(1, 1), Vector2(1, 1));
    rt.SetPivot(Vector2(1, 1));
    rt.SetSizeDelta(Vector2(100, 50));
    rt.SetAnchoredPosition(Vector2(-10, -10));
    auto corners = rt.GetWorldCorners();
    ExpectNear(corners[0], Vector3(690, 540, 0));
    ExpectNear(corners[2], Vector3(790, 590, 0));

    // Turned a quarter about z (counter-clockwise) and doubled: the pivot stays, the rest swings round it.
    rt.SetLocalEulerAngles(Vector3(0, 0, 90));
    rt.SetLocalScale(Vector3(2, 2, 1));
    corners = rt.GetWorldCorners();
    ExpectNear(corners[2], Vector3(790, 590, 0));
    // The bottom-left corner is (-100, -50) from the pivot. Doubled it is (-200, -100), and the
    // quarter turn makes that (100, -200).
    ExpectNear(corners[0], Vector3(790 + 100, 590 - 200, 0));
}

TEST_F(RectTransformTest, SizeAndEdgeSetters) {
    RectTransform& rt = Child("r");
    rt.SetAnchors(Vector2(0, 0), Vector2(0.5f, 1));
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 200);
    EXPECT_EQ(rt.rect().size(), Vector2(300, 200));
    // The anchors span 400 by 600, so reaching 300 by 200 takes a delta of -100 and -400.
    EXPECT_EQ(rt.sizeDelta(), Vector2(-100, -400));

    // Each call places one axis and also gathers that axis's anchors on the named edge. Top gives
    // y from 530 to 580, and Left gives x from 30 to 100.
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 50);
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 30, 70);
    const auto corners = rt.GetWorldCorners();
    ExpectNear(corners[1], Vector3(30, 580, 0));  // top-left: 30 from the left, 20 below the top
    ExpectNear(corners[3], Vector3(100, 530, 0));

    rt.SetOffsetMin(Vector2(0, 0));  // the lower-left corner moves to the anchor; the upper-right stays
    ExpectNear(rt.GetWorldCorners()[2], Vector3(100, 580, 0));
    // The anchors now sit at the parent's upper-left corner, (0, 600). That is above the kept
    // upper edge at 580, so the height becomes -20 and is not clamped.
    ExpectNear(rt.GetWorldCorners()[0], Vector3(0, 600, 0));
}

TEST_F(RectTransformTest, ParentResizeKeepsAnchoredPositionsAndSendsSizeSteps) {
    RectTransform& stretched = Child("stretched");
    stretched.SetAnchors(Vector2::zero, Vector2::one);
    stretched.SetSizeDelta(Vector2::zero);
    // The probes are added once their rectangles are set up, so the setters above are not counted.
    auto stretchedProbe = stretched.sceneObject().AddComponent<SizeProbe>();
    RectTransform& corner = Child("corner");
    corner.SetAnchors(Vector2(1, 1), Vector2(1, 1));
    corner.SetAnchoredPosition(Vector2(-60, -60));
    auto cornerProbe = corner.sceneObject().AddComponent<SizeProbe>();
    RectTransform& grandChild =
        RectOf(scene().CreateObject<RectTransform>("grandChild", stretched.sceneObject().GetHandle()));
    grandChild.SetAnchors(Vector2::zero, Vector2(0.5f, 0.5f));
    grandChild.SetSizeDelta(Vector2::zero);
    auto grandProbe = grandChild.sceneObject().AddComponent<SizeProbe>();

    // A single resize has to reach the stretched child and, through it, the grandchild.
    Canvas::SetScreenSize(Vector2(1000, 800));

    EXPECT_EQ(corner.anchoredPosition(), Vector2(-60, -60));
    ExpectNear(corner.position(), Vector3(940, 740, 0));
    EXPECT_EQ(grandChild.rect().size(), Vector2(500, 400));
    EXPECT_EQ(stretchedProbe->changes, 1);
    EXPECT_EQ(grandProbe->changes, 1);
    // Anchors on one point make the size independent of the parent, so this rectangle moves but
    // gets no step.
    EXPECT_EQ(cornerProbe->changes, 0);

    Canvas::SetScreenSize(Vector2(1000, 800));  // no change, no step
    EXPECT_EQ(stretchedProbe->changes, 1);

    // A disabled component gets no step.
    stretchedProbe->SetEnabled(false);
    stretched.SetSizeDelta(Vector2(-10, 0));
    EXPECT_EQ(stretchedProbe->changes, 1);
    // Disabling the parent's probe silences only that component: the grandchild still shrinks from
    // 500 to 495 wide and is told.
    EXPECT_EQ(grandProbe->changes, 2);
}

TEST_F(RectTransformTest, ReparentingKeepsTheAnchoredPosition) {
    RectTransform& a = Child("a");
    a.SetAnchors(Vector2::zero, Vector2::zero);
    a.SetPivot(Vector2::zero);
    a.SetSizeDelta(Vector2(200, 200));
    a.SetAnchoredPosition(Vector2(100, 100));
    RectTransform& moving = Child("moving");
    moving.SetAnchors(Vector2(1, 1), Vector2(1, 1));
    moving.SetAnchoredPosition(Vector2(-5, -5));

    moving.SetParent(&a);
    EXPECT_EQ(moving.anchoredPosition(), Vector2(-5, -5));
    // The world position is not kept. The pivot was at (795, 595), and is now 5 inside the new
    // parent's upper-right corner at (300, 300).
    ExpectNear(moving.position(), Vector3(295, 295, 0));
    // The parent's rectangle is given relative to the parent's pivot, which is its lower-left
    // corner here, so it starts at zero.
    EXPECT_EQ(moving.parentRect(), Rect(0, 0, 200, 200));
}

TEST_F(RectTransformTest, ScreenPointToLocalPointOnAnOverlayCanvas) {
    RectTransform& rt = Child("r");
    rt.SetPivot(Vector2(0.25f, 0.5f));
    rt.SetSizeDelta(Vector2(200, 100));
    rt.SetAnchoredPosition(Vector2(50, 0));  // pivot at screen (450, 300)

    Vector2 local;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, Vector2(460, 280), nullptr, local));
    // A null camera means that screen pixels are world coordinates, and the result is relative to
    // the pivot: (460 - 450, 280 - 300).
    ExpectNear(local, Vector2(10, -20));
    // The pivot puts the rectangle at x from 400 to 600 and y from 250 to 350. Points on the edges
    // count as inside, and one pixel beyond does not.
    EXPECT_TRUE(
        RectTransformUtility::RectangleContainsScreenPoint(rt, Vector2(400, 250)));  // lower-left corner
    EXPECT_TRUE(
        RectTransformUtility::RectangleContainsScreenPoint(rt, Vector2(600, 350)));  // upper-right corner
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, Vector2(601, 300)));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, Vector2(450, 249)));

    // A rectangle seen edge-on has no point for the screen's rays.
    rt.SetLocalEulerAngles(Vector3(0, 90, 0));
    // A recognisable value, to show that a failed conversion leaves the output untouched.
    local = Vector2(7, 7);
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, Vector2(450, 300), nullptr, local));
    EXPECT_EQ(local, Vector2(7, 7));
}

TEST_F(RectTransformTest, ScreenPointToLocalPointThroughAnEventCamera) {
    Handle<SceneObject> root = scene().CreateObject<RectTransform>("CameraCanvas");
    auto camera = root->AddComponent<ShiftedCamera>();
    auto canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    ASSERT_EQ(canvas->eventCamera(), camera.Get());
    RectTransform& rt = RectOf(scene().CreateObject<RectTransform>("r", root));
    rt.SetSizeDelta(Vector2(40, 20));
    // Sets the pivot in world space, with a z that keeps the rectangle's plane away from both the
    // camera and the origin.
    rt.SetPosition(Vector3(5, 5, 3));

    Vector2 local;
    // World (10, 0) is screen (120, 50).
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, Vector2(120, 50), camera.Get(), local));
    // The ray meets the rectangle's plane at (10, 0), which is (5, -5) from the pivot at (5, 5).
    ExpectNear(local, Vector2(5, -5));
    EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(camera.Get(), Vector3(10, 0, 0)), Vector2(120, 50));
    // Without the camera the same point is taken as world (120, 50), which a 40 by 20 rectangle at
    // (5, 5) does not reach.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, Vector2(120, 50), nullptr));

    scene().Destroy(camera);
    // The canvas must report null once the camera is destroyed, rather than hand out a pointer to
    // a dead component.
    EXPECT_EQ(canvas->eventCamera(), nullptr);
}

}  // namespace
}  // namespace Engine
