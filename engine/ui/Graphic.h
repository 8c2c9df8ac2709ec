// Graphic: the base of everything a canvas draws (images, raw images, text labels), and what pointer hit
// tests find: a graphic with `raycastTarget` on, on an active object with a RectTransform under a canvas,
// catches the pointer inside its rectangle.
//
// The canvas pass (CanvasRenderer) asks each graphic for its triangles (`PopulateMesh`, in the rectangle's
// local space), the texture they sample (`mainTexture`, none: plain white) and the material to draw them
// with (`materialForRendering`, none: the engine's UI program). A plain Graphic draws its rectangle in its
// colour. What is drawn is the colour times the renderer's alpha (`canvasAlpha`) times the opacity of the
// control groups above it.
//
// Cross-fades run over their duration on the scene's frame clock, one frame step at a time, and end at
// exactly the target; a duration of 0 or less, or an object that is not active, takes the target at once. A
// new fade replaces a running one from where it stands. Main thread only.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventCamera.h"
#include "engine/ui/UIMesh.h"

namespace Engine {

class Canvas;
class Material;
class RectTransform;
class Texture;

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

    // The renderer's alpha, apart from the colour: cross-fades move it.
    float canvasAlpha() const { return canvasAlpha_; }
    void SetCanvasAlpha(float alpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // Fades the colour to `target` (its alpha too only with `useAlpha`).
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);

    // The object's RectTransform, or nullptr.
    RectTransform* rectTransform() const;
    // The nearest canvas at or above the object, or empty.
    Handle<Canvas> canvas() const;

    // Whether the screen point hits the graphic: inside its rectangle as seen through `camera`.
    virtual bool IsRaycastHit(const Vector2& screenPoint, const EventCamera* camera) const;

    // ---- For the canvas pass ----
    // The texture the mesh samples; nullptr for plain white.
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
    // Whether the texture's one channel is coverage (text atlases): it then tints the colour's alpha only.
    virtual bool mainTextureIsCoverage() const { return false; }
    // Appends the triangles in the rectangle's local space; the default is the rectangle in `color()`.
    virtual void PopulateMesh(UIMesh& mesh) const;

private:
    Routine Fade(Color fromColor, Color toColor, float fromAlpha, float toAlpha, float duration);
    void StartFade(const Color& toColor, float toAlpha, float duration);

    Color color_ = Color(1.0f, 1.0f, 1.0f, 1.0f);
    bool raycastTarget_ = true;
    float canvasAlpha_ = 1.0f;
    std::shared_ptr<Material> material_;
    RoutineHandle fade_;
};

}  // namespace Engine
