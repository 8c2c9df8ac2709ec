// NetworkSettings: network constants of the app.
//
// `TIME_FOR_TIMEOUT` is kept for completeness: no request reads it, as no request of the app sets a time-out
// of its own (the transport's own time-outs apply). A constant: any thread.
#pragma once

#include <cstdint>

namespace Tavrisk::Settings {

class NetworkSettings {
public:
    NetworkSettings() = delete;

    // Milliseconds.
    static constexpr std::int32_t TIME_FOR_TIMEOUT = 10000;
};

}  // namespace Tavrisk::Settings
