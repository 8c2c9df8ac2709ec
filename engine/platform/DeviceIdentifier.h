// DeviceIdentifier: a stable identifier of this installation.
//
// A random 128-bit value made on first use and kept, owner-only, in the app data folder; the same value is
// returned on every later run. Any thread.
#pragma once

#include <string>

namespace Engine {

class DeviceIdentifier {
public:
    // 32 lower-case hexadecimal digits.
    static std::string Get();
};

}  // namespace Engine
