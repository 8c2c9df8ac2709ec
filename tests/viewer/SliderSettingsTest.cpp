/*
 * Checks the panels that let one slider edit several members of a component, each found by its
 * name. A slider move raises an event, a listener hands the value to the panel, and the panel
 * writes it to the active entry's member. In the other direction, choosing an entry gives the
 * slider that entry's range and slides it to the member's value, and a volume turning active puts
 * the starting values back. Names must be registered with SliderMembers before an entry can read
 * or write through them. The later tests repeat this with range sliders, which drive two members
 * for each entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/graphics/MeshFilter.h"
#include "tests/support/UiFixture.h"
#include "viewer/controls/RangeSliderSettings.h"
#include "viewer/controls/SegmentButtonGroup.h"
#include "viewer/controls/SliderMembers.h"
#include "viewer/controls/SliderSettings.h"
#include "viewer/controls/TransparentRangeSlider.h"
#include "viewer/controls/TransparentSlider.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/tools/VertHandler.h"
#include "viewer/tools/VolumeHistImage.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;
using Entry = SliderSettings::LinkedMember;

// A component with a float field and a float property, each write recorded in order.
class Knobs : public Engine::Component {
public:
    // Written through a member pointer, so a write here leaves nothing in writes; the tests
    // compare the value itself.
    float gain = 0.5f;
    float level() const { return level_; }
    void SetLevel(float v) {
        level_ = v;
        // std::to_string prints six decimals, so a write of 0 is recorded as "level=0.000000".
        writes.push_back("level=" + std::to_string(v));
    }
    std::vector<std::string> writes;

private:
    float level_ = 0.0f;
};

class SliderSettingsTest : public Engine::Testing::UiFixture {
protected:
    // Runs once, before the first test of the suite, and ties the names "gain" and "level" to the
    // members of Knobs that entries refer to.
    static void SetUpTestSuite() {
        SliderMembers::RegisterField<Knobs>("gain", &Knobs::gain);
        SliderMembers::RegisterProperty<Knobs>("level", &Knobs::level, &Knobs::SetLevel);
    }

    void SetUp() override {
        UiFixture::SetUp();
        knobs = MakeRect("knobs", Vector2(0, 0), Vector2(1, 1))->AddComponent<Knobs>();
        slider = MakeControl<TransparentSlider>("slider", Vector2(100, 100), Vector2(200, 20));
        panel = MakeRect("panel", Vector2(0, 0), Vector2(1, 1))->AddComponent<SliderSettings>();
        panel->component = knobs;
        panel->slider = slider;
        panel->linkedMembers.push_back(Make("gain", 0, 1, 0.5f));
        panel->linkedMembers.push_back(Make("level", -1, 1, 0.0f));
        // This listener is the way from the slider to the panel: the value it raises goes to
        // whichever entry is active.
        slider->onValueChanged().AddListener([this](float v) { panel->SetLinkedValue(v); });
        // 0.8 differs from the entry's starting value of 0, so a slide to the member's own value
        // can be told from a restore. The record is cleared so that it holds just what happens
        // after the set-up.
        knobs->SetLevel(0.8f);
        knobs->writes.clear();
    }
    // Sets reference apart from the constructor's last argument, which need not be a member's
    // name: the range tests pass "Value window" and "X" there.
    Entry Make(const std::string& reference, float min, float max, float starting) {
        Entry e(panel, knobs, reference);
        e.reference = reference;
        e.minimumValue = min;
        e.maximumValue = max;
        e.startingValue = starting;
        return e;
    }

    Handle<Knobs> knobs;
    Handle<TransparentSlider> slider;
    Handle<SliderSettings> panel;
};

TEST_F(SliderSettingsTest, RetargetingKeepsThePlaceThenSlidesWithoutWriting) {
    Step();  // start: the first entry, sliding to its member's value
    StepFrames(15);
    EXPECT_EQ(panel->activeIndex(), 0);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    slider->SetValue(0.25f);  // a user's move writes the active member
    EXPECT_FLOAT_EQ(knobs->gain, 0.25f);
    // A long slide, so that its first step (run at once) barely moves the slider.
    slider->useCustomAnimationTime = true;
    slider->animationTime = 1000;

    panel->SetActiveIndex(1);
    // A quarter of 0..1 is a quarter of -1..1; then the slide towards the member's own value.
    EXPECT_EQ(slider->minValue(), -1.0f);
    EXPECT_EQ(slider->maxValue(), 1.0f);
    // The tolerance allows for the first step of the slide, which covers a tiny part of the 1.3
    // from -0.5 to 0.8.
    EXPECT_NEAR(slider->value(), -0.5f, 1e-4f);
    // Retargeted again with the usual slide, it arrives at the member's value.
    slider->useCustomAnimationTime = false;
    // Entry 1 is already active, yet choosing it again starts a new slide that replaces the slow
    // one.
    panel->SetActiveIndex(1);
    StepFrames(15);
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
    // Neither member was written by the retarget.
    EXPECT_TRUE(knobs->writes.empty());
    // gain still holds the user's 0.25, so moving the slider to -0.5 and on to 0.8 did not reach
    // the entry that was active before.
    EXPECT_FLOAT_EQ(knobs->gain, 0.25f);
    EXPECT_EQ(panel->linkedMembers[1].title, "level");

    slider->SetValue(-0.2f);
    EXPECT_FLOAT_EQ(knobs->level(), -0.2f);
}

TEST_F(SliderSettingsTest, AnEmptyRangeRetargetsToTheNewMinimum) {
    Step();
    StepFrames(15);
    // The slider's place in its range would be (value - min) / (max - min), which has a zero
    // divisor here. The expected result is the lower end of the new range, -0.5, as for a fraction
    // of 0.
    slider->SetMinValue(1);  // min equal to max
    panel->linkedMembers[1].minimumValue = -0.5f;
    slider->useCustomAnimationTime = true;
    // The long slide keeps the slider close to where the retarget put it, so that place can still
    // be read.
    slider->animationTime = 1000;
    panel->SetActiveIndex(1);
    EXPECT_NEAR(slider->value(), -0.5f, 1e-4f);
}

TEST_F(SliderSettingsTest, ANewVolumeRestoresTheStartingValuesInOrder) {
    Step();
    panel->SetActiveIndex(1);
    // Changed directly on the component while entry 1 is active, so the restore is shown to cover
    // inactive entries too.
    knobs->gain = 0.9f;
    VolumeComponent::activeChanged().Invoke(false);
    EXPECT_FLOAT_EQ(knobs->gain, 0.9f);

    VolumeComponent::activeChanged().Invoke(true);
    EXPECT_FLOAT_EQ(knobs->gain, 0.5f);
    // Exactly one write: the slider's slide back to 0 must not write the member a second time.
    EXPECT_EQ(knobs->writes, std::vector<std::string>{"level=0.000000"});
    StepFrames(15);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);  // the active entry shows its restored value
}

TEST_F(SliderSettingsTest, UnknownNamesFailWithTheMessage) {
    Step();
    // Building an entry with a misspelt name succeeds; the name is looked up when the value is
    // read or written, and the failure comes then.
    Entry wrong = Make("gian", 0, 1, 0);
    try {
        wrong.GetValue();
        FAIL() << "no failure";
    } catch (const BaseSliderSettings::SliderException& e) {
        EXPECT_STREQ(e.what(), "Reference does not match any Component field or property");
    }
    EXPECT_THROW(wrong.SetValue(1), BaseSliderSettings::SliderException);
    // A field is written as a field only; a property as a property only.
    panel->SetField("gain", 0.3f);
    EXPECT_FLOAT_EQ(knobs->gain, 0.3f);
    // "level" is a registered name, but as a property, so SetField refuses it.
    EXPECT_THROW(panel->SetField("level", 0.3f), BaseSliderSettings::SliderException);
    panel->SetProperty("level", 0.4f);
    EXPECT_FLOAT_EQ(knobs->level(), 0.4f);
    // With two entries the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(panel->SetActiveIndex(2), std::out_of_range);

    // Set-up: the starting value is read from the member.
    Entry level = Make("level", -1, 1, 0);
    // Reads back the 0.4 that SetProperty wrote above, replacing the 0 given to Make.
    level.UpdateStartingValues();
    EXPECT_FLOAT_EQ(level.startingValue, 0.4f);
}

TEST_F(SliderSettingsTest, ARangePanelWritesBothEndsAndRestoresLowerThenUpper) {
    Handle<VolumeComponent> volume = ViewerScene::BuildVolume(scene(), "volume");
    Handle<TransparentRangeSlider> range =
        MakeControl<TransparentRangeSlider>("range", Vector2(100, 300), Vector2(200, 20));
    Handle<RangeSliderSettings> windows =
        MakeRect("windows", Vector2(0, 0), Vector2(1, 1))->AddComponent<RangeSliderSettings>();
    windows->component = volume;
    windows->rangeSlider = range;
    RangeSliderSettings::RangeLinkedMember value(windows, volume, "Value window");
    value.reference = "valueRangeMin";
    value.upperReference = "valueRangeMax";
    value.minimumValue = 0;
    value.maximumValue = 1;
    value.startingValue = 0.1f;
    value.startingUpperValue = 0.9f;
    windows->linkedMembers.push_back(value);
    // Each end has its own event and its own setter, so moving one handle writes one member.
    range->onValueChanged.AddListener([&](float v) { windows->SetLowerLinkedValue(v); });
    range->onValueMaxChanged.AddListener([&](float v) { windows->SetUpperLinkedValue(v); });
    std::vector<std::string> order;
    volume->valueRangeMinChanged().AddListener([&](float) { order.push_back("min"); });
    volume->valueRangeMaxChanged().AddListener([&](float) { order.push_back("max"); });
    Step();

    // Both values move away from the starting pair 0.1 and 0.9 and keep lower below upper, so
    // neither is limited by the other.
    range->SetValue(0.3f);
    range->SetValueMax(0.6f);
    EXPECT_FLOAT_EQ(volume->valueRangeMin(), 0.3f);
    EXPECT_FLOAT_EQ(volume->valueRangeMax(), 0.6f);
    // Cleared so that order holds just the events of the restore.
    order.clear();
    VolumeComponent::activeChanged().Invoke(true);
    // One event for each end, lower first; a write repeated by the slide would show up as an extra
    // item.
    EXPECT_EQ(order, (std::vector<std::string>{"min", "max"}));
    EXPECT_FLOAT_EQ(volume->valueRangeMin(), 0.1f);
    EXPECT_FLOAT_EQ(volume->valueRangeMax(), 0.9f);
    StepFrames(15);
    EXPECT_FLOAT_EQ(range->value(), 0.1f);
    EXPECT_FLOAT_EQ(range->valueMax(), 0.9f);
}

TEST_F(SliderSettingsTest, ARangePanelDrivesTheCropBoxAndTheHistogramByName) {
    Handle<VolumeComponent> volume = ViewerScene::BuildVolume(scene(), "volume");
    Handle<SceneObject> box = scene().CreateObject("CropBox", volume->sceneObject().GetHandle());
    box->AddComponent<Engine::MeshFilter>(VertHandler::BoxMesh());
    Handle<VertHandler> crop = box->AddComponent<VertHandler>();
    crop->data = volume->sceneObject().GetHandle();
    Handle<VolumeHistImage> histogram =
        MakeRect("histogram", Vector2(0, 0), Vector2(1, 1))->AddComponent<VolumeHistImage>();
    Handle<TransparentRangeSlider> range =
        MakeControl<TransparentRangeSlider>("range", Vector2(100, 300), Vector2(200, 20));
    Handle<RangeSliderSettings> bounds =
        MakeRect("bounds", Vector2(0, 0), Vector2(1, 1))->AddComponent<RangeSliderSettings>();
    bounds->component = crop;
    bounds->rangeSlider = range;
    RangeSliderSettings::RangeLinkedMember x(bounds, crop, "X");
    x.reference = "XMin";
    x.upperReference = "XMax";
    x.minimumValue = 0;
    x.maximumValue = 1;
    x.startingValue = 0;
    x.startingUpperValue = 1;
    bounds->linkedMembers.push_back(x);
    range->onValueChanged.AddListener([&](float v) { bounds->SetLowerLinkedValue(v); });
    range->onValueMaxChanged.AddListener([&](float v) { bounds->SetUpperLinkedValue(v); });
    std::vector<float> raised;
    crop->xMaxChanged.AddListener([&](float v) { raised.push_back(v); });
    Step();
    // Drops whatever the first frame raised, so the next check sees the slider move alone.
    raised.clear();

    // The move passes through SetUpperLinkedValue to XMax, which raises its event once. On the
    // 0..1 range the middle is 0.5, so a bound of 0.7 puts the front handle at 0.7 - 0.5 = 0.2.
    range->SetValueMax(0.7f);
    EXPECT_FLOAT_EQ(crop->XMax(), 0.7f);
    EXPECT_EQ(raised, (std::vector<float>{0.7f}));
    // The front face follows its bound.
    EXPECT_NEAR(crop->handle(VertHandler::Face::Front)->transform().localPosition().x, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(crop->XMin(), 0.0f);

    // The histogram's ranges are reached by their names as well.
    for (const char* name :
         {"cutValueRangeMin", "cutValueRangeMax", "cutGradientRangeMin", "cutGradientRangeMax",
          "valueRangeMin", "valueRangeMax", "gradientRangeMin", "gradientRangeMax"}) {
        const SliderMembers::Member* member = SliderMembers::Find(*histogram, name);
        // Find gives null for an unknown name, so the test must stop here before the pointer is
        // used.
        ASSERT_NE(member, nullptr) << name;
        member->set(*histogram, 0.25f);
        EXPECT_FLOAT_EQ(member->get(*histogram), 0.25f) << name;
    }
    // Read through the typed accessor, to show that the name led to the histogram's own property.
    EXPECT_FLOAT_EQ(histogram->cutGradientRangeMax(), 0.25f);
}

}  // namespace
}  // namespace Tavrisk
