/*
 * Checks that an action handed to ExecuteAtEndOfFrame runs once, after the update, late update and
 * render phases of a frame. Recorder and the render hook write to one shared log, whose order is
 * the proof. The routine is started once from within a frame and once from outside.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "foundation/ExecuteHelper.h"
#include "tests/support/SceneFixture.h"

namespace Tavrisk::Tools {
namespace {

class Recorder : public Engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    // Keeps the routine to a single start, so a second "action" in the log could not come from
    // this component.
    bool scheduled = false;
    void OnUpdate() override {
        log->push_back("update");
        if (!scheduled) {
            scheduled = true;
            StartRoutine(ExecuteHelper::ExecuteAtEndOfFrame([this] { log->push_back("action"); }));
        }
    }
    void OnLateUpdate() override { log->push_back("late"); }
};

class ExecuteHelperTest : public Engine::Testing::SceneFixture {};

TEST_F(ExecuteHelperTest, RunsTheActionOnceAfterTheFrameWasDrawn) {
    std::vector<std::string> log;
    scene().CreateObject("host")->AddComponent<Recorder>()->log = &log;
    scene().SetPhaseHook(Engine::FramePhase::Render, [&] { log.push_back("render"); });
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"update", "late", "render", "action"}));
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"update", "late", "render"}));
}

TEST_F(ExecuteHelperTest, StartedOutsideAFrameItRunsAtTheEndOfTheNext) {
    auto host = scene().CreateObject("host")->AddComponent<Recorder>();
    std::vector<std::string> log;
    host->log = &log;
    // Stops OnUpdate from starting a routine of its own, so the one action logged comes from the
    // call below.
    host->scheduled = true;
    scene().Begin();
    host->StartRoutine(ExecuteHelper::ExecuteAtEndOfFrame([&] { log.push_back("action"); }));
    EXPECT_TRUE(log.empty());
    Step();
    // No render hook is set in this test, so that phase leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "late", "action"}));
}

}  // namespace
}  // namespace Tavrisk::Tools
