// CanvasRenderer: the canvas pass, which draws the user interface after the cameras.
//
// Every enabled root canvas is drawn, bottom first (the reverse of the hit-test order of Canvas::All), each
// graphic in tree order (a parent below its children, a later sibling above an earlier one), so that what a
// hit test finds on top is what is seen on top. A graphic is drawn when it is enabled on an object active in
// the hierarchy, with its colour times its renderer alpha times the opacity of the control groups above it
// (one fully transparent draws nothing). Masks clip with the stencil buffer (see Mask).
//
// Consecutive graphics with one texture, one material and one stencil state go out in one draw; batching can
// be switched off to compare. `Attach(scene)` puts the pass into the scene's render phase after the cameras
// (the window does so; headless code may call `RenderAll` or `Render` whenever it wants a picture).
//
// Needs the graphics context: `RenderAll` and `Render` throw GraphicsError without one; the frame's pass
// writes one log line and draws nothing. Main thread only.
#pragma once

#include <memory>

namespace Engine {

class Canvas;
class Scene;
class Shader;

class CanvasRenderer {
public:
    // What the last pass drew.
    struct Stats {
        int canvases = 0;
        int graphics = 0;
        int drawCalls = 0;
        // Runs of consecutive graphics that share texture, material and stencil state: the draws of the
        // pass with batching on, whether or not it is on.
        int runs = 0;
    };

    // Sets the scene's render hook of order kCanvasHookOrder to the pass.
    static void Attach(Scene& scene);
    // Draws every enabled root canvas, bottom first.
    static void RenderAll();
    // Draws one canvas's tree (a root canvas) into its target.
    static void Render(Canvas& canvas);

    // On by default.
    static void SetBatching(bool on);
    static bool batching();
    static const Stats& lastStats();

    // "UI/Default": what graphics without a material of their own are drawn with. Vertex inputs `_Vertex`,
    // `_UV`, `_Color`; uniforms `_MainTex` and `_TextureSampleAdd` (added to the texel: (1, 1, 1, 0) for a
    // coverage texture); keywords UI_PLAIN (no texture: the vertex colour alone) and UI_ALPHA_CLIP (a
    // mask's shape: transparent pixels are not part of it). Opaque plain graphics are drawn unblended.
    static std::shared_ptr<Shader> DefaultShader();
};

}  // namespace Engine
