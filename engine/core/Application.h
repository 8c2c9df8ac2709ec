// Application: facts about the running app that its screens show (the version in the disclaimer window).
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
};

}  // namespace Engine
