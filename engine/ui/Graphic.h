// Graphic: the base of everything a canvas draws (images, raw images, text labels), and what pointer hit
// tests find: a graphic with `raycastTarget` on, on an active object with a RectTransform under a canvas,
// catches the pointer inside its rectangle.
//
// Headless: a graphic holds what a renderer would read (colour, material, the renderer's own alpha that
// cross-fades set) and draws nothing. Main thread only.
#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/EventCamera.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"

namespace Engine {

class Canvas;
class Material;
class RectTransform;

class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    virtual void SetColor(const Color& c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // The material the renderer draws with; a subclass may hand out a changed copy.
    virtual std::shared_ptr<Material> materialForRendering() const { return material_; }

    // The renderer's alpha, apart from the colour: cross-fades move it (at once, headless).
    float canvasAlpha() const { return canvasAlpha_; }
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);

    // The object's RectTransform, or nullptr.
    RectTransform* rectTransform() const;
    // The nearest canvas at or above the object, or empty.
    Handle<Canvas> canvas() const;

    // Whether the screen point hits the graphic: inside its rectangle as seen through `camera`.
    virtual bool IsRaycastHit(const Vector2& screenPoint, const EventCamera* camera) const;

private:
    Color color_ = Color(1.0f, 1.0f, 1.0f, 1.0f);
    bool raycastTarget_ = true;
    float canvasAlpha_ = 1.0f;
    std::shared_ptr<Material> material_;
};

}  // namespace Engine
