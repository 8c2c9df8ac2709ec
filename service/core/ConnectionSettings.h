// ConnectionSettings: where the connectivity probe asks whether the internet can be reached.
//
// The probe address is a public connectivity-check endpoint that answers a GET with 204 and no body; its path
// is "/generate_204". It is a setting so that tests can point it at the stand-in on 127.0.0.1; the test reset
// puts the default back. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/StaticState.h"

namespace Tavrisk::Settings {

class ConnectionSettings {
public:
    ConnectionSettings() = delete;

    static constexpr std::string_view DefaultProbeAddress = "https://www.gstatic.com/generate_204";

    // The address in force (DefaultProbeAddress unless changed).
    static std::string& ProbeAddress() {
        static std::string* const address = [] {
            static std::string value(DefaultProbeAddress);
            Engine::StaticState::Register([] { value = std::string(DefaultProbeAddress); });
            return &value;
        }();
        return *address;
    }
};

}  // namespace Tavrisk::Settings
