#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/core/SceneObject.h"

namespace Engine {

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    (void)duration;
    (void)ignoreTimeScale;
    canvasAlpha_ = Mathf::Clamp01(alpha);
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    (void)duration;
    (void)ignoreTimeScale;
    Color c = target;
    if (!useAlpha)
        c.a = color_.a;
    color_ = c;
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Handle<Canvas> Graphic::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent().Get()) {
        if (Handle<Canvas> c = t->sceneObject().GetComponent<Canvas>())
            return c;
    }
    return {};
}

bool Graphic::IsRaycastHit(const Vector2& screenPoint, const EventCamera* camera) const {
    const RectTransform* rt = rectTransform();
    return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, camera);
}

}  // namespace Engine
