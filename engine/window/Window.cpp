/*
 * Opens an SDL window with an OpenGL ES context and drives a scene in it. Run() repeats
 * RunFrame(), which feeds SDL events to Input and the scene, clears the screen target, runs the
 * scene and copies the target to the window; between frames it sleeps until a frame is due or
 * something wakes it. State carries the SDL handles, finger ids, pinch and pending event from one
 * frame to the next. Sizes come in window points and drawable pixels, and input is converted to
 * pixels with y up before it leaves this code.
 */
#include "engine/window/Window.h"

#include <GLES3/gl32.h>
#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameSchedule.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/window/Cursor.h"

namespace Engine {
namespace {

// The two fingers of a Ctrl + wheel pinch, beyond the ids of real fingers.
constexpr int kPinchFingers[2] = {1000, 1001};
// Distances in drawable pixels. The fingers start 100 to either side of the centre, 200 apart; one
// wheel step up puts them at 120, 240 apart. The minimum keeps them from meeting or crossing.
constexpr float kPinchStartRadius = 100.0f;
constexpr float kPinchStep = 20.0f;
constexpr float kPinchMinRadius = 10.0f;
// A pinch ends this many frames after its last wheel step, so that the gesture sees the fingers move.
constexpr int kPinchIdleFrames = 10;

// Letters and digits are mapped by their distance from the first one, so SDLK_c becomes A + 2.
// This needs KeyCode's letters and digits to be consecutive, as SDL's are.
KeyCode KeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    switch (key) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        // PumpEvents() drops keys that map to None; the characters they type still arrive as text
        // input.
        default:
            return KeyCode::None;
    }
}

// SDL's buttons 1 (left), 2 (middle), 3 (right) as Input's 0, 2, 1.
int ButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        // Further buttons, such as those on the side of a mouse, give -1, which PumpEvents()
        // ignores.
        default:
            return -1;
    }
}

}  // namespace

// Holds raw SDL handles and has no destructor that frees them: ~Window() releases them in the
// order they need.
struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The window's size in points, the unit of SDL's mouse coordinates; on a high-density display
    // it is smaller than the size in pixels.
    int pointWidth = 0;
    int pointHeight = 0;
    int refreshRate = 60;
    bool ctrlHeld = false;
    // Real fingers by SDL's id, as the smallest free small ids.
    std::map<SDL_FingerID, int> fingers;
    // The system cursors, made on first use, and the shape shown.
    std::map<CursorShape, SDL_Cursor*> cursors;
    // Must match what SDL shows at the start, as ShowCursor() does nothing while the shapes are
    // equal.
    CursorShape shownCursor = CursorShape::Default;
    // The event type with which posted work wakes the loop's wait, and an event that the wait took from the
    // queue, handed to the next pump first.
    Uint32 wakeEvent = 0;
    std::optional<SDL_Event> waited;
    struct Pinch {
        bool active = false;
        Vector2 centre;
        float radius = kPinchStartRadius;
        // Pumps since the last wheel step of the pinch; each step sets it back to 0.
        int idleFrames = 0;
    } pinch;

    // Window points (y down) to drawable pixels (y up), at the point's centre.
    Vector2 ToPixels(float x, float y, float density, int pixelHeight) const {
        // With density 2 and a height of 200 pixels, the point (10, 0) becomes (21, 199): 10.5 * 2
        // across, and 200 - 0.5 * 2 up.
        return Vector2((x + 0.5f) * density, static_cast<float>(pixelHeight) - (y + 0.5f) * density);
    }
    int FreeFingerId() const {
        // Ids are reused: if fingers 0 and 1 are down and 0 lifts, the next finger gets 0 again.
        // The loop ends because the map is finite.
        for (int id = 0;; ++id) {
            const bool used =
                std::any_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; });
            if (!used)
                return id;
        }
    }
    void MovePinch() {
        Input::MoveTouch(kPinchFingers[0], pinch.centre - Vector2(pinch.radius, 0.0f));
        Input::MoveTouch(kPinchFingers[1], pinch.centre + Vector2(pinch.radius, 0.0f));
    }
    // Does nothing without an active pinch. The reset restores the start radius, so the next pinch
    // does not continue from the old spread.
    void EndPinch() {
        if (!pinch.active)
            return;
        Input::EndTouch(kPinchFingers[0]);
        Input::EndTouch(kPinchFingers[1]);
        pinch = Pinch{};
    }
};

