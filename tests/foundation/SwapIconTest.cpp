/*
 * Checks that a toggle shows one image when on and the other when off, by reading their canvas
 * opacity after clicks and after a change from code.
 */
#include <gtest/gtest.h>

#include "foundation/SwapIcon.h"
#include "tests/support/UiFixture.h"

namespace Tavrisk {
namespace {

using Engine::Vector2;

class SwapIconTest : public Engine::Testing::UiFixture {};

TEST_F(SwapIconTest, ShowsOneGraphicOrTheOtherOnEachChange) {
    Engine::Handle<SwapIcon> toggle;
    Engine::Handle<Engine::Image> check, other;
    {
        Engine::Scene::BuildScope building(scene());
        toggle = MakeControl<SwapIcon>("toggle", Vector2(100, 100), Vector2(80, 80));
        const auto self = toggle->sceneObject().GetHandle();
        check = MakeImage("check", Vector2(0, 0), Vector2(80, 80), self)->GetComponent<Engine::Image>();
        other = MakeImage("other", Vector2(0, 0), Vector2(80, 80), self)->GetComponent<Engine::Image>();
        // Both images cover the whole toggle, so they are taken out of hit testing to let the
        // click reach the toggle itself.
        check->SetRaycastTarget(false);
        other->SetRaycastTarget(false);
        toggle->SetGraphic(check);
        toggle->isOnGraphic = other;
        // A scene may start with both shown; creation alone switches nothing.
        other->CrossFadeAlpha(1.0f, 0.0f, true);
    }
    EXPECT_EQ(other->canvasAlpha(), 1.0f);

    struct Expect {
        bool on;
        float check, other;
    };
    // The toggle starts off, so three clicks give on, off, on. It ends on, which makes the
    // SetIsOn(false) below a real change.
    for (const Expect e : {Expect{true, 1.0f, 0.0f}, Expect{false, 0.0f, 1.0f}, Expect{true, 1.0f, 0.0f}}) {
        SCOPED_TRACE(e.on);
        ASSERT_TRUE(toggle->Click());
        EXPECT_EQ(toggle->isOn(), e.on);
        EXPECT_EQ(check->canvasAlpha(), e.check);
        EXPECT_EQ(other->canvasAlpha(), e.other);
    }
    // Set from code, the same.
    toggle->SetIsOn(false);
    EXPECT_EQ(other->canvasAlpha(), 1.0f);
}

}  // namespace
}  // namespace Tavrisk
