// Rect: an axis-aligned rectangle given by its corner (x, y) and its size (width, height).
//
// In screen and UI use y grows upward from the bottom edge. Contains treats the rectangle as half-open
// ([xMin, xMax) x [yMin, yMax)), so adjoining rectangles never both contain a point on their shared edge.
// Equality is exact per field. A plain value type: any thread.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace Engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Edge setters move one edge and keep the opposite one where it was.
    void SetXMin(float v) {
        const float right = xMax();
        x = v;
        width = right - v;
    }
    void SetYMin(float v) {
        const float top = yMax();
        y = v;
        height = top - v;
    }
    void SetXMax(float v) { width = v - x; }
    void SetYMax(float v) { height = v - y; }

    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }

    // xMin <= p.x < xMax and yMin <= p.y < yMax.
    bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // True when the interiors intersect (touching edges do not overlap).
    bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }

    // The point at normalised coordinates (0..1, clamped) inside the rectangle.
    static Vector2 NormalizedToPoint(const Rect& r, const Vector2& normalized) {
        return {Mathf::Lerp(r.xMin(), r.xMax(), normalized.x), Mathf::Lerp(r.yMin(), r.yMax(), normalized.y)};
    }
    // The normalised coordinates (clamped to 0..1) of a point relative to the rectangle.
    static Vector2 PointToNormalized(const Rect& r, const Vector2& point) {
        return {Mathf::InverseLerp(r.xMin(), r.xMax(), point.x),
                Mathf::InverseLerp(r.yMin(), r.yMax(), point.y)};
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace Engine
