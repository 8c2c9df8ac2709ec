// Window: the app's window on the desktop (SDL2), with an OpenGL ES 3.2 context over EGL that becomes the
// engine's graphics context, so that every texture, program and target works in it as it does headless.
//
// The window must be opened before anything has drawn (the headless context cannot share objects with a
// window's); headless stays the default, and nothing of the window is needed to draw into render textures.
// Its drawable size is the screen size (Graphics::SetScreenSize, Canvas::SetScreenSize; cameras drawing into
// the screen target follow its aspect), kept in step with resizes; its pixel density (drawable pixels per
// window point) is every root canvas's scale factor.
//
// One frame (`RunFrame`): the window's events go into Input (staged for the scene's input phase, which
// `Input::Attach` feeds to the event system), the screen target is cleared, the scene runs its frame
// (cameras, then the canvas pass of `CanvasRenderer::Attach`), and the screen target is copied to the
// window and shown, with the pointer in the shape Cursor holds. `Run` repeats it at the display's rate until
// the window is closed; closing ends the loop, and destroying the Window lets the graphics context go
// (GraphicsContext::Lose). `Run` draws only when the picture may change (FrameSchedule decides after each
// frame): a window event, work posted to the main thread (quietly posted progress reports too), a frame
// asked for (Application::RequestFrame: a fling, a cross-fade), a routine that steps; otherwise it sleeps on
// the window's events, which posted work interrupts (Dispatcher::SetWaker), until a routine's timed wait.
//
// Events into Input: mouse buttons, position and wheel (the pointer axes); touch fingers as touches with
// their phases and small ids; Ctrl + wheel as a two-finger pinch about the pointer (for desktops without a
// touch screen; the fingers lift ten frames after the last wheel step); keys and typed text. Positions are in
// drawable pixels from the lower-left corner.
//
// Main thread only; one window per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class Scene;
class Texture2D;

class Window {
public:
    struct Options {
        std::string title = "Tavrisk";
        // In window points.
        int width = 1280;
        int height = 800;
        bool resizable = true;
    };

    // Opens the window; throws GraphicsError when there is no display, no OpenGL ES 3.2 context over EGL,
    // or the engine's headless context already exists.
    static std::unique_ptr<Window> Open(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Runs frames of `scene` at the display's rate until the window is closed.
    void Run(Scene& scene);
    // One frame; false (and nothing run) once the window was asked to close.
    bool RunFrame(Scene& scene);

    // Asks the loop to end after the current frame (as closing the window does).
    void RequestClose() { closeRequested_ = true; }
    bool closeRequested() const { return closeRequested_; }
    // Takes back a close asked for, so that the loop can run again (tools that run it in spells).
    void CancelClose() { closeRequested_ = false; }

    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    float pixelDensity() const { return density_; }
    // The picture shown by the last frame, bottom row first.
    std::shared_ptr<Texture2D> ReadFrame() const;
    // The window system's identifier of the window (an X11 window id), for tools that drive it.
    std::uint64_t nativeId() const;

    struct State;

private:
    Window() = default;
    void PumpEvents(Scene& scene);
    void UpdateSize();
    void Present();
    // Shows the shape Cursor holds when it changed.
    void ShowCursor();

    std::unique_ptr<State> state_;
    bool closeRequested_ = false;
    // Whether the last frame's pump found any window event.
    bool hadEvents_ = false;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    float density_ = 1.0f;
};

}  // namespace Engine
