#include "viewer/render/RenderViewSettings.h"

#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "viewer/render/ViewComponents.h"
#include "viewer/render/VolumeIntersectionRenderer.h"

namespace Tavrisk {
namespace {

struct Shared {
    int activeIndex = 0;
    RenderViewSettings::ScanViews activeView = RenderViewSettings::ScanViews::VOLUME;
    ScanViewsEvent changed;
};

Shared& TheShared() {
    static Shared& shared = []() -> Shared& {
        static Shared s;
        Engine::StaticState::Register([] {
            s.activeIndex = 0;
            s.activeView = RenderViewSettings::ScanViews::VOLUME;
            s.changed.RemoveAllListeners();
        });
        return s;
    }();
    return shared;
}

}  // namespace

RenderViewSettings::ScanViews RenderViewSettings::ActiveView() {
    return TheShared().activeView;
}

int RenderViewSettings::ActiveIndexValue() {
    return TheShared().activeIndex;
}

ScanViewsEvent& RenderViewSettings::OnScanViewChanged() {
    return TheShared().changed;
}

void RenderViewSettings::RenderViews::SetValue(float newValue) const {
    if (!renderer)
        return;
    const float n = renderer->planeOffset() + newValue;
    if (n < rendererPlaneLimits.x || n > rendererPlaneLimits.y)
        return;
    renderer->SetPlaneOffset(n);
}

void RenderViewSettings::RenderViews::ChangeView(int viewIndex) const {
    if (renderer)
        renderer->sceneObject().SetActive(viewIndex == static_cast<int>(view));
}

void RenderViewSettings::SetActiveIndex(int k) {
    Shared& shared = TheShared();
    shared.activeIndex = k;
    for (const RenderViews& entry : renderViews)
        entry.ChangeView(k);
    shared.activeView = static_cast<ScanViews>(k);
    shared.changed.Invoke(shared.activeView);
}

void RenderViewSettings::SetActiveValue(const Engine::Vector2& newValue) {
    renderViews.at(static_cast<std::size_t>(ActiveIndexValue())).SetValue(newValue.y);
}

}  // namespace Tavrisk
