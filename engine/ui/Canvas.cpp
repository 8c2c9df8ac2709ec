/*
 * Holds one process-wide screen size and a list of enabled canvases, and fits root canvases to
 * that size. OnEnable and OnDisable keep the list, All prunes it and returns a sorted copy, and
 * SetScreenSize walks that copy to call Refresh. The mode and scale setters end in Refresh too,
 * which does nothing for a canvas that has a parent or lacks a RectTransform. A canvas that is
 * disabled during a size change is missed by the walk and catches up through the Refresh in its
 * next OnEnable.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cassert>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

struct CanvasState {
    Vector2 screen{1920.0f, 1080.0f};
    std::vector<Handle<Canvas>> enabled;  // in order of enabling
};

CanvasState& State() {
    // The outer static's initialiser runs once, so the reset is registered once. The reset assigns
    // over the same object, so the pointer stays valid.
    static CanvasState* state = [] {
        static CanvasState s;
        StaticState::Register([] { s = CanvasState{}; });
        return &s;
    }();
    return *state;
}

}  // namespace

Vector2 Canvas::screenSize() {
    return State().screen;
}

void Canvas::SetScreenSize(const Vector2& size) {
    assert(Dispatcher::IsMainThread());
    State().screen = Vector2(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
    for (const auto& canvas : All())
        canvas->Refresh();
}

std::vector<Handle<Canvas>> Canvas::All() {
    assert(Dispatcher::IsMainThread());
    auto& list = State().enabled;
    std::erase_if(list, [](const Handle<Canvas>& c) { return !c; });
    std::vector<Handle<Canvas>> sorted = list;
    auto rootIndex = [](const Canvas& c) {
        const Transform* t = &c.transform();
        while (Transform* p = t->parent().Get())
            t = p;
        return t->GetSiblingIndex();
    };
    // Dead handles were erased above, so the comparison may dereference freely. Mode outranks
    // order: an overlay canvas with order 0 comes before a camera canvas with order 10. Full ties
    // keep the order of enabling, because the sort is stable.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Handle<Canvas>& a, const Handle<Canvas>& b) {
        const bool aOverlay = a->renderMode() == RenderMode::ScreenSpaceOverlay;
        const bool bOverlay = b->renderMode() == RenderMode::ScreenSpaceOverlay;
        if (aOverlay != bOverlay)
            return aOverlay;
        if (a->sortingOrder() != b->sortingOrder())
            return a->sortingOrder() > b->sortingOrder();
        return rootIndex(*a) > rootIndex(*b);
    });
    return sorted;
}

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    Refresh();
}

void Canvas::SetScaleFactor(float scale) {
    // The negated test also refuses NaN, which `scale <= 0` would let through to the division in
    // Refresh.
    if (!(scale > 0.0f)) {
        Log::Write("Canvas scale factor must be positive; kept " + std::to_string(scaleFactor_));
        return;
    }
    scaleFactor_ = scale;
    Refresh();
}

EventCamera* Canvas::eventCamera() const {
    if (renderMode_ == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    return dynamic_cast<EventCamera*>(worldCamera_.Get());
}

bool Canvas::isRootCanvas() const {
    return !transform().parent();
}

Handle<Canvas> Canvas::rootCanvas() {
    Handle<Canvas> root = GetHandle<Canvas>();
    // The walk goes on to the top instead of stopping at the first canvas, so the highest one
    // wins.
    for (Transform* t = transform().parent().Get(); t; t = t->parent().Get()) {
        if (Handle<Canvas> c = t->sceneObject().GetComponent<Canvas>())
            root = c;
    }
    return root;
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

void Canvas::Refresh() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas())
        return;
    const Vector2 screen = screenSize();
    rt->SetAnchors(Vector2::zero, Vector2::zero);
    rt->SetPivot(Vector2(0.5f, 0.5f));
    // A 1920 x 1080 screen at scale 2 gives a 960 x 540 rectangle, which the overlay branch scales
    // back to 1920 x 1080 in world space.
    rt->SetSizeDelta(screen / scaleFactor_);
    if (renderMode_ == RenderMode::ScreenSpaceOverlay) {
        rt->SetLocalRotation(Quaternion::identity);
        rt->SetLocalScale(Vector3(scaleFactor_, scaleFactor_, scaleFactor_));
        rt->SetLocalPosition(Vector3(screen.x * 0.5f, screen.y * 0.5f, 0.0f));
    }
}

void Canvas::OnEnable() {
    if (!rectTransform())
        Log::Write("Canvas on \"" + name() + "\" needs a RectTransform");
    auto& list = State().enabled;
    Handle<Canvas> self = GetHandle<Canvas>();
    if (std::find(list.begin(), list.end(), self) == list.end())
        list.push_back(self);
    Refresh();
}

void Canvas::OnDisable() {
    auto& list = State().enabled;
    Handle<Canvas> self = GetHandle<Canvas>();
    std::erase_if(list, [&](const Handle<Canvas>& c) { return c == self || !c; });
}

}  // namespace Engine
