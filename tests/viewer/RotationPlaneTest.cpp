/*
 * Feeds pointer positions to Input over several frames, lets changeRotation turn a list of
 * transforms by the resulting axes, and compares the outcome with a rotation worked out by hand.
 * The vector passed to changeRotation is zero, so the turn comes from the axes alone.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "tests/support/SceneFixture.h"
#include "viewer/tools/RotationPlane.h"

namespace Tavrisk {
namespace {

using namespace Engine;

class RotationPlaneTest : public Engine::Testing::SceneFixture {};

TEST_F(RotationPlaneTest, ThePointerAxesTurnTheFirstTransformAndTheOthersFollowIt) {
    Handle<RotationPlane> plane = scene().CreateObject("plane")->AddComponent<RotationPlane>();
    plane->changeRotation({1, 1});  // nothing to turn
    Handle<SceneObject> first = scene().CreateObject("first");
    first->transform().SetPosition({3, 0, 0});
    Handle<SceneObject> parent = scene().CreateObject("parent");
    parent->transform().SetRotation(Quaternion::Euler(0, 0, 30));
    Handle<SceneObject> second = scene().CreateObject("second", parent);
    plane->objTransform = {first->transform().GetHandle<Transform>(),
                           second->transform().GetHandle<Transform>()};
    plane->rotationSpeed = 2.0f;

    Input::BeginFrame();
    Input::SetMousePosition({100, 100});
    Input::BeginFrame();
    Input::SetMousePosition({110, 95});  // Mouse X 10, Mouse Y -5
    // An axis is the difference between two frames' positions, so the second position needs its
    // own BeginFrame before changeRotation runs.
    Input::BeginFrame();
    ASSERT_FLOAT_EQ(Input::GetAxis("Mouse X"), 10.0f);
    plane->changeRotation({0, 0});

    // Speed 2 turns Mouse Y -5 into -10 degrees about right and Mouse X 10 into 20 about down; the
    // right-hand factor applies first.
    const Quaternion expected =
        Quaternion::AngleAxis(-10.0f, Vector3::right) * Quaternion::AngleAxis(20.0f, Vector3::down);
    EXPECT_LT(Quaternion::Angle(first->transform().rotation(), expected), 0.01f);
    EXPECT_NEAR(first->transform().position().x, 3.0f, 1e-5f);  // about its own position
    // Local rotations are compared because the parent's 30 degrees keep the world rotations apart.
    EXPECT_LT(Quaternion::Angle(second->transform().localRotation(), first->transform().localRotation()),
              0.01f);
}

}  // namespace
}  // namespace Tavrisk
