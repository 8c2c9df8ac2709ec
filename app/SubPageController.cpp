/*
 * Switches between sub-pages either at once, by writing opacity and input blocking to the canvas
 * groups, or through animator triggers. Both ways ignore a request for the current page and end in
 * Announce.
 */
#include "app/SubPageController.h"

#include "engine/core/SceneObject.h"

namespace Tavrisk {

void SubPageController::OnStart() {
    _pageCanvasGroups.clear();
    for (const Engine::Handle<Engine::Animator>& page : pages) {
        // A missing page still gets an empty slot, so an index means the same page in both lists.
        _pageCanvasGroups.push_back(page ? page->sceneObject().GetComponent<Engine::CanvasGroup>()
                                         : Engine::Handle<Engine::CanvasGroup>{});
    }
    FocusWithoutTransition(defaultIndex, true);
}

void SubPageController::FocusWithoutTransition(std::int32_t pageIndex, bool notify) {
    if (pageIndex == currentIndex) {
        return;
    }
    for (std::size_t k = 0; k < _pageCanvasGroups.size(); ++k) {
        Engine::CanvasGroup* group = _pageCanvasGroups[k].Get();
        if (!group) {
            continue;
        }
        // An index outside the list matches no page, so every group is hidden.
        const bool shown = static_cast<std::int32_t>(k) == pageIndex;
        group->SetAlpha(shown ? 1.0f : 0.0f);
        group->SetBlocksRaycasts(shown);
    }
    Announce(pageIndex, notify);
}

void SubPageController::FocusPage(std::int32_t pageIndex, bool notify) {
    if (pageIndex == currentIndex) {
        return;
    }
    // Either page may be missing; its trigger is then skipped and the change is still announced.
    if (Engine::Animator* old = PageAt(currentIndex)) {
        old->SetTrigger(EnumHelper::ToEnumString(AnimationTriggers::TRANSITION_OUT));
    }
    if (Engine::Animator* next = PageAt(pageIndex)) {
        next->SetTrigger(EnumHelper::ToEnumString(AnimationTriggers::TRANSITION_IN));
    }
    Announce(pageIndex, notify);
}

}  // namespace Tavrisk
