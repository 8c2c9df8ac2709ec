// CanvasGroup: a control group over an object and everything below it: its opacity (`alpha`), whether the
// controls in it accept input (`interactable`) and whether its graphics catch the pointer (`blocksRaycasts`).
//
// Groups nest: a control is interactable only when every enabled group on it and above it allows it, and the
// same for hit tests; a group with `ignoreParentGroups` stops the search above itself. Opacities multiply
// the same way. Groups on inactive objects or switched off do not count. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace Engine {

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    // What the groups at and above `transform` allow.
    static bool AllowsInteraction(const Transform& transform) {
        return Combine(transform, true, [](const CanvasGroup& g, bool v) { return v && g.interactable_; });
    }
    static bool AllowsRaycasts(const Transform& transform) {
        return Combine(transform, true, [](const CanvasGroup& g, bool v) { return v && g.blocksRaycasts_; });
    }
    static float EffectiveAlpha(const Transform& transform) {
        return Combine(transform, 1.0f, [](const CanvasGroup& g, float v) { return v * g.alpha_; });
    }

private:
    template <class T, class F>
    static T Combine(const Transform& transform, T value, F&& fold) {
        for (const Transform* t = &transform; t; t = t->parent().Get()) {
            bool stop = false;
            for (const auto& group : t->sceneObject().GetComponents<CanvasGroup>()) {
                if (!group->isActiveAndEnabled())
                    continue;
                value = fold(*group, value);
                stop = stop || group->ignoreParentGroups_;
            }
            if (stop)
                break;
        }
        return value;
    }

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace Engine
