// Shader: GLSL ES programs registered by name, with their tags, fixed-function state and keywords.
//
// A shader is one or more parts; each part is a program (vertex and fragment source) with its own tags
// ("RenderType" = "Opaque", "VolumeTag" = ...), its own face culling, depth test, depth write and blending,
// and the keywords it knows. An ordinary draw uses the first part. Rendering with a replacement shader for a
// tag draws each object whose own shader's first part carries that tag with the replacement's first part that
// offers the same tag value (so a replacement is a group of parts keyed by tag value).
//
// Each combination of enabled keywords is compiled once, on first use: after the source's `#version` line
// (`#version 300 es` is put in when the source has none) comes one `#define KEYWORD` line per keyword that
// the material enables and the part declares. A program that fails to compile or link is logged once and its
// objects are not drawn.
//
// Vertex inputs, bound by name: `_Vertex` (vec3, location 0), `_UV` (vec2, 1), `_Color` (vec4, 2; white when
// the mesh has none), `_Normal` (vec3, 3).
// Built-in uniforms, set for every draw when the program declares them (they take precedence over material
// properties of the same name):
//   mat4 _ObjectToWorld, _WorldToObject     the object's model matrix and its inverse
//   mat4 _MatrixV, _MatrixP, _MatrixVP      world to camera (GL camera space), projection, their product
//   mat4 _MatrixMV, _MatrixMVP              object to camera, object to clip space
//   mat4 _MatrixInvV, _MatrixInvP, _MatrixInvVP   the inverses
//   vec3 _WorldSpaceCameraPos               the camera's position in the world
//   vec4 _ScreenParams                      (target width, target height, 1 + 1 / width, 1 + 1 / height)
//   vec4 _ProjectionParams                  (1, near clip distance, far clip distance, 1 / far)
// Full-screen copies (Graphics::Blit) draw a quad whose `_Vertex` is already in clip space (-1..1) with `_UV`
// 0..1, and every matrix set to the identity.
//
// The registry is process-wide. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Material;

enum class CullMode { Off, Front, Back };
enum class CompareFunction { Never, Less, Equal, LEqual, Greater, NotEqual, GEqual, Always };
enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha
};

// Blending of a part: colour = source x src + destination x dst (for the alpha channel too).
struct BlendState {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
};

// The fixed-function state of a part. Defaults: cull back faces, depth test LEqual, depth write on, no
// blending.
struct RenderState {
    CullMode cull = CullMode::Back;
    CompareFunction depthTest = CompareFunction::LEqual;
    bool depthWrite = true;
    std::optional<BlendState> blend{};
    // Declared by a part that discards every fragment: cameras leave it out (it would change no pixel, and
    // its program is then never made). A replacement pass draws the object with the replacement's part.
    bool writesNothing = false;
};

// One program of a shader.
struct ShaderPart {
    std::string vertex{};
    std::string fragment{};
    std::map<std::string, std::string> tags{};
    RenderState state{};
    std::vector<std::string> keywords{};
};

// What Register takes: the name and the first part, then any further parts.
struct ShaderSource {
    std::string name{};
    std::string vertex{};
    std::string fragment{};
    std::map<std::string, std::string> tags{};
    RenderState state{};
    std::vector<std::string> keywords{};
    std::vector<ShaderPart> extraParts{};
};

// What a draw hands to the built-in uniforms.
struct DrawParameters {
    Matrix4x4 objectToWorld = Matrix4x4::identity;
    Matrix4x4 view = Matrix4x4::identity;
    Matrix4x4 projection = Matrix4x4::identity;
    Vector3 cameraPosition;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    int targetWidth = 1;
    int targetHeight = 1;
};

class Shader {
public:
    // Only Register makes shaders.
    class Key {
        friend class Shader;
        Key() = default;
    };
    Shader(Key, std::string name, std::vector<ShaderPart> parts);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Adds a shader under its name, replacing one registered before under that name (materials that hold
    // the earlier one keep it). No GL work happens here.
    static std::shared_ptr<Shader> Register(ShaderSource source);
    // The shader registered under `name`, or nullptr.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // The text a keyword variant compiles: `source` with one "#define" per keyword right after its #version
    // line (which stays first; "#version 300 es" when the source has none).
    static std::string VariantSource(const std::string& source, const std::vector<std::string>& keywords);

    const std::string& name() const { return name_; }
    int partCount() const { return static_cast<int>(parts_.size()); }
    const ShaderPart& part(int index) const { return parts_.at(static_cast<std::size_t>(index)); }
    // The value of `key` among the first part's tags; empty when it has none.
    std::string GetTag(const std::string& key) const;
    // The first part whose tag `key` has `value`; -1 when none has.
    int FindPart(const std::string& key, const std::string& value) const;

    // ---- For the engine's draws (needs the graphics context) ----
    // Uses the program of `part` for the material's keywords (compiling it on first use), applies the part's
    // fixed-function state (with the global invert-culling switch) and sets the uniforms. False when the
    // program is not usable.
    bool Use(int part, const Material& material, const DrawParameters& parameters);

private:
    struct Variant;

    std::string name_;
    std::vector<ShaderPart> parts_;
    // Per part, by the keywords' joined names.
    std::vector<std::map<std::string, std::unique_ptr<Variant>>> variants_;
};

}  // namespace Engine
