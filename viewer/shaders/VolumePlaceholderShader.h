// VolumePlaceholderShader: the resting look of a volume object outside the renderers' own passes, the
// program "Hidden/Tessaril/VolumePlaceholder". It draws nothing (every fragment is discarded): the renderers
// draw the volume in their passes and swap this material back afterwards. Its one tag, "RenderType" =
// "Transparent", matches neither the opaque-depth pass ("Opaque") nor the culling passes ("VolumeTag"), so
// replacement renders skip the volume object.
//
// `EnsureRegistered()` registers the program only when no shader of that name exists, so a fuller
// registration made by the renderers is never replaced. Header-only, since viewer/shaders holds program
// text. Main thread only.
#pragma once

#include <memory>

#include "engine/graphics/Shader.h"

namespace Tavrisk {

class VolumePlaceholderShader {
public:
    VolumePlaceholderShader() = delete;

    static constexpr const char* Name = "Hidden/Tessaril/VolumePlaceholder";

    static constexpr const char* Vertex = R"(#version 300 es
in vec3 _Vertex;
uniform mat4 _MatrixMVP;
void main() { gl_Position = _MatrixMVP * vec4(_Vertex, 1.0); }
)";

    static constexpr const char* Fragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { discard; }
)";

    // The registered shader of that name, registering this program first when there is none.
    static std::shared_ptr<Engine::Shader> EnsureRegistered() {
        if (std::shared_ptr<Engine::Shader> found = Engine::Shader::Find(Name))
            return found;
        Engine::RenderState state;
        state.cull = Engine::CullMode::Off;
        state.depthWrite = false;
        return Engine::Shader::Register(Engine::ShaderSource{.name = Name,
                                                             .vertex = Vertex,
                                                             .fragment = Fragment,
                                                             .tags = {{"RenderType", "Transparent"}},
                                                             .state = state});
    }
};

}  // namespace Tavrisk
