// Sprite: a rectangle of a 2D texture, in pixels, with a pivot (normalised within the rectangle, (0.5, 0.5)
// is its centre), a scale of pixels per unit and a border (the pixels of each edge that a sliced image keeps
// unstretched: left, bottom, right, top; none unless set).
//
// A plain holder shared between the controls that show it; it keeps its texture alive. Main thread only (the
// texture is).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace Engine {

class Sprite {
public:
    // Only Create makes sprites.
    class Key {
        friend class Sprite;
        Key() = default;
    };
    Sprite(Key, std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
           float pixelsPerUnit)
        : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

    // A sprite of `rect` of `texture`; none (with a log line) when the texture is missing or the rectangle is
    // empty or not inside the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vector2& pivot, float pixelsPerUnit = 100.0f) {
        if (!texture) {
            Log::Write("Sprite::Create: no texture");
            return nullptr;
        }
        if (!(rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
              rect.xMax() <= static_cast<float>(texture->width()) &&
              rect.yMax() <= static_cast<float>(texture->height()))) {
            Log::Write("Sprite::Create: the rectangle (" + std::to_string(rect.x) + ", " +
                       std::to_string(rect.y) + ", " + std::to_string(rect.width) + ", " +
                       std::to_string(rect.height) + ") is not inside the texture of " +
                       std::to_string(texture->width()) + " x " + std::to_string(texture->height()));
            return nullptr;
        }
        return std::make_shared<Sprite>(Key(), std::move(texture), rect, pivot, pixelsPerUnit);
    }

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Vector2& pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // x left, y bottom, z right, w top, in pixels of the sprite's rectangle.
    const Vector4& border() const { return border_; }
    void SetBorder(const Vector4& border) { border_ = border; }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    Vector4 border_;
};

}  // namespace Engine
