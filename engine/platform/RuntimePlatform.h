// RuntimePlatform: which kind of device the app runs as. Always the desktop here; tests switch it to reach
// the paths that a phone's system takes (Sign in with Apple on an iPhone). Static state, reset between
// tests. Set it on the main thread before the work that reads it; read it from any thread.
#pragma once

namespace Engine {

enum class RuntimePlatform { LinuxPlayer, IPhonePlayer, Android };

class Platform {
public:
    Platform() = delete;
    static RuntimePlatform current();
    static void SetCurrent(RuntimePlatform platform);
};

}  // namespace Engine
