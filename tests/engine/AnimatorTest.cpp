/*
 * Checks how an animator keeps named triggers and clip lengths. Setting a trigger only marks it as
 * pending and adds it to a log; an update then runs the reaction registered for that name and
 * clears the mark. Frames stepped by the scene fixture drive those updates, so nothing reacts
 * between steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Animator.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

class AnimatorTest : public Testing::SceneFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the animator's object is created in its scene.
        SceneFixture::SetUp();
        animator = scene().CreateObject("page")->AddComponent<Animator>();
    }
    Handle<Animator> animator;
};

TEST_F(AnimatorTest, TriggerLogAndPendingTriggers) {
    animator->SetTrigger("OutLeft");
    animator->SetTrigger("InRight");
    animator->SetTrigger("OutLeft");
    animator->ResetTrigger("InRight");
    // The log keeps repeats and their order, and resetting a trigger does not take its entry out.
    EXPECT_EQ(animator->triggerLog(), (std::vector<std::string>{"OutLeft", "InRight", "OutLeft"}));
    EXPECT_TRUE(animator->IsTriggerSet("OutLeft"));
    EXPECT_FALSE(animator->IsTriggerSet("InRight"));
    // Without a reaction nothing consumes a trigger.
    StepFrames(2);
    EXPECT_TRUE(animator->IsTriggerSet("OutLeft"));
}

TEST_F(AnimatorTest, ReactionsConsumeTheirTriggersInTheNextUpdate) {
    std::vector<std::string> ran;
    animator->OnTrigger("In", [&] {
        ran.push_back("In");
        animator->SetTrigger("In");  // set again from the reaction: waits for the next update
    });
    animator->SetTrigger("In");
    EXPECT_TRUE(ran.empty());
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"In"}));
    // This holds only if the mark is cleared before the reaction is called; clearing it afterwards
    // would wipe the trigger set inside.
    EXPECT_TRUE(animator->IsTriggerSet("In"));

    // A stopped or switched-off animator consumes nothing.
    animator->SetSpeed(0.0f);
    // The trigger left by the first reaction is still pending here, so an update that ignored the
    // zero speed would raise the count to 2.
    Step();
    animator->SetSpeed(1.0f);
    animator->SetEnabled(false);
    Step();
    EXPECT_EQ(ran.size(), 1u);
    animator->SetEnabled(true);
    Step();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(AnimatorTest, ClipsByNameAndLength) {
    animator->AddClip("TransitionInRight", 0.25f);
    animator->AddClip("TransitionOutRight", 0.4f);
    animator->AddClip("TransitionOutRight", 0.5f);  // the same name changes the length
    EXPECT_EQ(animator->GetClipLength("TransitionOutRight"), 0.5f);
    EXPECT_EQ(animator->GetClipLength("Missing"), std::nullopt);
    const auto& clips = animator->runtimeAnimatorController().animationClips;
    // The repeated name updated its entry instead of adding a third, and clips stay in the order
    // they were added.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].name, "TransitionInRight");
}

}  // namespace
}  // namespace Engine
