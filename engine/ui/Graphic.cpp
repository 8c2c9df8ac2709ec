/*
 * Animates a graphic's colour and alpha, looks up its canvas and rectangle, and supplies the
 * default hit test and mesh. Both cross-fades go through StartFade, which either sets the two
 * targets directly or runs Fade as a routine that rewrites both values frame by frame. One routine
 * handle serves both kinds, so a colour fade and an alpha fade cannot overlap.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine {

void Graphic::SetCanvasAlpha(float alpha) {
    canvasAlpha_ = Mathf::Clamp01(alpha);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // There is no time scale: scaled and unscaled time are one.
    (void)ignoreTimeScale;
    // Passes the current colour as the target, so an alpha fade halts a running colour fade at the
    // shade it had reached.
    StartFade(color_, Mathf::Clamp01(alpha), duration);
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    (void)ignoreTimeScale;
    Color c = target;
    if (!useAlpha)
        c.a = color_.a;
    StartFade(c, canvasAlpha_, duration);
}

void Graphic::StartFade(const Color& toColor, float toAlpha, float duration) {
    if (fade_)
        StopRoutine(fade_);
    // The negated test also sends a NaN duration down the immediate path.
    if (!(duration > 0.0f) || !sceneObject().activeInHierarchy()) {
        color_ = toColor;
        canvasAlpha_ = toAlpha;
        return;
    }
    fade_ = StartRoutine(Fade(color_, toColor, canvasAlpha_, toAlpha, duration));
}

Routine Graphic::Fade(Color fromColor, Color toColor, float fromAlpha, float toAlpha, float duration) {
    double elapsed = 0.0;
    while (elapsed < duration) {
        Application::RequestFrame();
        co_await NextFrame();
        elapsed += Time::deltaTime();
        // With a duration of 0.5 and 0.25 elapsed, t is 0.5; a long frame that overshoots gives 1.
        const float t = elapsed >= duration ? 1.0f : static_cast<float>(elapsed / duration);
        // The last step lands on the target itself, not on a blend that rounds near it.
        color_ = t >= 1.0f ? toColor : Color::LerpUnclamped(fromColor, toColor, t);
        canvasAlpha_ = t >= 1.0f ? toAlpha : Mathf::Lerp(fromAlpha, toAlpha, t);
    }
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Handle<Canvas> Graphic::canvas() const {
    // The walk starts at the graphic's own object, so a canvas there wins over one on a parent.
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

void Graphic::PopulateMesh(UIMesh& mesh) const {
    if (const RectTransform* rt = rectTransform())
        mesh.AddQuad(rt->rect(), Rect(0.0f, 0.0f, 1.0f, 1.0f), color_);
}

}  // namespace Engine
