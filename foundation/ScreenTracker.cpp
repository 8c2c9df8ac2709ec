/*
 * Compares the current screen and rectangle sizes with a stored snapshot on each update and
 * signals a difference. The start step fills the snapshot, so the first update does not compare
 * with the zero defaults.
 */
#include "foundation/ScreenTracker.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Tavrisk {
namespace {

bool Differs(float now, float stored) {
    return std::fabs(now - stored) > ScreenTracker::Tolerance;
}

}  // namespace

EmptyEvent& ScreenTracker::OnViewportChanged() {
    static EmptyEvent event;
    // A static initialiser runs once, so later calls do not register the event again.
    static const bool registered = (Engine::RegisterStatic(event), true);
    (void)registered;
    return event;
}

void ScreenTracker::Store() {
    const Engine::Vector2 screen = Engine::Canvas::screenSize();
    screenWidth_ = screen.x;
    screenHeight_ = screen.y;
    const auto* canvas = dynamic_cast<const Engine::RectTransform*>(&transform());
    // Without a RectTransform the default Rect stands in on both sides of the comparison, leaving
    // only screen changes to notice.
    const Engine::Rect rect = canvas ? canvas->rect() : Engine::Rect();
    canvasWidth_ = rect.width;
    canvasHeight_ = rect.height;
}

void ScreenTracker::OnStart() {
    Store();
}

void ScreenTracker::OnUpdate() {
    const Engine::Vector2 screen = Engine::Canvas::screenSize();
    const auto* canvas = dynamic_cast<const Engine::RectTransform*>(&transform());
    const Engine::Rect rect = canvas ? canvas->rect() : Engine::Rect();
    const bool changed = Differs(rect.width, canvasWidth_) || Differs(rect.height, canvasHeight_) ||
                         Differs(screen.x, screenWidth_) || Differs(screen.y, screenHeight_);
    // Differences within the tolerance are not stored, so slow drift adds up against the old
    // snapshot until it is reported.
    if (!changed)
        return;
    Store();
    OnViewportChanged().Invoke();
}

}  // namespace Tavrisk
