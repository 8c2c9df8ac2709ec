// TransitionSettings: the time of fades and slides for a control that has no time of its own.
//
// A constant: read it from any thread.
#pragma once

namespace Tavrisk::Settings {

class TransitionSettings {
public:
    // Seconds.
    static constexpr float DefaultTransitionTime = 0.2f;
};

}  // namespace Tavrisk::Settings