std::unique_ptr<Window> Window::Open(const Options& options) {
    assert(Dispatcher::IsMainThread());
    // Tested before SDL is touched, so this failure leaves nothing to undo.
    if (GraphicsContext::Alive())
        throw GraphicsError(
            "A window needs its own graphics context: the engine's headless one already exists");
    // EGL under X11 too, so that the context is OpenGL ES as the engine's programs are.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Without these two hints SDL may also report a touch as mouse events, or the mouse as
    // touches, and one gesture would reach Input twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL holds the screen saver off by default; this lets it run.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw GraphicsError(std::string("No window: ") + SDL_GetError());
    // Once the state exists, a throw below runs ~Window(), which skips a missing context or window
    // and shuts SDL down, so the error paths need no cleanup of their own.
    std::unique_ptr<Window> w(new Window());
    w->state_ = std::make_unique<State>();
    State& s = *w->state_;
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                options.width, options.height, flags);
    if (!s.window)
        throw GraphicsError(std::string("No window: ") + SDL_GetError());
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context)
        throw GraphicsError(std::string("No OpenGL ES 3.2 context in the window: ") + SDL_GetError());
    // The context has to be current on this thread before the engine adopts it on the next line.
    SDL_GL_MakeCurrent(s.window, s.context);
    GraphicsContext::AdoptCurrent();
    // Frames wait for the display; where it cannot, Run paces them at the display's rate itself.
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it is unknown; the default of 60 then stays.
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(s.window), &mode) == 0 && mode.refresh_rate > 0)
        s.refreshRate = mode.refresh_rate;
    // SDL sends typed characters as SDL_TEXTINPUT events only while text input is on.
    SDL_StartTextInput();
    // The result is (Uint32)-1 when no event type is left; PumpEvents() and Run() test for that
    // value.
    s.wakeEvent = SDL_RegisterEvents(1);
    w->UpdateSize();
    return w;
}

Window::~Window() {
    if (!state_)
        return;
    State& s = *state_;
    // The waker goes first, so work posted during the shutdown no longer pushes events into SDL.
    Dispatcher::SetWaker({});
    // GL objects that outlive the window must not call into its context.
    GraphicsContext::Lose("The window's graphics context was closed");
    SDL_StopTextInput();
    // Cursors, context and window are released before SDL_Quit(), which ends the video system they
    // belong to.
    for (const auto& [shape, cursor] : s.cursors)
        SDL_FreeCursor(cursor);
    if (s.context)
        SDL_GL_DeleteContext(s.context);
    if (s.window)
        SDL_DestroyWindow(s.window);
    SDL_Quit();
}

void Window::UpdateSize() {
    State& s = *state_;
    SDL_GetWindowSize(s.window, &s.pointWidth, &s.pointHeight);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    // At least one pixel, so that neither the screen target nor the density becomes zero when the
    // drawable has no area.
    pixelWidth_ = std::max(w, 1);
    pixelHeight_ = std::max(h, 1);
    // Pixels per point: 2400 pixels over 1200 points give 2. A width of no points falls back to 1
    // instead of dividing by zero.
    density_ = s.pointWidth > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(s.pointWidth) : 1.0f;
    // Graphics and Canvas get the same pixel size, so what is rendered and how the interface is
    // laid out agree.
    Graphics::SetScreenSize(pixelWidth_, pixelHeight_);
    Canvas::SetScreenSize(Vector2(static_cast<float>(pixelWidth_), static_cast<float>(pixelHeight_)));
}

