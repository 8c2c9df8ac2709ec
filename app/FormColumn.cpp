/*
 * Resizes a form's column at each late update, from its parent's width and its layout group's
 * preferred height.
 */
#include "app/FormColumn.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace Tavrisk {

void FormColumn::OnLateUpdate() {
    Fit();
}

void FormColumn::Fit() {
    auto* rect = dynamic_cast<Engine::RectTransform*>(&transform());
    if (!rect) {
        return;
    }
    const float parentWidth = rect->parentRect().width;
    // With the default limits a parent 360 wide gives 312, one 1200 wide gives 420, and one 40
    // wide gives 0 instead of -8.
    const float width = std::max(0.0f, std::min(maxWidth, parentWidth - 2.0f * margin));
    float height = rect->sizeDelta().y;
    // Without a layout group the height stays as it is.
    if (Engine::Handle<Engine::LayoutGroup> group = sceneObject().GetComponent<Engine::LayoutGroup>()) {
        height = group->preferredSize(1);
    }
    if (rect->sizeDelta() != Engine::Vector2(width, height)) {
        rect->SetSizeDelta(Engine::Vector2(width, height));
    }
}

}  // namespace Tavrisk
