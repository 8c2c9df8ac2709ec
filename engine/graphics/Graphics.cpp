/*
 * Holds the engine-wide drawing state and copies textures by drawing a quad over a target. The
 * screen target, quad and copy material are made on first use and kept in one shared state. Blit
 * and BlitToRect set the source on a material and go through DrawQuad, which binds the target,
 * sets the viewport and ends in DrawMesh. Changing the screen size drops the screen target, so the
 * next request builds one of the new size.
 */
#include "engine/graphics/Graphics.h"

#include <GLES3/gl32.h>

#include <stdexcept>

#include "engine/core/StaticState.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/RenderTexture.h"

namespace Engine {
namespace {

constexpr int kDefaultScreenSide = 512;

struct GraphicsState {
    bool invertCulling = false;
    int screenWidth = kDefaultScreenSide;
    int screenHeight = kDefaultScreenSide;
    std::shared_ptr<RenderTexture> screen;
    std::shared_ptr<Mesh> quad;
    std::shared_ptr<Material> copy;
};

GraphicsState& State() {
    static GraphicsState state;
    // Registers the reset once, on first use. The reset calls State() itself, so it must not run
    // until this first call has returned. It leaves the quad and copy material in place, as
    // neither depends on the screen size.
    static const bool registered = [] {
        StaticState::Register([] {
            GraphicsState& s = State();
            s.invertCulling = false;
            s.screenWidth = s.screenHeight = kDefaultScreenSide;
            s.screen.reset();
        });
        return true;
    }();
    (void)registered;
    return state;
}

// The #version directive has to open the shader text, so no line break may follow the opening
// parenthesis. Positions go straight to clip space, without any matrix.
const char* const kCopyVertex = R"(#version 300 es
in vec3 _Vertex;
in vec2 _UV;
out vec2 uv;
void main() {
    uv = _UV;
    gl_Position = vec4(_Vertex.xy, 0.0, 1.0);
}
)";

const char* const kCopyFragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 color;
void main() { color = texture(_MainTex, uv); }
)";

Mesh& Quad() {
    GraphicsState& s = State();
    if (!s.quad)
        s.quad = Mesh::FullScreenQuad();
    return *s.quad;
}

const std::shared_ptr<Material>& CopyMaterial() {
    GraphicsState& s = State();
    if (!s.copy) {
        RenderState state;
        // A copy must cover its rectangle whatever depth the target holds, and must leave that
        // depth unchanged.
        state.cull = CullMode::Off;
        state.depthTest = CompareFunction::Always;
        state.depthWrite = false;
        s.copy = std::make_shared<Material>(Shader::Register(ShaderSource{.name = "Hidden/Engine/BlitCopy",
                                                                          .vertex = kCopyVertex,
                                                                          .fragment = kCopyFragment,
                                                                          .state = state}));
    }
    return s.copy;
}

void DrawQuad(const std::shared_ptr<RenderTexture>& target, const Rect& pixels, const Material& material) {
    if (!target->BindAsTarget())
        return;
    // A scissor left on from earlier drawing would cut the quad. The viewport alone places it: the
    // full-screen quad shrinks to fit `pixels`.
    glDisable(GL_SCISSOR_TEST);
    glViewport(static_cast<GLint>(pixels.x), static_cast<GLint>(pixels.y), static_cast<GLsizei>(pixels.width),
               static_cast<GLsizei>(pixels.height));
    DrawParameters parameters;
    parameters.targetWidth = static_cast<int>(pixels.width);
    parameters.targetHeight = static_cast<int>(pixels.height);
    Graphics::DrawMesh(Quad(), material, 0, parameters);
}

}  // namespace

void Graphics::SetInvertCulling(bool invert) {
    State().invertCulling = invert;
}

bool Graphics::GetInvertCulling() {
    return State().invertCulling;
}

void Graphics::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("Graphics::SetScreenSize: sides must be at least 1");
    GraphicsState& s = State();
    // Keeps the current target, and the picture in it, when nothing changes.
    if (s.screenWidth == width && s.screenHeight == height)
        return;
    s.screenWidth = width;
    s.screenHeight = height;
    // Whoever still holds the old target keeps it alive at its old size.
    s.screen.reset();
}

int Graphics::screenWidth() {
    return State().screenWidth;
}

int Graphics::screenHeight() {
    return State().screenHeight;
}

std::shared_ptr<RenderTexture> Graphics::ScreenTarget() {
    GraphicsState& s = State();
    if (!s.screen)
        s.screen = std::make_shared<RenderTexture>(s.screenWidth, s.screenHeight, 24, TextureFormat::RGBA32);
    return s.screen;
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                    const std::shared_ptr<Material>& material) {
    GraphicsContext::Require();
    const std::shared_ptr<RenderTexture> target = destination ? destination : ScreenTarget();
    // The two nested calls each have a different source and target, so the recursion ends after
    // one level. The material is applied only in the second; the first is a plain copy.
    if (source && source.get() == target.get()) {
        // Sampling the target being drawn is undefined: copy it aside first.
        const TemporaryTarget aside(target->width(), target->height(), 0, target->format());
        Blit(source, aside.get(), nullptr);
        Blit(aside.get(), target, material);
        return;
    }
    const std::shared_ptr<Material>& used = material ? material : CopyMaterial();
    // A caller's material still has `source` as its main texture after the call; only the shared
    // copy material is cleared.
    used->SetMainTexture(source);
    DrawQuad(target, Rect(0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())),
             *used);
    // The engine's own copy material must not keep the source alive.
    if (!material)
        used->SetMainTexture(nullptr);
}

// Unlike Blit, makes no copy aside, so `source` and `destination` must be different textures.
// Pixels outside `pixelRect` are left as they are.
void Graphics::BlitToRect(const std::shared_ptr<Texture>& source,
                          const std::shared_ptr<RenderTexture>& destination, const Rect& pixelRect) {
    GraphicsContext::Require();
    const std::shared_ptr<Material>& copy = CopyMaterial();
    copy->SetMainTexture(source);
    DrawQuad(destination ? destination : ScreenTarget(), pixelRect, *copy);
    copy->SetMainTexture(nullptr);
}

// Draws into whatever target and viewport are already bound. False means that there was no shader,
// that the shader refused the part or that the mesh didn't draw.
bool Graphics::DrawMesh(Mesh& mesh, const Material& material, int part, const DrawParameters& parameters) {
    const std::shared_ptr<Shader>& shader = material.shader();
    if (!shader || !shader->Use(part, material, parameters))
        return false;
    return mesh.Draw();
}

}  // namespace Engine
