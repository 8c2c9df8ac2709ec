/*
 * Checks that an icon button tints its icon and label with the active colour under the pointer and
 * with the default colour otherwise. Build makes a button with two child graphics and links them
 * on request, so an unlinked graphic shows whether the button touches what it was not given. The
 * tests then send pointer events through the current event system and read the colours back.
 * Disabled buttons and the state after a click are covered as well.
 */
#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "foundation/IconButton.h"
#include "tests/support/UiFixture.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::Handle;
using Engine::Vector2;

const Color kDefault(0.2f, 0.2f, 0.2f, 1.0f);
const Color kActive(1.0f, 0.5f, 0.0f, 1.0f);
const Color kUntouched(1.0f, 1.0f, 1.0f, 1.0f);  // a graphic's own colour

class IconButtonTest : public Engine::Testing::UiFixture {
protected:
    // Built as the scene would hold it: fields set before the creation step.
    void Build(bool withIcon, bool withText, bool interactable = true) {
        // Holds back the creation step until the fields below are set; the first tint is taken
        // from them.
        Engine::Scene::BuildScope building(scene());
        button = MakeControl<IconButton>("button", Vector2(100, 100), Vector2(200, 80));
        icon = MakeImage("icon", Vector2(0, 0), Vector2(40, 40), button->sceneObject().GetHandle())
                   ->GetComponent<Engine::Image>();
        // The child graphics take no pointer hits themselves, so hovering is decided by the
        // button.
        icon->SetRaycastTarget(false);
        label = MakeRect("label", Vector2(50, 0), Vector2(100, 40), button->sceneObject().GetHandle())
                    ->AddComponent<Engine::Text>();
        label->SetRaycastTarget(false);
        // The graphic exists either way; without the link it must keep its own colour.
        if (withIcon)
            button->iconImage = icon;
        if (withText)
            button->buttonText = label;
        button->defaultColour = kDefault;
        button->activeColour = kActive;
        button->SetInteractable(interactable);
    }
    static void MouseTo(const Vector2& p) {
        Engine::EventSystem::current().PointerMove(Engine::EventSystem::kMousePointerId, p, false);
    }

    Handle<IconButton> button;
    Handle<Engine::Image> icon;
    Handle<Engine::Text> label;
};

TEST_F(IconButtonTest, TintsWhatItHasWhileThePointerIsOverIt) {
    struct Case {
        bool withIcon, withText;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "icon " << c.withIcon << ", text " << c.withText);
        Build(c.withIcon, c.withText);
        auto expect = [&](const Color& tint) {
            // A linked graphic follows the tint, an unlinked one stays white. With neither linked,
            // the button must cope with having nothing to tint.
            EXPECT_EQ(icon->color(), c.withIcon ? tint : kUntouched);
            EXPECT_EQ(label->color(), c.withText ? tint : kUntouched);
        };
        expect(kDefault);  // from its creation step
        // The middle of the button: 100 + 200 / 2 = 200 and 100 + 80 / 2 = 140. The later point
        // (600, 500) lies well outside.
        MouseTo(Vector2(200, 140));
        expect(kActive);
        MouseTo(Vector2(600, 500));
        expect(kDefault);
        // Each case builds a new button at the same place, so the old one must be gone before the
        // next round.
        scene().Destroy(button->sceneObject().GetHandle());
        Step();
    }
}

TEST_F(IconButtonTest, ADisabledButtonKeepsItsColoursUnderThePointer) {
    Build(true, true, false);
    MouseTo(Vector2(200, 140));
    // Confirms that the button really is disabled, so the unchanged colours are not due to a
    // pointer that missed.
    EXPECT_EQ(button->currentSelectionState(), Engine::Selectable::SelectionState::Disabled);
    EXPECT_EQ(icon->color(), kDefault);
    EXPECT_EQ(label->color(), kDefault);
}

TEST_F(IconButtonTest, NeverStaysSelected) {
    Build(true, true);
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    auto& events = Engine::EventSystem::current();
    events.PointerDown(Engine::EventSystem::kMousePointerId, Vector2(200, 140), false);
    // Pressing without a hover move before it does not bring the active colour.
    EXPECT_EQ(icon->color(), kDefault);
    events.PointerUp(Engine::EventSystem::kMousePointerId, Vector2(200, 140), false);
    EXPECT_EQ(clicks, 1);
    // The click must have arrived, as counted above, and still leave no selection behind that
    // could hold a different tint.
    EXPECT_NE(button->currentSelectionState(), Engine::Selectable::SelectionState::Selected);
    EXPECT_EQ(icon->color(), kDefault);
}

}  // namespace
}  // namespace Tavrisk
