// MainPageController: the controller of the app's three main pages (sign-in, scan library, scan view), and
// the process-wide registry of the sub-page controllers of those pages.
//
// The first controller created becomes `Instance()`; a second one destroys its own object in its creation
// step and registers nothing. The creation step adds every `subPageReferences` entry to
// `subPageControllers()` (a main page listed twice fails the add). A change without transition moves the
// shown page over its parent (anchors 0..1, drawn on top) and every other page beyond the parent's
// upper-right corner (anchors 1..2); a change with transition sets "OutLeft"/"OutRight" on the old page and
// "InRight"/"InLeft" on the new one, draws the new one on top and announces it at once, while the
// animations still play.
//
// Static state (the instance and the registry), reset between tests. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "app/NavigationController.h"
#include "app/SubPageController.h"
#include "foundation/EnumHelper.h"

namespace Tavrisk {

class MainPageController : public NavigationController {
public:
    // The main pages: the indices of `pages`.
    enum class MainPage : std::int32_t { LOGIN = 0, SCAN_LIBRARY = 1, SCAN_VIEW = 2 };

    // The transition triggers; each member's text is the trigger's name.
    enum class AnimationTriggers : std::int32_t {
        TRANSITION_IN_LEFT = 0,
        TRANSITION_IN_RIGHT = 1,
        TRANSITION_OUT_LEFT = 2,
        TRANSITION_OUT_RIGHT = 3,
    };

    // One entry of the scene's list of sub-page controllers.
    struct PageCollection {
        MainPage mainPage = MainPage::LOGIN;
        Engine::Handle<SubPageController> subController;
    };

    // The one main-page controller of the process (empty before the first was created).
    static Engine::Handle<MainPageController> Instance();
    // The sub-page controller registered for each main page.
    static std::map<MainPage, Engine::Handle<SubPageController>>& subPageControllers();

    // ---- Set in the scene ----
    std::vector<PageCollection> subPageReferences;

    void OnCreate() override;

    using NavigationController::FocusPage;
    using NavigationController::FocusWithoutTransition;
    void FocusWithoutTransition(std::int32_t pageIndex, bool notify) override;
    void FocusPage(std::int32_t pageIndex, bool notify) override;
    void FocusPage(MainPage page, bool notify = true) { FocusPage(static_cast<std::int32_t>(page), notify); }
    void FocusWithoutTransition(MainPage page, bool notify = true) {
        FocusWithoutTransition(static_cast<std::int32_t>(page), notify);
    }
    MainPage GetPage() const { return static_cast<MainPage>(currentIndex); }

private:
    static constexpr EnumHelper::Member<AnimationTriggers> kTriggers[] = {
        {AnimationTriggers::TRANSITION_IN_LEFT, "TRANSITION_IN_LEFT", "InLeft"},
        {AnimationTriggers::TRANSITION_IN_RIGHT, "TRANSITION_IN_RIGHT", "InRight"},
        {AnimationTriggers::TRANSITION_OUT_LEFT, "TRANSITION_OUT_LEFT", "OutLeft"},
        {AnimationTriggers::TRANSITION_OUT_RIGHT, "TRANSITION_OUT_RIGHT", "OutRight"},
    };
    friend constexpr std::span<const EnumHelper::Member<AnimationTriggers>> EnumMembers(AnimationTriggers) {
        return kTriggers;
    }
};

}  // namespace Tavrisk
