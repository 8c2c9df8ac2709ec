/*
 * Keeps the shared state of page controllers: the start step sends the default page through the
 * subclass's FocusWithoutTransition, and Announce records an index before listeners hear of it.
 */
#include "app/NavigationController.h"

namespace Tavrisk {

void NavigationController::OnStart() {
    FocusWithoutTransition(defaultIndex, true);
}

void NavigationController::Announce(std::int32_t pageIndex, bool notify) {
    currentIndex = pageIndex;
    if (notify) {
        onPageChanged.Invoke(pageIndex);
    }
}

Engine::Animator* NavigationController::PageAt(std::int32_t pageIndex) const {
    if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= pages.size()) {
        return nullptr;
    }
    return pages[static_cast<std::size_t>(pageIndex)].Get();
}

}  // namespace Tavrisk