void Window::PumpEvents(Scene& scene) {
    State& s = *state_;
    bool wheel = false;
    hadEvents_ = false;
    SDL_Event e;
    // Gives the event that Run() took while waiting before the queue is polled, which keeps the
    // order of arrival. The exchange empties the slot, so it is delivered once.
    const auto next = [&s](SDL_Event& event) {
        if (!s.waited)
            return SDL_PollEvent(&event) == 1;
        event = *std::exchange(s.waited, std::nullopt);
        return true;
    };
    while (next(e)) {
        // A wake-up only ends the wait; the work it stands for runs in the scene's frame.
        if (s.wakeEvent != 0 && s.wakeEvent != static_cast<Uint32>(-1) && e.type == s.wakeEvent)
            continue;
        // Set after the wake-up check, so it stands for real window events; Run() tracks wake-ups
        // with its own flag.
        hadEvents_ = true;
        switch (e.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        closeRequested_ = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Done at once, so that later events in this same pump are converted with
                        // the new height and density.
                        UpdateSize();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        scene.SetApplicationFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        scene.SetApplicationFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        scene.SetApplicationPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        scene.SetApplicationPaused(false);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::SetMousePosition(s.ToPixels(static_cast<float>(e.motion.x),
                                                       static_cast<float>(e.motion.y), density_,
                                                       pixelHeight_));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int button = ButtonOf(e.button.button);
                if (e.button.which == SDL_TOUCH_MOUSEID || button < 0)
                    break;
                // The position goes in before the button, so the press or release happens where
                // the event was and not at the last motion.
                Input::SetMousePosition(s.ToPixels(static_cast<float>(e.button.x),
                                                   static_cast<float>(e.button.y), density_, pixelHeight_));
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    Input::PressMouseButton(button);
                else
                    Input::ReleaseMouseButton(button);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // A flipped wheel reports both axes with the opposite sign; undoing it makes up
                // positive whatever the system's scroll setting.
                const float dy =
                    e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
                const float dx =
                    e.wheel.preciseX * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
                // Ctrl as the events had it (SDL's own modifier state may already be past a later key).
                if (s.ctrlHeld) {
                    // A pinch about the pointer: wheel up spreads the fingers.
                    if (!s.pinch.active) {
                        // The centre is taken once, when the pinch starts, so pointer movement
                        // during the gesture does not shift it.
                        int x = 0, y = 0;
                        SDL_GetMouseState(&x, &y);
                        s.pinch.active = true;
                        s.pinch.centre =
                            s.ToPixels(static_cast<float>(x), static_cast<float>(y), density_, pixelHeight_);
                        s.pinch.radius = kPinchStartRadius;
                        Input::BeginTouch(kPinchFingers[0], s.pinch.centre - Vector2(s.pinch.radius, 0.0f));
                        Input::BeginTouch(kPinchFingers[1], s.pinch.centre + Vector2(s.pinch.radius, 0.0f));
                    }
                    // The touches have already begun at the start radius, so the gesture sees a
                    // change: one step up goes from 100 to 120. Five steps down would reach 0 and
                    // are held at 10.
                    s.pinch.radius = std::max(kPinchMinRadius, s.pinch.radius + kPinchStep * dy);
                    s.MovePinch();
                    s.pinch.idleFrames = 0;
                    // Keeps the idle count below from advancing in a pump that had a pinch step.
                    wheel = true;
                } else {
                    // Where the pointer stands, for what the wheel scrolls.
                    Input::SetMousePosition(s.ToPixels(static_cast<float>(e.wheel.mouseX),
                                                       static_cast<float>(e.wheel.mouseY), density_,
                                                       pixelHeight_));
                    Input::Scroll(Vector2(dx, dy));
                }
                break;
            }
            case SDL_FINGERDOWN: {
                // SDL gives finger positions as fractions of the window with y down: 0.25 in a
                // drawable 800 pixels high is 600 from the bottom.
                const int id = s.FreeFingerId();
                s.fingers[e.tfinger.fingerId] = id;
                Input::BeginTouch(id, Vector2(e.tfinger.x * static_cast<float>(pixelWidth_),
                                              (1.0f - e.tfinger.y) * static_cast<float>(pixelHeight_)));
                break;
            }
            case SDL_FINGERMOTION:
                // A finger whose press was not seen has no id here, and its motion is ignored.
                if (auto f = s.fingers.find(e.tfinger.fingerId); f != s.fingers.end())
                    Input::MoveTouch(f->second,
                                     Vector2(e.tfinger.x * static_cast<float>(pixelWidth_),
                                             (1.0f - e.tfinger.y) * static_cast<float>(pixelHeight_)));
                break;
            case SDL_FINGERUP:
                if (auto f = s.fingers.find(e.tfinger.fingerId); f != s.fingers.end()) {
                    // The touch moves to the lift point before it ends, so the release is seen
                    // where the finger left. Erasing the entry frees its id for the next finger.
                    Input::MoveTouch(f->second,
                                     Vector2(e.tfinger.x * static_cast<float>(pixelWidth_),
                                             (1.0f - e.tfinger.y) * static_cast<float>(pixelHeight_)));
                    Input::EndTouch(f->second);
                    s.fingers.erase(f);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const KeyCode key = KeyOf(e.key.keysym.sym);
                if (key == KeyCode::None)
                    break;
                // A held key repeats at the window system's rate, as in any text field.
                if (e.type == SDL_KEYDOWN && e.key.repeat)
                    Input::RepeatKey(key);
                else if (e.type == SDL_KEYDOWN)
                    Input::PressKey(key);
                else
                    Input::ReleaseKey(key);
                if (key == KeyCode::LeftControl || key == KeyCode::RightControl)
                    s.ctrlHeld = e.type == SDL_KEYDOWN;
                break;
            }
            case SDL_TEXTINPUT:
                // Characters arrive apart from key presses, with the keyboard layout already
                // applied, so text must not be built from key codes.
                Input::TypeText(e.text.text);
                break;
            default:
                break;
        }
    }
    // The count goes up once per pump without a wheel step, and only while a pinch is active.
    // Run() keeps requesting frames during a pinch, so the limit is reached even when no more
    // events come.
    if (s.pinch.active && !wheel && ++s.pinch.idleFrames >= kPinchIdleFrames)
        s.EndPinch();
}

