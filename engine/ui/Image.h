// Image: a graphic that shows a sprite (or, without one, a plain rectangle in its colour).
//
// Types: Simple stretches the sprite over the rectangle; Sliced keeps the sprite's border unstretched and
// stretches the middle (a sprite without a border draws as Simple); Tiled repeats the sprite at its own size
// (its pixels over `pixelsPerUnit` / 100 canvas units), the last row and column cut to fit; Filled shows a
// fraction (`fillAmount`) of it along a fill method:
//   Horizontal, origin 0 left / 1 right; Vertical, origin 0 bottom / 1 top;
//   Radial90 about a corner, origin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right;
//   Radial180 about an edge's middle, origin 0 bottom, 1 left, 2 top, 3 right;
//   Radial360 about the centre, starting towards origin 0 bottom, 1 right, 2 top, 3 left;
// radial fills sweep clockwise unless `fillClockwise` is off. Main thread only.
#pragma once

#include <memory>

#include "engine/math/Mathf.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    // 0 to 1 (clamped): the shown fraction of a filled image.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }

    std::shared_ptr<Texture> mainTexture() const override;
    void PopulateMesh(UIMesh& mesh) const override;

private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1.0f;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

}  // namespace Engine
