#include "viewer/render/VolumeShaders.h"

#include <string>

#include "engine/graphics/Shader.h"
#include "viewer/shaders/VolumePrograms.h"
#include "viewer/volume/VolumePlaceholderShader.h"

namespace Tavrisk {
namespace {

using Engine::CompareFunction;
using Engine::CullMode;
using Engine::RenderState;
using Engine::Shader;
using Engine::ShaderPart;
using Engine::ShaderSource;

// The volume passes draw both faces of the proxy mesh (the programs keep one fragment per pixel) over a
// target without depth.
RenderState VolumePassState() {
    RenderState state;
    state.cull = CullMode::Off;
    state.depthTest = CompareFunction::Always;
    state.depthWrite = false;
    return state;
}

// The ray-cast pass draws only the faces where the rays leave the box, so that each pixel runs the program
// once; its renderer turns the culling round where the view mirrors the box.
RenderState RayCastPassState() {
    RenderState state = VolumePassState();
    state.cull = CullMode::Front;
    return state;
}

std::string WithDefine(const char* source, const char* define) {
    std::string text(source);
    const std::size_t line = text.find('\n') + 1;  // after the #version line
    return text.insert(line, std::string("#define ") + define + "\n");
}

std::string VolumeFragment(const char* main) {
    return std::string("#version 300 es\n") + Shaders::kVolumeSampling + main;
}

}  // namespace

void VolumeShaders::Register() {
    const std::map<std::string, std::string> transparent{{"RenderType", "Transparent"}};

    Shader::Register(ShaderSource{
        .name = RayCast,
        .vertex = WithDefine(Shaders::kVolumeVertex, "TESSARIL_RAY_EXITS"),
        .fragment = VolumeFragment(Shaders::kRayCast),
        .tags = transparent,
        .state = RayCastPassState(),
        .keywords = {RGBA_DATA, TF_DATA, TF_DATA_2D, RGBA_OVERLAY, TF_OVERLAY, OVERLAY_VOIDS_CULLING,
                     DEPTH_TEST, CULLING, INVERT_CULLING, LIGHT, TF_LIGHT, GRADIENT_CUT, SAMPLE_TABLE,
                     PREINTEGRATED, LEAP, HIDE_ZEROS, SAMPLE_COUNT}});

    Shader::Register(
        ShaderSource{.name = RayIntersect,
                     .vertex = Shaders::kVolumeVertex,
                     .fragment = VolumeFragment(Shaders::kRayIntersect),
                     .tags = transparent,
                     .state = VolumePassState(),
                     .keywords = {RGBA_DATA, TF_DATA, TF_DATA_2D, RGBA_OVERLAY, TF_OVERLAY, GRADIENT_CUT}});

    Shader::Register(ShaderSource{.name = BlendVolume,
                                  .vertex = Shaders::kBlitVertex,
                                  .fragment = Shaders::kBlendVolume,
                                  .state = VolumePassState()});

    Shader::Register(ShaderSource{.name = BrickRanges,
                                  .vertex = Shaders::kBlitVertex,
                                  .fragment = Shaders::kBrickRanges,
                                  .state = VolumePassState()});

    // The resting look comes with the parameter block, which activates volumes with it.
    VolumePlaceholderShader::EnsureRegistered();

    // Depth passes: nearest surface wins (the targets have a depth buffer, cleared to far).
    Shader::Register(ShaderSource{.name = OpaqueDepth,
                                  .vertex = Shaders::kMeshVertex,
                                  .fragment = Shaders::kDepth,
                                  .tags = {{"RenderType", "Opaque"}}});

    RenderState front;
    front.cull = CullMode::Back;
    Shader::Register(ShaderSource{.name = CullingDepthFront,
                                  .vertex = Shaders::kMeshVertex,
                                  .fragment = Shaders::kDepth,
                                  .tags = {{"VolumeTag", CullingTagValue}},
                                  .state = front});
    RenderState back;
    back.cull = CullMode::Front;
    Shader::Register(ShaderSource{.name = CullingDepthBack,
                                  .vertex = Shaders::kMeshVertex,
                                  .fragment = Shaders::kDepth,
                                  .tags = {{"VolumeTag", CullingTagValue}},
                                  .state = back});
}

}  // namespace Tavrisk
