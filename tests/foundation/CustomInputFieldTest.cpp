/*
 * Builds a stock input field and the custom one with the same helper and compares whether their
 * caret graphics take raycasts. The custom field must still accept typed text, and must cope with
 * having no label.
 */
#include <gtest/gtest.h>

#include "foundation/CustomInputField.h"
#include "tests/support/UiFixture.h"

namespace Tavrisk {
namespace {

using Engine::Vector2;

class CustomInputFieldTest : public Engine::Testing::UiFixture {
protected:
    template <class Field>
    Engine::Handle<Field> MakeField(const char* name, const Vector2& at) {
        // Held until the method returns, so the label is already assigned when the scope closes.
        Engine::Scene::BuildScope building(scene());
        Engine::Handle<Field> field = MakeControl<Field>(name, at, Vector2(300, 60));
        auto label = MakeRect("label", Vector2(0, 0), Vector2(300, 60), field->sceneObject().GetHandle())
                         ->template AddComponent<Engine::Text>();
        label->SetRaycastTarget(false);
        field->SetTextComponent(label);
        return field;
    }
};

TEST_F(CustomInputFieldTest, ItsCaretLetsTapsThroughToTheField) {
    auto plain = MakeField<Engine::InputField>("plain", Vector2(0, 0));
    auto custom = MakeField<CustomInputField>("custom", Vector2(0, 300));
    ASSERT_TRUE(plain->caretGraphic());
    ASSERT_TRUE(custom->caretGraphic());
    // The stock field is the control: if its caret ignored raycasts too, the check on the custom
    // one would prove nothing.
    EXPECT_TRUE(plain->caretGraphic()->raycastTarget());
    EXPECT_FALSE(custom->caretGraphic()->raycastTarget());

    EXPECT_TRUE(custom->Type("user@example.com"));
    EXPECT_EQ(custom->text(), "user@example.com");

    // Without a label there is no caret, and enabling is quiet.
    Engine::Handle<CustomInputField> bare = MakeControl<CustomInputField>("bare", Vector2(400, 0), {100, 40});
    EXPECT_FALSE(bare->caretGraphic());
}

}  // namespace
}  // namespace Tavrisk
