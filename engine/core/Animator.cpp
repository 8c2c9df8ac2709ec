/*
 * Triggers gather in a sorted set and the update pairs them with reactions by name, so setting a
 * trigger never runs a reaction directly. The log grows separately and keeps repeats that the set
 * merges. Clip lengths sit beside this and do not affect the update.
 */
#include "engine/core/Animator.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace Engine {

void Animator::SetTrigger(const std::string& name) {
    triggers_.insert(name);
    log_.push_back(name);
    // Its reaction runs in the next update, which an idle window would not otherwise draw.
    Application::RequestFrame();
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(name);
}

void Animator::AddClip(const std::string& name, float seconds) {
    auto& clips = controller_.animationClips;
    auto it =
        std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == name; });
    if (it != clips.end())
        it->length = seconds;
    else
        clips.push_back(AnimationClip{name, seconds});
}

std::optional<float> Animator::GetClipLength(const std::string& name) const {
    for (const auto& clip : controller_.animationClips) {
        if (clip.name == name)
            return clip.length;
    }
    return std::nullopt;
}

void Animator::OnTrigger(const std::string& trigger, std::function<void()> reaction) {
    if (reaction)
        reactions_[trigger] = std::move(reaction);
    else
        reactions_.erase(trigger);
}

// At speed 0 the triggers stay set and fire once the speed changes. Triggers without a reaction
// also stay set, so one registered later still catches them. Reactions run in name order: "b" set
// before "a" still runs after it.
void Animator::OnUpdate() {
    if (speed_ == 0.0f)
        return;
    // A reaction may set triggers again; those wait for the next update.
    std::vector<std::function<void()>> due;
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        auto reaction = reactions_.find(*it);
        if (reaction == reactions_.end()) {
            ++it;
            continue;
        }
        // Copied, so a reaction may replace or remove its own entry while it runs.
        due.push_back(reaction->second);
        it = triggers_.erase(it);
    }
    for (const auto& run : due)
        run();
}

}  // namespace Engine
