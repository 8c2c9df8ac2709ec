/*
 * Turns an image's rectangle, sprite and fill settings into coloured, textured triangles.
 * PopulateMesh rejects empty rectangles, works out the sprite's texture coordinates once and hands
 * both to the builder for the image's type; cases without a builder end in one stretched quad.
 * Radial fills go further, through AddSector, which cuts the rectangle along two rays found by
 * Exit. The helpers keep no state and only append to the mesh they are given.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/graphics/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// Canvas units per sprite pixel.
float UnitsPerPixel(const Sprite& sprite) {
    // A sprite at 50 pixels per unit gets 2 canvas units per pixel, one at 100 gets 1. A zero or
    // negative density falls back to 1 instead of dividing by it.
    return sprite.pixelsPerUnit() > 0.0f ? 100.0f / sprite.pixelsPerUnit() : 1.0f;
}

Rect SpriteUv(const Sprite* sprite) {
    if (!sprite)
        return Rect(0.0f, 0.0f, 1.0f, 1.0f);
    // The sprite may be one part of a larger texture: a 64 by 64 rect at (32, 0) in a 128 by 128
    // texture gives (0.25, 0, 0.5, 0.5).
    const float w = static_cast<float>(sprite->texture()->width());
    const float h = static_cast<float>(sprite->texture()->height());
    const Rect& r = sprite->rect();
    return Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

// The texture coordinate of a point of `r`, mapped linearly onto `uv`.
Vector2 UvAt(const Rect& r, const Rect& uv, const Vector2& p) {
    const Vector2 n = Rect::PointToNormalized(r, p);
    return Vector2(uv.x + n.x * uv.width, uv.y + n.y * uv.height);
}

void AddSliced(UIMesh& mesh, const Rect& r, const Rect& uv, const Sprite& sprite, const Color& color) {
    // The border is read as x left, y bottom, z right, w top, in sprite pixels.
    const Vector4 b = sprite.border();
    const float scale = UnitsPerPixel(sprite);
    float left = b.x * scale, bottom = b.y * scale, right = b.z * scale, top = b.w * scale;
    // Borders wider than the rectangle shrink in proportion, so the edges still meet.
    if (left + right > r.width && left + right > 0.0f) {
        // Borders of 20 and 40 on a width of 30 give k = 0.5, so they become 10 and 20 and the
        // middle column vanishes.
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0.0f) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float tw = static_cast<float>(sprite.texture()->width());
    const float th = static_cast<float>(sprite.texture()->height());
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    // Texture cuts use the unscaled border pixels, so a border shrunk on screen still shows its
    // whole strip of the sprite.
    const float us[4] = {uv.xMin(), uv.xMin() + b.x / tw, uv.xMax() - b.z / tw, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + b.y / th, uv.yMax() - b.w / th, uv.yMax()};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const Rect cell = Rect::MinMaxRect(xs[i], ys[j], xs[i + 1], ys[j + 1]);
            // Missing borders and a squeezed-out middle leave cells without area, which add no
            // quad.
            if (cell.width <= 0.0f || cell.height <= 0.0f)
                continue;
            mesh.AddQuad(cell, Rect::MinMaxRect(us[i], vs[j], us[i + 1], vs[j + 1]), color);
        }
    }
}

void AddTiled(UIMesh& mesh, const Rect& r, const Rect& uv, const Sprite& sprite, const Color& color) {
    const float scale = UnitsPerPixel(sprite);
    const float tileW = sprite.rect().width * scale, tileH = sprite.rect().height * scale;
    // The loops below step by the tile size, so a zero size would never advance.
    if (!(tileW > 0.0f && tileH > 0.0f))
        return;
    // A bound on the quads, so that a tiny sprite on a huge rectangle cannot flood the pass.
    constexpr int kMaxTiles = 16384;
    if ((r.width / tileW) * (r.height / tileH) > kMaxTiles) {
        // Past the bound the sprite is stretched once over the whole rectangle instead of
        // repeated.
        mesh.AddQuad(r, uv, color);
        return;
    }
    for (float y = r.yMin(); y < r.yMax(); y += tileH) {
        const float y1 = std::min(y + tileH, r.yMax());
        for (float x = r.xMin(); x < r.xMax(); x += tileW) {
            const float x1 = std::min(x + tileW, r.xMax());
            // Tiling starts at the lower-left corner, and a cut tile shows the matching share of
            // the sprite. With tiles 100 wide on a width of 250, the third column is 50 wide and
            // samples half the sprite's width.
            const Rect part(uv.x, uv.y, uv.width * (x1 - x) / tileW, uv.height * (y1 - y) / tileH);
            mesh.AddQuad(Rect::MinMaxRect(x, y, x1, y1), part, color);
        }
    }
}

// Where the ray from `c` (inside or on the edge of `r`) along angle `a` leaves the rectangle.
Vector2 Exit(const Rect& r, const Vector2& c, float a) {
    const float dx = std::cos(a), dy = std::sin(a);
    // The nearest side in the ray's direction decides the distance. From the centre of a 100 by 50
    // rectangle, angle 0 gives t = 50, the middle of the right side. Near-zero components are
    // skipped, since dividing by them would give huge or undefined distances.
    float t = std::numeric_limits<float>::infinity();
    if (dx > 1e-6f)
        t = std::min(t, (r.xMax() - c.x) / dx);
    if (dx < -1e-6f)
        t = std::min(t, (r.xMin() - c.x) / dx);
    if (dy > 1e-6f)
        t = std::min(t, (r.yMax() - c.y) / dy);
    if (dy < -1e-6f)
        t = std::min(t, (r.yMin() - c.y) / dy);
    if (!std::isfinite(t))
        t = 0.0f;
    return Vector2(c.x + dx * t, c.y + dy * t);
}

// The part of `r` swept from angle `start` by `sweep` (radians, negative clockwise) about `c`, as a fan.
void AddSector(UIMesh& mesh, const Rect& r, const Rect& uv, const Vector2& c, float start, float sweep,
               const Color& color) {
    if (std::fabs(sweep) < 1e-6f)
        return;
    const float direction = sweep < 0.0f ? -1.0f : 1.0f;
    const float length = std::fabs(sweep);
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    // Corners strictly inside the sweep, each with its angular distance from the start; the
    // sector's outline has to bend at these.
    std::vector<std::pair<float, Vector2>> points;
    const Vector2 corners[4] = {Vector2(r.xMin(), r.yMin()), Vector2(r.xMin(), r.yMax()),
                                Vector2(r.xMax(), r.yMax()), Vector2(r.xMax(), r.yMin())};
    for (const Vector2& corner : corners) {
        const Vector2 d = corner - c;
        // A corner that is itself the pivot has no direction from it, as happens in Radial90.
        if (d.magnitude() < 1e-4f)
            continue;
        // How far along the sweep the corner lies.
        float along = direction * (std::atan2(d.y, d.x) - start);
        // fmod keeps the sign of its input, so a turn is added and the remainder taken again to
        // land in 0 up to one turn. For a clockwise sweep from 90 degrees, a corner at 45 degrees
        // lies 45 along.
        along = std::fmod(std::fmod(along, kTurn) + kTurn, kTurn);
        // Corners at either end of the sweep are left out because Exit already yields those
        // points.
        if (along > 1e-5f && along < length - 1e-5f)
            points.emplace_back(along, corner);
    }
    // The outline must follow the sweep, or the fan's triangles would overlap.
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vector2> outline;
    outline.push_back(Exit(r, c, start));
    for (const auto& p : points)
        outline.push_back(p.second);
    outline.push_back(Exit(r, c, start + sweep));
    const auto vertex = [&](const Vector2& p) {
        return UIVertex{Vector3(p.x, p.y, 0.0f), UvAt(r, uv, p), color};
    };
    // Each triangle joins the pivot to two neighbouring outline points, so the winding follows the
    // sweep's direction.
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        mesh.AddTriangle(vertex(c), vertex(outline[i]), vertex(outline[i + 1]));
}

void AddFilled(UIMesh& mesh, const Rect& r, const Rect& uv, const Image& image, const Color& color) {
    const float amount = image.fillAmount();
    if (amount <= 0.0f)
        return;
    const int origin = image.fillOrigin();
    if (image.fillMethod() == Image::FillMethod::Horizontal ||
        image.fillMethod() == Image::FillMethod::Vertical) {
        const int axis = image.fillMethod() == Image::FillMethod::Horizontal ? 0 : 1;
        // The shown part in normalised coordinates, used for both position and texture, so the
        // sprite is cropped and not squeezed. An amount of 0.25 from origin 1 gives lo = 0.75 on
        // the fill axis, the last quarter.
        Vector2 lo(0.0f, 0.0f), hi(1.0f, 1.0f);
        if (origin == 1)
            lo[axis] = 1.0f - amount;
        else
            hi[axis] = amount;
        const Vector2 p0 = Rect::NormalizedToPoint(r, lo), p1 = Rect::NormalizedToPoint(r, hi);
        mesh.AddQuad(Rect::MinMaxRect(p0.x, p0.y, p1.x, p1.y),
                     Rect::MinMaxRect(uv.x + lo.x * uv.width, uv.y + lo.y * uv.height, uv.x + hi.x * uv.width,
                                      uv.y + hi.y * uv.height),
                     color);
        return;
    }
    constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
    // Wraps any origin into 0 to 3, negatives included: 5 becomes 1 and -1 becomes 3, so the
    // tables below stay in range.
    const int o = ((origin % 4) + 4) % 4;
    Vector2 centre = r.center();
    float start = 0.0f, range = 360.0f;
    switch (image.fillMethod()) {
        case Image::FillMethod::Radial90: {
            // Angles in degrees, counter-clockwise from the right, at which a clockwise sweep
            // begins. From the bottom-left corner it starts upwards at 90 and ends along the
            // bottom edge at 0.
            static constexpr float kStarts[4] = {90.0f, 0.0f, -90.0f, 180.0f};
            const Vector2 corners[4] = {Vector2(r.xMin(), r.yMin()), Vector2(r.xMin(), r.yMax()),
                                        Vector2(r.xMax(), r.yMax()), Vector2(r.xMax(), r.yMin())};
            centre = corners[o];
            start = kStarts[o];
            range = 90.0f;
            break;
        }
        case Image::FillMethod::Radial180: {
            // Each start lies along the pivot's own edge: from the bottom middle, a clockwise half
            // turn runs from 180 (left) over the top to 0 (right).
            static constexpr float kStarts[4] = {180.0f, 90.0f, 0.0f, -90.0f};
            const Vector2 middles[4] = {Vector2(r.center().x, r.yMin()), Vector2(r.xMin(), r.center().y),
                                        Vector2(r.center().x, r.yMax()), Vector2(r.xMax(), r.center().y)};
            centre = middles[o];
            start = kStarts[o];
            range = 180.0f;
            break;
        }
        default: {
            // Radial360 keeps the rectangle's centre and the full range set above, so only the
            // start angle depends on the origin.
            static constexpr float kStarts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
            start = kStarts[o];
            break;
        }
    }
    // Clockwise sweeps run from the start angle downwards; counter-clockwise ones from the range's other end.
    const float sweep = range * amount;
    // For Radial90 at origin 0 with an amount of 0.5, clockwise covers 90 down to 45 degrees, and
    // counter-clockwise covers 0 up to 45.
    if (image.fillClockwise())
        AddSector(mesh, r, uv, centre, start * kDegree, -sweep * kDegree, color);
    else
        AddSector(mesh, r, uv, centre, (start - range) * kDegree, sweep * kDegree, color);
}

}  // namespace

std::shared_ptr<Texture> Image::mainTexture() const {
    return sprite_ ? sprite_->texture() : nullptr;
}

void Image::PopulateMesh(UIMesh& mesh) const {
    const RectTransform* rt = rectTransform();
    if (!rt)
        return;
    const Rect r = rt->rect();
    // The builders divide by the rectangle's size, so empty, negative and NaN sizes stop here.
    if (!(r.width > 0.0f && r.height > 0.0f))
        return;
    const Rect uv = SpriteUv(sprite_.get());
    switch (type_) {
        case Type::Sliced:
            // Without a border there is nothing to keep unstretched, so the plain quad at the end
            // is used.
            if (sprite_ && sprite_->border() != Vector4()) {
                AddSliced(mesh, r, uv, *sprite_, color());
                return;
            }
            break;
        case Type::Tiled:
            if (sprite_) {
                AddTiled(mesh, r, uv, *sprite_, color());
                return;
            }
            break;
        case Type::Filled:
            // Needs no sprite: the texture coordinates then span the full 0 to 1 range and the
            // fill cuts a plain coloured shape.
            AddFilled(mesh, r, uv, *this, color());
            return;
        case Type::Simple:
            break;
    }
    mesh.AddQuad(r, uv, color());
}

}  // namespace Engine
