// NavigationController: the base of the page controllers, which show one page of a stack of full-size pages
// at a time.
//
// `pages` holds one animator per page, in page-index order; the page's object carries it. A change either
// plays the pages' transitions (FocusPage) or puts them in place at once (FocusWithoutTransition) and, with
// notify, raises `onPageChanged` with the new index once `currentIndex` holds it. Focusing the page already
// shown does nothing. `currentIndex` is -1 until the start step shows `defaultIndex` (with notify).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "foundation/Events.h"

namespace Tavrisk {

class NavigationController : public Engine::Component {
public:
    // Raised with the new page index by a change made with notify.
    Events::IntEvent onPageChanged;
    // ---- Set in the scene ----
    // The page shown when the component starts.
    std::int32_t defaultIndex = 0;
    // One animator per page, in page-index order.
    std::vector<Engine::Handle<Engine::Animator>> pages;

    void OnStart() override;

    void FocusWithoutTransition(std::int32_t pageIndex) { FocusWithoutTransition(pageIndex, true); }
    virtual void FocusWithoutTransition(std::int32_t pageIndex, bool notify) = 0;
    void FocusPage(std::int32_t pageIndex) { FocusPage(pageIndex, true); }
    virtual void FocusPage(std::int32_t pageIndex, bool notify) = 0;
    // The page shown now (-1 before the start step).
    std::int32_t GetPageIndex() const { return currentIndex; }

protected:
    // Stores the new index, then raises the event when asked to.
    void Announce(std::int32_t pageIndex, bool notify);
    // The page's animator, or null for an index outside `pages` or a page that is gone.
    Engine::Animator* PageAt(std::int32_t pageIndex) const;

    std::int32_t currentIndex = -1;
};

}  // namespace Tavrisk
