#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/TransitionHelper.h"
#include "tests/support/SceneFixture.h"

namespace Tavrisk::Tools {
namespace {

// Starts its routine in its first update, as a screen does.
class Fader : public Engine::Component {
public:
    std::function<Engine::Routine()> make;
    Engine::RoutineHandle running;
    bool started = false;
    void OnUpdate() override {
        if (!started) {
            started = true;
            running = StartRoutine(make());
        }
    }
};

class TransitionHelperTest : public Engine::Testing::SceneFixture {
protected:
    // Begun, so that every frame stepped has its full duration.
    void SetUp() override {
        SceneFixture::SetUp();
        scene().Begin();
    }
    // Runs a fade in frames of `dt` and returns the opacity after each frame, until the routine has ended.
    std::vector<float> Fade(float from, float to, float time, double dt = kFrame, float initial = 0.5f) {
        auto object = scene().CreateObject("panel");
        group = object->AddComponent<Engine::CanvasGroup>();
        group->SetAlpha(initial);
        auto fader = object->AddComponent<Fader>();
        fader->make = [=, this] {
            return TransitionHelper::TransitionCanvasGroupAlpha(group, from, to, time);
        };
        std::vector<float> seen;
        Step(dt);
        seen.push_back(group->alpha());
        for (int i = 0; i < 1000 && fader->running; ++i) {
            Step(dt);
            seen.push_back(group->alpha());
        }
        return seen;
    }
    Engine::Handle<Engine::CanvasGroup> group;
};

TEST_F(TransitionHelperTest, AFadeFromOneToZeroOverTheDefaultTimeEndsAtExactlyZero) {
    const std::vector<float> seen = Fade(1.0f, 0.0f, Settings::TransitionSettings::DefaultTransitionTime);
    ASSERT_GE(seen.size(), 12u);
    EXPECT_EQ(seen.back(), 0.0f);
    // 0.2 s at 60 frames a second: twelve steps, the last of which lands on the end.
    EXPECT_LE(seen.size(), 14u);
    EXPECT_LT(seen.front(), 1.0f);  // the first step already moved
    EXPECT_GT(seen.front(), 0.95f);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i], seen[i - 1]) << "frame " << i;
    // Half way through, smoothstep is at one half.
    EXPECT_NEAR(seen[5], 0.5f, 0.05f);
}

TEST_F(TransitionHelperTest, EveryFadeLandsExactlyOnItsEnd) {
    struct Case {
        float from, to, time;
        double dt;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.2f, kFrame},
        {0.3f, 0.8f, 0.5f, kFrame},
        {1.0f, 0.0f, 0.2f, 0.07},      // uneven frames overshoot the end time
        {1.0f, 0.25f, 0.01f, kFrame},  // shorter than a frame: one step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " over " << c.time);
        const std::vector<float> seen = Fade(c.from, c.to, c.time, c.dt);
        EXPECT_EQ(seen.back(), c.to);
    }
}

TEST_F(TransitionHelperTest, NoTimeChangesNothing) {
    for (float time : {0.0f, -1.0f}) {
        const std::vector<float> seen = Fade(1.0f, 0.0f, time, kFrame, 0.5f);
        EXPECT_EQ(seen, std::vector<float>{0.5f});
    }
}

TEST_F(TransitionHelperTest, StopsWhenTheGroupGoes) {
    auto object = scene().CreateObject("panel");
    auto host = scene().CreateObject("host")->AddComponent<Fader>();
    group = object->AddComponent<Engine::CanvasGroup>();
    host->make = [this] { return TransitionHelper::TransitionCanvasGroupAlpha(group, 1.0f, 0.0f, 1.0f); };
    StepFrames(3);
    ASSERT_TRUE(host->running);
    scene().Destroy(object);
    StepFrames(2);
    EXPECT_FALSE(host->running);
}

}  // namespace
}  // namespace Tavrisk::Tools
