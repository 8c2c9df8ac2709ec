/*
 * Looks the placeholder shader up by name and registers it only when that finds nothing, so
 * repeated calls are harmless once it is registered.
 */
#include "viewer/volume/VolumePlaceholderShader.h"

#include "engine/graphics/Shader.h"
#include "viewer/shaders/VolumePrograms.h"

namespace Tavrisk {

std::shared_ptr<Engine::Shader> VolumePlaceholderShader::EnsureRegistered() {
    if (std::shared_ptr<Engine::Shader> found = Engine::Shader::Find(Name))
        return found;
    Engine::RenderState state;
    state.cull = Engine::CullMode::Off;
    // Depth stays untouched, so the resting volume object cannot hide geometry drawn behind it.
    state.depthWrite = false;
    state.writesNothing = true;
    return Engine::Shader::Register(Engine::ShaderSource{.name = Name,
                                                         .vertex = Shaders::kMeshVertex,
                                                         .fragment = Shaders::kVolumePlaceholder,
                                                         .tags = {{"RenderType", "Transparent"}},
                                                         .state = state});
}

}  // namespace Tavrisk
