// Application: facts about the running app that its screens show (the version in the disclaimer window),
// and the frame loop's question whether anything is moving.
//
// The version is "0.1.0" until the front end sets the build's own version at start-up. Static state; set it
// on the main thread before work starts, read it from any thread afterwards.
#pragma once

#include <string>

namespace Engine {

class Application {
public:
    static std::string version();
    static void SetVersion(std::string version);

    // Asks the window's loop for another frame soon: called by what moves on its own each frame it moves (a
    // fling, a cross-fade), so that an idle app can sleep instead of drawing unchanged frames. Main thread.
    static void RequestFrame();
    // Whether a frame was asked for since the last call; clears the request.
    static bool TakeFrameRequest();
};

}  // namespace Engine
