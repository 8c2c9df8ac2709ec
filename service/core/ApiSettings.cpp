/*
 * Holds the one process-wide base address, created absent on first use and registered then to be
 * made absent again on a static-state reset.
 */
#include "service/core/ApiSettings.h"

#include "engine/core/StaticState.h"

namespace Tavrisk::Settings {

std::optional<std::string>& ApiSettings::ActiveUrl() {
    static std::optional<std::string>* const url = [] {
        static std::optional<std::string> value;
        Engine::StaticState::Register([] { value.reset(); });
        return &value;
    }();
    return *url;
}

}  // namespace Tavrisk::Settings
