// DicomLoadFixture: a scene with one component to run the DICOM and image-stack loaders on, stepped frame by
// frame, with the slice files those tests build. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dicom/DCM2Volume.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "support/DicomFileMaker.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace Tavrisk::Testing {

class LoaderHost : public Engine::Component {};

// One single-frame file (or a multi-frame one: pixels of several frames) with the elements a test sets.
struct SliceFile {
    int columns = 4, rows = 2;
    int samples = 1, bitsAllocated = 16, bitsStored = 16, representation = 1;
    std::string photometric = "MONOCHROME2";
    int planar = -1;  // none
    std::string study = "1.2.3", series = "1.2.3.4";
    std::string sliceLocation, instanceNumber, position;  // none when empty
    std::string orientation = "1\\0\\0\\0\\1\\0";
    std::string spacingBetween, slope, intercept;
    std::vector<std::uint8_t> pixels;
    // Elements written right after the first (sequences, private elements), when given.
    std::function<void(Support::DicomFileMaker&)> early;

    Support::DicomFileMaker Maker() const;
    void Write(const std::filesystem::path& file) const;
};

// Little-endian bytes of 16-bit samples.
std::vector<std::uint8_t> Samples16(const std::vector<int>& values);

class DicomLoadFixture : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override;

    struct Outcome {
        int returned = -1;
        bool completed = false;
        int frames = 0;               // frames stepped after the first step until completion
        std::vector<float> progress;  // every report, in order
    };
    // Runs a load of `file` to its end (at most `maxFrames` frames).
    Outcome Load(const std::filesystem::path& file, VolumeTextureFormat force = VolumeTextureFormat::Native,
                 int maxFrames = 10000);

    TempFolder folder;
    DCM2Volume reader;
    Engine::Handle<LoaderHost> host;
    Engine::Log::Quiet quiet;
};

}  // namespace Tavrisk::Testing
