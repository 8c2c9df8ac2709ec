/*
 * Switches the main pages and keeps the process-wide registry behind the two static accessors.
 * OnCreate claims the registry for the first controller and fills its sub-page map from the
 * scene's list. Both focus methods ignore a request for the current page and otherwise end in
 * Announce; one places the pages directly by their anchors, the other sets triggers and leaves the
 * movement to each page's animator.
 */
#include "app/MainPageController.h"

#include <stdexcept>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/ui/RectTransform.h"

namespace Tavrisk {
namespace {

struct Registry {
    Engine::Handle<MainPageController> instance;
    std::map<MainPageController::MainPage, Engine::Handle<SubPageController>> subPages;
};

Registry& TheRegistry() {
    static Registry registry = [] {
        // The reset assigns a fresh value to the same object, so references handed out by
        // subPageControllers() stay valid across it.
        Engine::StaticState::Register([] { TheRegistry() = Registry{}; });
        return Registry{};
    }();
    return registry;
}

// Shown pages fill their parent; the others wait beyond its upper-right corner.
void PlacePage(Engine::SceneObject& page, bool shown) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(&page.transform());
    if (!rect) {
        return;
    }
    if (shown) {
        rect->SetAnchors(Engine::Vector2(0.0f, 0.0f), Engine::Vector2(1.0f, 1.0f));
    } else {
        rect->SetAnchors(Engine::Vector2(1.0f, 1.0f), Engine::Vector2(2.0f, 2.0f));
    }
}

}  // namespace

Engine::Handle<MainPageController> MainPageController::Instance() {
    return TheRegistry().instance;
}

std::map<MainPageController::MainPage, Engine::Handle<SubPageController>>&
MainPageController::subPageControllers() {
    return TheRegistry().subPages;
}

void MainPageController::OnCreate() {
    Registry& registry = TheRegistry();
    if (registry.instance && registry.instance.Get() != this) {
        // Destroys the whole scene object, with the other components on it, and returns before any
        // sub-page is registered.
        sceneObject().scene().Destroy(sceneObject().GetHandle());
        return;
    }
    registry.instance = GetHandle<MainPageController>();
    for (const PageCollection& entry : subPageReferences) {
        // emplace leaves an existing entry untouched and reports false, so a repeated main page
        // throws instead of replacing the first controller.
        if (!registry.subPages.emplace(entry.mainPage, entry.subController).second) {
            throw std::invalid_argument("MainPageController: main page " +
                                        std::to_string(static_cast<int>(entry.mainPage)) +
                                        " has a sub-page controller already");
        }
    }
}

void MainPageController::FocusWithoutTransition(std::int32_t pageIndex, bool notify) {
    if (pageIndex == currentIndex) {
        return;
    }
    for (std::size_t k = 0; k < pages.size(); ++k) {
        Engine::Animator* page = pages[k].Get();
        if (!page) {
            continue;
        }
        // An index without a page, such as -1, matches no k, so every page present is moved out.
        const bool shown = static_cast<std::int32_t>(k) == pageIndex;
        PlacePage(page->sceneObject(), shown);
        if (shown) {
            page->transform().SetAsLastSibling();
        }
    }
    Announce(pageIndex, notify);
}

void MainPageController::FocusPage(std::int32_t pageIndex, bool notify) {
    if (pageIndex == currentIndex) {
        return;
    }
    if (Engine::Animator* old = PageAt(currentIndex)) {
        // Going from 0 to 1 sets OutLeft here and InRight below; from 2 to 0, OutRight and InLeft.
        // Both compare with the old currentIndex, so they come before Announce.
        old->SetTrigger(EnumHelper::ToEnumString(currentIndex >= pageIndex
                                                     ? AnimationTriggers::TRANSITION_OUT_RIGHT
                                                     : AnimationTriggers::TRANSITION_OUT_LEFT));
    }
    if (Engine::Animator* next = PageAt(pageIndex)) {
        next->SetTrigger(EnumHelper::ToEnumString(currentIndex < pageIndex
                                                      ? AnimationTriggers::TRANSITION_IN_RIGHT
                                                      : AnimationTriggers::TRANSITION_IN_LEFT));
        next->transform().SetAsLastSibling();
    }
    Announce(pageIndex, notify);
}

}  // namespace Tavrisk
