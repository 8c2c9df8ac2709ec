// Graphics: the process-wide drawing switches and helpers: full-screen copies (Blit), the global switch that
// inverts face culling, and the default off-screen target that stands for the screen.
//
// The screen target is an RGBA32 render target with a 24-bit depth buffer, of the size set by SetScreenSize
// (512 x 512 until set); cameras without a target texture draw into it. The static state is reset between
// tests. Main thread only.
#pragma once

#include <memory>

#include "engine/graphics/Shader.h"
#include "engine/math/Rect.h"

namespace Engine {

class Material;
class Mesh;
class RenderTexture;
class Texture;

class Graphics {
public:
    // ---- Face culling ----
    // While on, every program culls the faces it would otherwise keep (Back and Front swap; Off stays off),
    // for pictures mirrored by their projection.
    static void SetInvertCulling(bool invert);
    static bool GetInvertCulling();

    // ---- The screen ----
    // Throws std::invalid_argument for a side below 1.
    static void SetScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();
    static std::shared_ptr<RenderTexture> ScreenTarget();

    // ---- Full-screen copies (throw GraphicsError without a context) ----
    // Draws a full-screen quad into `destination` (nullptr: the screen target) sampling `source`: with the
    // first part of `material`'s shader after setting its "_MainTex" to `source`, or a plain copy when no
    // material is given. A copy of a target onto itself goes through a temporary target.
    static void Blit(const std::shared_ptr<Texture>& source,
                     const std::shared_ptr<RenderTexture>& destination,
                     const std::shared_ptr<Material>& material = nullptr);
    // A plain copy of `source` into the pixel rectangle `pixelRect` of `destination`; for the cameras.
    static void BlitToRect(const std::shared_ptr<Texture>& source,
                           const std::shared_ptr<RenderTexture>& destination, const Rect& pixelRect);

    // ---- For the engine's draws ----
    // Draws `mesh` with part `part` of the material's shader into the bound target.
    static bool DrawMesh(Mesh& mesh, const Material& material, int part, const DrawParameters& parameters);
};

}  // namespace Engine
