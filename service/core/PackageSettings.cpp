/*
 * Holds the process-wide unpacking limit in a function-local atomic, built on the first call,
 * which also registers its reset to the default exactly once.
 */
#include "service/core/PackageSettings.h"

#include "engine/core/StaticState.h"

namespace Tavrisk::Settings {

std::atomic<std::uint64_t>& PackageSettings::MaxUnpackedBytes() {
    static std::atomic<std::uint64_t>* const limit = [] {
        static std::atomic<std::uint64_t> value{DefaultMaxUnpackedBytes};
        Engine::StaticState::Register([] { value = DefaultMaxUnpackedBytes; });
        return &value;
    }();
    return *limit;
}

}  // namespace Tavrisk::Settings
