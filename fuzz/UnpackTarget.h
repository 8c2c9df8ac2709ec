// UnpackTarget: where the package fuzz targets unpack an input: a folder in a private scratch folder, with
// the unpacked-size cap lowered for the whole process. Main thread only.
#pragma once

#include <filesystem>

#include "fuzz/ScratchFolder.h"
#include "service/core/PackageSettings.h"

namespace Tavrisk::Fuzz {

struct UnpackTarget {
    ScratchFolder scratch;
    std::filesystem::path folder = scratch.path() / "unpack";
    UnpackTarget() {
        // What one input may unpack to: enough for every seed, small enough for thousands of runs.
        Tavrisk::Settings::PackageSettings::MaxUnpackedBytes() = 16u << 20;
    }
};

}  // namespace Tavrisk::Fuzz