bool Window::RunFrame(Scene& scene) {
    assert(Dispatcher::IsMainThread());
    PumpEvents(scene);
    // A close request ends the loop before anything is drawn; the scene does not run again.
    if (closeRequested_)
        return false;
    // Checked in each frame, so canvases created since the last one and changes of density are
    // picked up. With the density as scale factor, a canvas unit is one window point.
    for (const Handle<Canvas>& canvas : Canvas::All()) {
        if (canvas->isRootCanvas() && canvas->scaleFactor() != density_)
            canvas->SetScaleFactor(density_);
    }
    // A frame starts from black: cameras may leave parts of the screen undrawn.
    const std::shared_ptr<RenderTexture> screen = Graphics::ScreenTarget();
    if (screen->BindAsTarget()) {
        // glClear obeys the scissor test and the write masks. State left by the previous frame's
        // drawing could leave old pixels, depth or stencil values behind, so all of it is opened
        // up first.
        glViewport(0, 0, screen->width(), screen->height());
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // The scene runs before ShowCursor(), so a shape that controls set in this frame is shown with
    // it.
    scene.RunFrame();
    ShowCursor();
    Present();
    return true;
}

void Window::ShowCursor() {
    State& s = *state_;
    const CursorShape shape = Cursor::current();
    if (shape == s.shownCursor)
        return;
    // A reference into the map: the first lookup of a shape inserts a null pointer, which is then
    // filled in place and reused later.
    SDL_Cursor*& cursor = s.cursors[shape];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(shape == CursorShape::Move ? SDL_SYSTEM_CURSOR_SIZEALL
                                                                   : SDL_SYSTEM_CURSOR_ARROW);
    if (cursor)
        SDL_SetCursor(cursor);
    // Recorded even if SDL could not make the cursor, so a failure is not tried again in each
    // frame, only at the next change to that shape.
    s.shownCursor = shape;
}

void Window::Present() {
    const std::shared_ptr<RenderTexture> screen = Graphics::ScreenTarget();
    if (screen->BindAsTarget()) {
        // Only the draw binding moves to the window; the read binding stays on the screen target,
        // which makes it the source of the copy.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, screen->width(), screen->height(), 0, 0, pixelWidth_, pixelHeight_,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // With the swap interval of 1 set in Open(), this call can block until the display is ready,
    // which paces the loop.
    SDL_GL_SwapWindow(state_->window);
}

void Window::Run(Scene& scene) {
    State& s = *state_;
    Clock& clock = Clock::Current();
    // The frame period in seconds, about 0.0167 at 60 Hz. The lower bound of 1 guards the
    // division.
    FrameSchedule schedule(1.0 / std::max(s.refreshRate, 1));
    const Uint32 wakeType = s.wakeEvent;
    if (wakeType != static_cast<Uint32>(-1)) {
        // The waker captures just the event type, by value, and SDL_PushEvent() may be called from
        // any thread, so work posted elsewhere can wake the main loop.
        Dispatcher::SetWaker([wakeType] {
            SDL_Event wake{};
            wake.type = wakeType;
            SDL_PushEvent(&wake);
        });
    }
    bool woken = true;  // the first frame shows the scene as it stands
    for (;;) {
        const double start = clock.Now();
        if (!RunFrame(scene))
            break;
        // What happened before or during this frame decides when the next one is due: a wake-up,
        // window events or the scene's own requests.
        FrameSchedule::Signals signals = FrameSchedule::Observe(scene, woken || hadEvents_);
        // A Ctrl + wheel pinch lifts its fingers some frames after the last step.
        signals.frameRequested = signals.frameRequested || s.pinch.active;
        // No value means that nothing is scheduled, and the loop below then waits without a time
        // limit.
        std::optional<double> due = schedule.AfterFrame(start, signals);
        woken = false;
        // Sleep until the next frame is due, or until a window event or posted work wakes the loop.
        for (;;) {
            const double now = clock.Now();
            if (due && now >= *due)
                break;
            // Rounded up to whole milliseconds: 0.4 ms left waits 1. Rounding down would give
            // waits of 0 and spin until the frame is due.
            const int wait = due ? static_cast<int>(std::ceil((*due - now) * 1000.0)) : -1;
            // One event is already held in s.waited, and taking another would overwrite it. The
            // loop just sleeps until the frame is due, while further events stay in SDL's queue.
            if (woken) {
                SDL_Delay(static_cast<Uint32>(std::max(wait, 0)));
                continue;
            }
            SDL_Event event;
            const int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
            if (got == 1) {
                // The wait removes the event from the queue, so it is kept for the next
                // PumpEvents(); without this the input that woke the loop would be lost.
                s.waited = event;
                woken = true;
                due = schedule.Woken(clock.Now());
            } else if (wait < 0) {
                // The wait itself failed: fall back to drawing at the display's rate.
                due = schedule.Woken(clock.Now());
                // Also keeps this round from calling the failing wait again; the loop sleeps until
                // the due time instead.
                woken = true;
            }
        }
    }
    // The loop no longer waits, so posted work need not push events any more.
    Dispatcher::SetWaker({});
}

std::shared_ptr<Texture2D> Window::ReadFrame() const {
    // The last frame again into the window's back buffer, read from there.
    const std::shared_ptr<RenderTexture> screen = Graphics::ScreenTarget();
    // Null tells the caller that there was no screen target to read from.
    if (!screen->BindAsTarget())
        return nullptr;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Swapping leaves the back buffer's content undefined, so the frame is copied there again from
    // the screen target, which still holds it.
    glBlitFramebuffer(0, 0, screen->width(), screen->height(), 0, 0, pixelWidth_, pixelHeight_,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Four bytes per pixel: 1280 by 720 takes 3,686,400. The cast comes first, so the product is
    // computed in size_t and not in int. Rows of whole RGBA pixels also fit OpenGL's default pack
    // alignment of 4.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pixelWidth_) * pixelHeight_ * 4);
    // OpenGL returns the bottom row first, and the texture receives the rows in that order.
    glReadPixels(0, 0, pixelWidth_, pixelHeight_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto frame = std::make_shared<Texture2D>(pixelWidth_, pixelHeight_, TextureFormat::RGBA32);
    frame->LoadRawTextureData(std::move(pixels));
    return frame;
}

}  // namespace Engine

// Last: the window system's headers define macros (None, Always, ...) that would clash with the engine's
// names.
#include <SDL_syswm.h>

namespace Engine {

// Gives the X11 window id, or 0 when the query fails or the window runs on another system.
std::uint64_t Window::nativeId() const {
    SDL_SysWMinfo info;
    // SDL compares this version with its own to know the struct's layout, so it must be filled in
    // before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(state_->window, &info))
        return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return static_cast<std::uint64_t>(info.info.x11.window);
#endif
    return 0;
}

}  // namespace Engine
