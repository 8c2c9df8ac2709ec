#include "engine/graphics/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Engine {
namespace {

struct Entry {
    const Scene* scene;
    Handle<MeshRenderer> renderer;
};

// Handles, so a renderer whose memory went without a disable step (its scene was destroyed) is only a dead
// entry, dropped on the next look.
std::vector<Entry>& Enabled() {
    static std::vector<Entry> enabled;
    return enabled;
}

}  // namespace

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    materials_.clear();
    if (material)
        materials_.push_back(std::move(material));
}

void MeshRenderer::OnEnable() {
    Enabled().push_back({&sceneObject().scene(), GetHandle<MeshRenderer>()});
}

void MeshRenderer::OnDisable() {
    auto& enabled = Enabled();
    enabled.erase(std::remove_if(enabled.begin(), enabled.end(),
                                 [this](const Entry& e) { return e.renderer.Get() == this || !e.renderer; }),
                  enabled.end());
}

std::vector<Handle<MeshRenderer>> MeshRenderer::EnabledIn(const Scene& scene) {
    auto& enabled = Enabled();
    enabled.erase(std::remove_if(enabled.begin(), enabled.end(), [](const Entry& e) { return !e.renderer; }),
                  enabled.end());
    std::vector<Handle<MeshRenderer>> result;
    for (const Entry& e : enabled) {
        if (e.scene == &scene)
            result.push_back(e.renderer);
    }
    return result;
}

}  // namespace Engine
