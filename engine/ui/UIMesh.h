// UIMesh: the triangles a graphic hands to the canvas pass, in its rectangle's local space (relative to the
// pivot), with texture coordinates and colours. Graphics fill it in PopulateMesh; the pass places it in the
// world and batches it with its neighbours. A plain value type: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

struct UIVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    // The rectangle `r` showing the texture window `uv`, two triangles clockwise as seen from the front.
    void AddQuad(const Rect& r, const Rect& uv, const Color& color) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({Vector3(r.xMin(), r.yMin(), 0.0f), Vector2(uv.xMin(), uv.yMin()), color});
        vertices.push_back({Vector3(r.xMin(), r.yMax(), 0.0f), Vector2(uv.xMin(), uv.yMax()), color});
        vertices.push_back({Vector3(r.xMax(), r.yMax(), 0.0f), Vector2(uv.xMax(), uv.yMax()), color});
        vertices.push_back({Vector3(r.xMax(), r.yMin(), 0.0f), Vector2(uv.xMax(), uv.yMin()), color});
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        indices.insert(indices.end(), {base, base + 1, base + 2});
    }
};

}  // namespace Engine
