// FrameSchedule: the window loop's choice after each frame: when the next frame is due, or that none is
// until something wakes the loop.
//
// An unchanged picture is not drawn again. The next frame is due one display period after the last one began
// when that frame took window events or was woken by posted work (what they set off settles in the frame
// after), when something animates (Application::RequestFrame), when main-thread work is queued (quiet work
// too: a progress bar moves by the next frame), or when a routine steps every frame; at a routine's timed
// wait when that is the nearest; otherwise never, and the loop sleeps on the window's events and the
// dispatcher. A loop woken early draws at once, but never sooner than a period after the last frame began.
//
// Times are seconds on the engine's Clock, so that a stepped clock drives it in tests.
#pragma once

#include <optional>

namespace Engine {

class Scene;

class FrameSchedule {
public:
    // `period`: the display's frame time (seconds).
    explicit FrameSchedule(double period);

    // What may change the picture, as seen right after a frame.
    struct Signals {
        // The frame took window events (input, resize, focus) or ran because the loop was woken.
        bool changed = false;
        // Something that moves on its own asked for another frame.
        bool frameRequested = false;
        // Main-thread work is waiting for the next drain, quietly posted work included.
        bool workQueued = false;
        // Clock time of the next routine step (the frame's start for a routine that steps every frame).
        std::optional<double> routineStep;
    };

    // The signals as the scene, the dispatcher and Application::RequestFrame give them after a frame (takes
    // the frame request); `changed` as the loop saw it. Main thread.
    static Signals Observe(const Scene& scene, bool changed);

    // After the frame that began at `start`: the clock time the next frame is due, or none.
    std::optional<double> AfterFrame(double start, const Signals& signals);
    // Woken at `now` by a window event or posted work: when to draw.
    double Woken(double now) const;

    double period() const { return period_; }

private:
    double period_;
    std::optional<double> lastStart_;
};

}  // namespace Engine
