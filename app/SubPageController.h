// SubPageController: the controller of the sub-pages of one main page (the sign-in page's form, forgot
// password and the second-factor pages).
//
// Each page's object carries a control group as well as its animator; the start step collects the groups
// in page order and shows `defaultIndex` without transition. A change without transition makes the shown
// page opaque and input-blocking and every other page transparent and not blocking; a change with
// transition sets "Out" on the old page and "In" on the new one and leaves opacity, blocking and order to
// the animations' reactions.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/NavigationController.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/EnumHelper.h"

namespace Tavrisk {

class SubPageController : public NavigationController {
public:
    // The transition triggers; each member's text is the trigger's name.
    enum class AnimationTriggers : std::int32_t { TRANSITION_IN = 0, TRANSITION_OUT = 1 };

    void OnStart() override;

    using NavigationController::FocusPage;
    using NavigationController::FocusWithoutTransition;
    void FocusWithoutTransition(std::int32_t pageIndex, bool notify) override;
    void FocusPage(std::int32_t pageIndex, bool notify) override;

    // The pages' control groups, collected by the start step.
    const std::vector<Engine::Handle<Engine::CanvasGroup>>& pageCanvasGroups() const {
        return _pageCanvasGroups;
    }

private:
    std::vector<Engine::Handle<Engine::CanvasGroup>> _pageCanvasGroups;

    static constexpr EnumHelper::Member<AnimationTriggers> kTriggers[] = {
        {AnimationTriggers::TRANSITION_IN, "TRANSITION_IN", "In"},
        {AnimationTriggers::TRANSITION_OUT, "TRANSITION_OUT", "Out"},
    };
    friend constexpr std::span<const EnumHelper::Member<AnimationTriggers>> EnumMembers(AnimationTriggers) {
        return kTriggers;
    }
};

}  // namespace Tavrisk
