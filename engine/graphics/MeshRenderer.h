// MeshRenderer: draws its object's MeshFilter mesh with its materials (the mesh once per material, in order)
// for every camera whose culling mask holds the object's layer, while it is enabled on an active object.
//
// The materials are shared: `material()` is the first one itself, not a copy. Renderers take part in camera
// rendering from their enable step on. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/graphics/Material.h"

namespace Engine {

class Scene;

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> material) { SetMaterial(std::move(material)); }

    // The first material (nullptr when there is none).
    std::shared_ptr<Material> material() const { return materials_.empty() ? nullptr : materials_.front(); }
    // Makes `material` the only one (nullptr: none).
    void SetMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }

    // The enabled renderers of `scene`, in the order they were enabled; for the cameras.
    static std::vector<Handle<MeshRenderer>> EnabledIn(const Scene& scene);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

}  // namespace Engine
