// VolumePlaceholderShader: the resting look of a volume object outside the renderers' own passes, the
// program "Hidden/Tessaril/VolumePlaceholder". It draws nothing (every fragment is discarded): the renderers
// draw the volume in their passes and swap this material back afterwards. Its one tag, "RenderType" =
// "Transparent", matches neither the opaque-depth pass ("Opaque") nor the culling passes ("VolumeTag"), so
// replacement renders skip the volume object.
//
// `EnsureRegistered()` registers the program only when no shader of that name exists, so a fuller
// registration made by the renderers is never replaced. Its programs are MeshVertex.glsl and
// VolumePlaceholder.glsl. Main thread only.
#pragma once

#include <memory>

namespace Engine {
class Shader;
}  // namespace Engine

namespace Tavrisk {

class VolumePlaceholderShader {
public:
    VolumePlaceholderShader() = delete;

    static constexpr const char* Name = "Hidden/Tessaril/VolumePlaceholder";

    // The registered shader of that name, registering this program first when there is none.
    static std::shared_ptr<Engine::Shader> EnsureRegistered();
};

}  // namespace Tavrisk
