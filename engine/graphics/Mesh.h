// Mesh: triangles over vertex positions, with optional texture coordinates, colours and normals.
//
// CPU-side lists first; the GL buffers are made and refreshed at the next draw after a change. Front faces
// wind clockwise as seen from outside (as the camera sees them), which is what back-face culling keeps.
// `Cube()` is the unit cube centred on the origin (24 vertices, each face mapped 0..1); `FullScreenQuad()` is
// the quad of full-screen copies, already in clip space (-1..1 in x and y, z 0) with coordinates 0..1.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/GraphicsContext.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Mesh {
public:
    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    void SetVertices(std::vector<Vector3> vertices);
    // Per-vertex lists of another length than the vertices' are not drawn (the shader sees a constant).
    const std::vector<Vector2>& uv() const { return uv_; }
    void SetUVs(std::vector<Vector2> uv);
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(std::vector<Color> colors);
    const std::vector<Vector3>& normals() const { return normals_; }
    void SetNormals(std::vector<Vector3> normals);
    // Three vertex indices per triangle.
    const std::vector<int>& triangles() const { return triangles_; }
    void SetTriangles(std::vector<int> triangles);
    void Clear();

    static std::shared_ptr<Mesh> Cube();
    static std::shared_ptr<Mesh> FullScreenQuad();

    // Draws the triangles with the program in use; false (with a log line, once per change) when an index
    // is out of range or the triangle count is not a multiple of three. Needs the graphics context.
    bool Draw();

private:
    bool Upload();

    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<Vector3> normals_;
    std::vector<int> triangles_;
    GLObject vertexArray_;
    GLObject buffers_[5];  // positions, uv, colours, normals, indices
    bool dirty_ = true;
    bool valid_ = false;
};

}  // namespace Engine
