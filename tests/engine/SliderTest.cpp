#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Slider.h"
#include "tests/support/UiFixture.h"

namespace Engine {
namespace {

// A horizontal slider 200 wide at (100, 100), with a fill area and a handle area that span it, as a scene
// would build one.
class SliderTest : public Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        slider = MakeControl<Slider>("slider", Vector2(100, 100), Vector2(200, 20));
        Handle<SceneObject> fillArea =
            MakeRect("fillArea", Vector2(0, 0), Vector2(200, 20), slider->sceneObject().GetHandle());
        fill = scene().CreateObject<RectTransform>("fill", fillArea)->transform().GetHandle<RectTransform>();
        fill->SetSizeDelta(Vector2::zero);
        Handle<SceneObject> handleArea =
            MakeRect("handleArea", Vector2(0, 0), Vector2(200, 20), slider->sceneObject().GetHandle());
        handle = MakeImage("handle", Vector2(0, 0), Vector2(10, 20), handleArea)
                     ->transform()
                     .GetHandle<RectTransform>();
        handle->SetPivot(Vector2(0.5f, 0.5f));
        handle->SetAnchoredPosition(Vector2::zero);
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        slider->onValueChanged().AddListener([this](float v) {
            EXPECT_EQ(slider->value(), v);
            changes.push_back(v);
        });
    }

    Handle<Slider> slider;
    Handle<RectTransform> fill;
    Handle<RectTransform> handle;
    std::vector<float> changes;
};

struct WholeCase {
    float input, stored;
};

class SliderWholeNumbersTest : public SliderTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(SliderWholeNumbersTest, ClampsAndRoundsHalfToEven) {
    slider->SetMinValue(-3);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(GetParam().input);
    EXPECT_EQ(slider->value(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderWholeNumbersTest,
                         ::testing::Values(WholeCase{2.5f, 2}, WholeCase{3.5f, 4}, WholeCase{-0.5f, 0},
                                           WholeCase{-2.5f, -2}, WholeCase{4.49f, 4}, WholeCase{12.0f, 10},
                                           WholeCase{-7.0f, -3}));

TEST_F(SliderTest, ValueChangesNotifyOnlyWhenTheValueChanges) {
    slider->SetValue(0.25f);
    slider->SetValue(0.25f);
    slider->SetValue(7.0f);  // clamped to 1
    slider->SetValue(1.5f);  // still 1: no event
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 1.0f}));

    // A new range applies the value again, with notification.
    slider->SetMinValue(0.75f);
    EXPECT_EQ(changes.back(), 0.75f);
    EXPECT_EQ(slider->stepSize(), 0.025f);
}

TEST_F(SliderTest, NormalizedValue) {
    slider->SetMinValue(-1);
    slider->SetMaxValue(3);
    slider->SetValue(0);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    slider->SetNormalizedValue(2.0f);  // clamped fraction
    EXPECT_EQ(slider->value(), 3.0f);
    slider->SetNormalizedValue(0.5f);
    EXPECT_EQ(slider->value(), 1.0f);
    // The fill spans from the start to the value; the handle sits at the value.
    EXPECT_EQ(fill->anchorMax(), Vector2(0.5f, 1.0f));
    EXPECT_EQ(handle->anchorMin(), Vector2(0.5f, 0.0f));

    // An empty range has no fraction.
    slider->SetMinValue(3);
    EXPECT_EQ(slider->normalizedValue(), 0.0f);
}

TEST_F(SliderTest, DragMapsThePointerAlongTheFillArea) {
    slider->SetMaxValue(10);
    // A press off the handle jumps to the pointer; the drag follows it without a threshold.
    slider->Drag(slider->ScreenPoint(Vector2(0.8f, 0.5f)), Vector2(150, 110), 3);
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    EXPECT_FLOAT_EQ(changes.front(), 8.0f);
    EXPECT_GE(changes.size(), 4u);

    // A press on the handle keeps the value: the pointer's place on the handle is kept while dragging.
    changes.clear();
    const Vector2 onHandle = Vector2(150 + 3, 110);
    slider->Drag(onHandle, onHandle + Vector2(20, 0), 1);
    EXPECT_FLOAT_EQ(changes.front(), 3.5f);
    EXPECT_EQ(changes.size(), 1u);

    // Reversed: the right edge is the minimum. Past the ends the value stays at the limits.
    slider->SetDirection(Slider::Direction::RightToLeft);
    slider->Drag(Vector2(120, 110), Vector2(299, 110), 2);
    EXPECT_FLOAT_EQ(changes[1], 9.0f);
    EXPECT_NEAR(slider->value(), 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 1.0f - 0.005f);

    slider->SetInteractable(false);
    slider->Drag(Vector2(100, 110), Vector2(200, 110), 2);
    EXPECT_NEAR(slider->value(), 0.05f, 1e-4f);
}

}  // namespace
}  // namespace Engine
