/*
 * Keeps a mesh's lists on the CPU and mirrors them into GL buffers when it is drawn. The setters
 * and Clear only change lists and raise dirty_; Draw then calls Upload, which checks the indices,
 * fills the buffers and sets valid_ as its last step. Attribute locations 0 to 3 double as indices
 * into buffers_, so the shader inputs and the buffer order must stay in step.
 */
#include "engine/graphics/Mesh.h"

#include <GLES3/gl32.h>

#include <cstdint>

#include "engine/core/Log.h"

namespace Engine {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    dirty_ = true;
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    dirty_ = true;
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    dirty_ = true;
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    dirty_ = true;
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    triangles_ = std::move(triangles);
    dirty_ = true;
}

// After this the next Draw uploads empty lists, which pass the checks, and then returns false
// because there are no triangles.
void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    colors_.clear();
    normals_.clear();
    triangles_.clear();
    dirty_ = true;
}

std::shared_ptr<Mesh> Mesh::Cube() {
    struct Face {
        Vector3 normal;
        Vector3 up;
    };
    // Each up vector must be perpendicular to its normal; the top and bottom faces therefore use
    // +z, since y is their normal's axis.
    static const Face kFaces[] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}},
    };
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    for (const Face& f : kFaces) {
        // Right as seen by a viewer looking at the face from outside (left-handed: right = up x forward).
        const Vector3 right = Vector3::Cross(f.up, -f.normal);
        const Vector3 centre = f.normal * 0.5f;
        // Faces share no vertices, because each corner needs its own face's normal and uv. The
        // second face starts at base 4 and so gets the indices 4, 5, 6 and 4, 6, 7.
        const int base = static_cast<int>(vertices.size());
        // Corners run bottom left, top left, top right, bottom right, matching the uv order below.
        // For normal (0, 0, -1), right is (1, 0, 0), so they are (-0.5, -0.5), (-0.5, 0.5), (0.5,
        // 0.5) and (0.5, -0.5) at z -0.5.
        vertices.push_back(centre + (-right - f.up) * 0.5f);
        vertices.push_back(centre + (-right + f.up) * 0.5f);
        vertices.push_back(centre + (right + f.up) * 0.5f);
        vertices.push_back(centre + (right - f.up) * 0.5f);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        normals.insert(normals.end(), 4, f.normal);
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(std::move(uv));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

std::shared_ptr<Mesh> Mesh::FullScreenQuad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

bool Mesh::Upload() {
    // Lowered before the checks, so a refused mesh is not marked as changed again and its log line
    // is not repeated for that reason.
    dirty_ = false;
    valid_ = false;
    if (triangles_.size() % 3 != 0) {
        Log::Write("Mesh: " + std::to_string(triangles_.size()) + " indices are not whole triangles");
        return false;
    }
    for (int index : triangles_) {
        // With no vertices every index fails, so an accepted mesh that has triangles also has
        // positions.
        if (index < 0 || static_cast<std::size_t>(index) >= vertices_.size()) {
            Log::Write("Mesh: index " + std::to_string(index) + " outside the " +
                       std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    }
    if (!vertexArray_) {
        vertexArray_ = GLObject::Make(GLKind::VertexArray);
        for (GLObject& buffer : buffers_)
            buffer = GLObject::Make(GLKind::Buffer);
    }
    // The array must be bound first: it records the attribute pointers, their enabled flags and
    // the index buffer binding made below.
    glBindVertexArray(vertexArray_.get());
    const std::size_t n = vertices_.size();
    const auto attribute = [&](GLuint location, const void* data, std::size_t count, GLint components,
                               const GLfloat* constant) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[location].get());
        // A list of another length is not sent, as a shorter one would let the draw read past its
        // buffer.
        if (count == n && n > 0) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * components * sizeof(float)), data,
                         GL_STATIC_DRAW);
            glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(location);
        } else {
            // An earlier upload may have enabled this location, so it has to be switched off
            // explicitly.
            glDisableVertexAttribArray(location);
            glVertexAttrib4fv(location, constant);
        }
    };
    static const GLfloat kZero[4] = {0, 0, 0, 1};
    static const GLfloat kWhite[4] = {1, 1, 1, 1};
    attribute(0, vertices_.data(), vertices_.size(), 3, kZero);
    attribute(1, uv_.data(), uv_.size(), 2, kZero);
    attribute(2, colors_.data(), colors_.size(), 4, kWhite);
    attribute(3, normals_.data(), normals_.size(), 3, kZero);
    // The range check above ruled out negative values, so the conversion to unsigned keeps each
    // index.
    std::vector<std::uint32_t> indices(triangles_.begin(), triangles_.end());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[4].get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    valid_ = true;
    return true;
}

bool Mesh::Draw() {
    if (!GraphicsContext::Available())
        return false;
    // A mesh uploaded into a context that is gone goes up again.
    if (dirty_ || vertexArray_.stale())
        Upload();
    // A refused upload leaves valid_ false, so buffers that no longer match the lists are not
    // drawn.
    if (!valid_ || triangles_.empty())
        return false;
    glBindVertexArray(vertexArray_.get());
    // Constant attributes are context state, not array state: set them for every draw.
    static const GLfloat kZero[4] = {0, 0, 0, 1};
    static const GLfloat kWhite[4] = {1, 1, 1, 1};
    // These tests mirror the length test in Upload. Positions need none, since their count is the
    // reference.
    if (uv_.size() != vertices_.size())
        glVertexAttrib4fv(1, kZero);
    if (colors_.size() != vertices_.size())
        glVertexAttrib4fv(2, kWhite);
    if (normals_.size() != vertices_.size())
        glVertexAttrib4fv(3, kZero);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles_.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    return true;
}

}  // namespace Engine
