// Time: the scene's clock, read by components and routines.
//
// Taken from `Clock::Current().Now()` (a ManualClock in tests) when the scene begins and at the start of each
// frame, relative to the scene's Begin: during a frame `time()` and `deltaTime()` stay fixed. Before the
// first frame (creation and start steps) time, delta time and frame count are 0. With several scenes it
// follows the one that began last. Static state, reset between tests.
//
// Main thread only.
#pragma once

namespace Engine {

class Time {
public:
    // Scene time in seconds at the start of the current frame.
    static double time();
    // Seconds between the start of the previous frame (or the Begin) and the start of this one.
    static double deltaTime();
    // Frames started since the Begin; 1 in the first frame.
    static int frameCount();
    // Seconds since the Begin, read from the clock now (it moves within a frame).
    static double realtimeSinceStartup();

private:
    friend class Scene;
    static void Begin(double now);
    static void StartFrame(double now);
};

}  // namespace Engine
