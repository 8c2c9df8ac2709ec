/*
 * Checks how a transform's local values combine with its parents' into a world pose, and how
 * setting a world pose, reparenting or rotating about a point changes them. Objects come from the
 * fixture's scene, and expected poses are worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

using TransformPoseTest = Testing::SceneFixture;

TEST_F(TransformPoseTest, WorldPoseComposesThroughParents) {
    auto parent = scene().CreateObject("parent");
    auto child = scene().CreateObject("child", parent);
    Transform& p = parent->transform();
    Transform& c = child->transform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalRotation(Quaternion::AngleAxis(90, Vector3::up));  // +z turns toward +x
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});

    // The child's local (0, 0, 1) is scaled to 2, turned onto +x and added to 10.
    EXPECT_EQ(c.position(), Vector3(12, 0, 0));
    EXPECT_EQ(c.forward(), Vector3::right);
    EXPECT_EQ(c.lossyScale(), Vector3(2, 2, 2));
    EXPECT_EQ(c.InverseTransformPoint(Vector3(12, 0, 0)), Vector3(0, 0, 0));
    EXPECT_EQ(p.InverseTransformPoint(c.position()), c.localPosition());

    // The world offset from the parent is 4 up; dividing by the scale of 2 gives a local y of 2.
    c.SetPosition({10, 4, 0});
    EXPECT_EQ(c.localPosition(), Vector3(0, 2, 0));
    c.SetRotation(Quaternion::identity);
    EXPECT_EQ(c.forward(), Vector3::forward);
}

TEST_F(TransformPoseTest, ReparentingKeepsTheWorldPoseOnlyWhenAsked) {
    auto a = scene().CreateObject("a");
    auto b = scene().CreateObject("b");
    auto x = scene().CreateObject("x");
    a->transform().SetLocalPosition({5, 0, 0});
    b->transform().SetLocalPosition({0, 3, 0});
    b->transform().SetLocalScale({2, 1, 1});
    x->transform().SetLocalPosition({1, 1, 1});

    x->transform().SetParent(&a->transform(), true);
    EXPECT_EQ(x->transform().position(), Vector3(1, 1, 1));
    // The world position stays, so the local x becomes 1 - 5 = -4.
    EXPECT_EQ(x->transform().localPosition(), Vector3(-4, 1, 1));

    x->transform().SetParent(&b->transform(), false);
    EXPECT_EQ(x->transform().localPosition(), Vector3(-4, 1, 1));
    // Now the local values stay and the world moves: x is -4 * 2, y is 1 + 3.
    EXPECT_EQ(x->transform().position(), Vector3(-8, 4, 1));
}

TEST_F(TransformPoseTest, RotateAroundAPointMovesAndTurns) {
    auto o = scene().CreateObject("o");
    o->transform().SetPosition({0, 0, -5});
    o->transform().RotateAround(Vector3::zero, Vector3::up, 90);
    // The offset (0, 0, -5) turns with the axes: +z goes to +x, so -z goes to -x.
    EXPECT_EQ(o->transform().position(), Vector3(-5, 0, 0));
    EXPECT_EQ(o->transform().forward(), Vector3::right);
}

}  // namespace
}  // namespace Engine
