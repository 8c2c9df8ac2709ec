// Animator: the animation state machine of an object, headless: it records the triggers set on it, knows its
// clips by name and length, and plays nothing.
//
// `SetTrigger` sets a trigger and appends its name to the trigger log; a trigger stays set until
// `ResetTrigger` or until a reaction consumes it. A reaction (`OnTrigger`) stands in for the state machine's
// transition: in the animator's next update (while enabled with a speed other than 0) each set trigger that
// has one is cleared and its reaction runs, so that scene wiring can give the triggers their effect (an
// opacity, a sibling order). The clips (`AddClip`) are what the controller lists
// (`runtimeAnimatorController().animationClips`). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds
};

struct RuntimeAnimatorController {
    std::vector<AnimationClip> animationClips;
};

class Animator : public Component {
public:
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return triggers_.contains(name); }
    // Every trigger set, in order, including repeats.
    const std::vector<std::string>& triggerLog() const { return log_; }
    void ClearTriggerLog() { log_.clear(); }

    // Adds a clip, or changes the length of the clip with that name.
    void AddClip(const std::string& name, float seconds);
    std::optional<float> GetClipLength(const std::string& name) const;
    const RuntimeAnimatorController& runtimeAnimatorController() const { return controller_; }

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // Runs `reaction` when `trigger` is consumed (replaces an earlier reaction for it).
    void OnTrigger(const std::string& trigger, std::function<void()> reaction);

    void OnUpdate() override;

private:
    std::vector<std::string> log_;
    std::set<std::string> triggers_;
    std::map<std::string, std::function<void()>> reactions_;
    RuntimeAnimatorController controller_;
    float speed_ = 1.0f;
};

}  // namespace Engine
