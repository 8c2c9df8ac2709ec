// Helpers of the rendering tests: the graphics context check, an unlit colour shader and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/Color.h"

namespace Engine::Testing {

// Fails the test (rather than skipping it) when there is no context: CI has llvmpipe.
#define TAVRISK_REQUIRE_GL() \
    ASSERT_TRUE(::Engine::GraphicsContext::Available()) << ::Engine::GraphicsContext::FailureReason()

inline const char* const kUnlitVertex = R"(#version 300 es
in vec3 _Vertex;
uniform mat4 _MatrixMVP;
void main() { gl_Position = _MatrixMVP * vec4(_Vertex, 1.0); }
)";

inline const char* const kUnlitFragment = R"(#version 300 es
precision highp float;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
)";

// An unlit shader drawing "_Color", registered under `name` with `tags` and `state`.
inline std::shared_ptr<Shader> UnlitShader(const std::string& name,
                                           std::map<std::string, std::string> tags = {},
                                           RenderState state = {}) {
    return Shader::Register(ShaderSource{.name = name,
                                         .vertex = kUnlitVertex,
                                         .fragment = kUnlitFragment,
                                         .tags = std::move(tags),
                                         .state = state});
}

inline std::shared_ptr<Material> UnlitMaterial(const std::shared_ptr<Shader>& shader, const Color& color) {
    auto material = std::make_shared<Material>(shader);
    material->SetColor(color);
    return material;
}

// True when every channel is within `tolerance`.
inline bool Near(const Color& got, const Color& want, float tolerance = 0.02f) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

inline std::string Describe(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

#define EXPECT_COLOR_NEAR(got, want)                \
    EXPECT_TRUE(::Engine::Testing::Near(got, want)) \
        << ::Engine::Testing::Describe(got) << " vs " << ::Engine::Testing::Describe(want)

}  // namespace Engine::Testing
