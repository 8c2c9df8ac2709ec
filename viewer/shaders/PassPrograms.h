// GLSL of the small programs around the volume passes: the full-screen blend of a volume image
// ("Hidden/Tessaril/BlendVolume") and the depth pre-passes
// ("Hidden/Tessaril/OpaqueDepth", "Hidden/Tessaril/CullingDepthFront", "Hidden/Tessaril/CullingDepthBack"),
// which write the window depth (0 near, 1 far) of what they draw into red. Plain text, any thread.
#pragma once

namespace Tavrisk::Shaders {

inline constexpr const char* kBlitVertex = R"(#version 300 es
in vec3 _Vertex;
in vec2 _UV;
out vec2 uv;
void main() {
    uv = _UV;
    gl_Position = vec4(_Vertex.xy, 0.0, 1.0);
}
)";

// "_VolumeTex" (premultiplied) over the main input.
inline constexpr const char* kBlendVolumeFragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _VolumeTex;
in vec2 uv;
out vec4 fragColor;
void main() {
    vec4 volume = texture(_VolumeTex, uv);
    vec4 picture = texture(_MainTex, uv);
    fragColor = vec4(volume.rgb + picture.rgb * (1.0 - volume.a), volume.a + picture.a * (1.0 - volume.a));
}
)";

inline constexpr const char* kMeshVertex = R"(#version 300 es
in vec3 _Vertex;
uniform mat4 _MatrixMVP;
void main() { gl_Position = _MatrixMVP * vec4(_Vertex, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 300 es
precision highp float;
out vec4 fragColor;
void main() { fragColor = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0); }
)";

}  // namespace Tavrisk::Shaders
