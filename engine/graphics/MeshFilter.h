// MeshFilter: the component that holds the mesh its object's MeshRenderer draws. Main thread only.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/graphics/Mesh.h"

namespace Engine {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> mesh) : mesh_(std::move(mesh)) {}

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace Engine
