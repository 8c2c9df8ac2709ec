/*
 * Turns page changes into a timed mask: the creation step reads the clip length, the start step
 * subscribes, and each change to the scan view starts a coroutine that shows the mask, waits and
 * fades it. The wait is computed from _transitionOut, so the creation step has to come before the
 * first page change.
 */
#include "app/ScanViewController.h"

#include <optional>

#include "app/MainPageController.h"
#include "engine/async/Delay.h"
#include "engine/core/Log.h"
#include "foundation/BrenmoorMath.h"
#include "foundation/TransitionHelper.h"

namespace Tavrisk {

void ScanViewController::OnCreate() {
    // Empty means that no clip matched, which is logged, unlike a clip of length zero. If several
    // match, the last one counts.
    std::optional<float> length;
    if (Engine::Animator* animator = scanViewAnimator.Get()) {
        for (const Engine::AnimationClip& clip : animator->runtimeAnimatorController().animationClips) {
            if (clip.name == "TransitionOutRight") {
                length = clip.length;
            }
        }
    }
    if (!length) {
        Engine::Log::Write("ScanViewController: no clip TransitionOutRight; the mask fades at once");
    }
    _transitionOut = BrenmoorMath::Round(length.value_or(0.0f) * 1000.0f);
}

void ScanViewController::OnStart() {
    if (MainPageController* pages = MainPageController::Instance().Get()) {
        pageListener_ = pages->onPageChanged.AddListener([this](std::int32_t page) { OnPageChanged(page); });
    }
}

void ScanViewController::OnDestroy() {
    if (MainPageController* pages = MainPageController::Instance().Get()) {
        pages->onPageChanged.RemoveListener(pageListener_);
    }
}

void ScanViewController::OnPageChanged(std::int32_t page) {
    if (page == static_cast<std::int32_t>(MainPageController::MainPage::SCAN_VIEW)) {
        MaskWhileSlidingIn();
    }
}

Engine::Task<> ScanViewController::MaskWhileSlidingIn() {
    // The component may be destroyed during the wait, so the code after it goes through this
    // handle.
    Engine::Handle<ScanViewController> self = GetHandle<ScanViewController>();
    if (Engine::CanvasGroup* mask = background.Get()) {
        mask->SetAlpha(1.0f);
    }
    // A clip of 0.5 s is stored as 500; times 0.9 that is 450 ms, a delay of 0.45 s.
    const auto waitMs =
        static_cast<std::int32_t>(transitionTimeModifier * static_cast<float>(_transitionOut));
    co_await Engine::Delay(static_cast<double>(waitMs) / 1000.0);
    if (!self || !self->background || !self->sceneObject().activeInHierarchy()) {
        co_return;
    }
    self->StartRoutine(Tools::TransitionHelper::TransitionCanvasGroupAlpha(self->background, 1.0f, 0.0f));
}

}  // namespace Tavrisk
