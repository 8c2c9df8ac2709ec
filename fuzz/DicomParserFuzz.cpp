// libFuzzer target of the DICOM element parser and the scan description: each input is written as a file and
// parsed by DICOM::getElementsOfFile, then described by DcmInfo::getDcmInfo, as the series assembly reads a
// file it is given. Seeds: Part 10 files in both encodings with sequences of defined and undefined length,
// encapsulated pixel data and a raw implicit data set, from DicomFileMaker. With TAVRISK_FUZZ_SEEDS naming a
// folder, the target writes its seeds there and ends.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/ScratchFolder.h"
#include "support/DicomFileMaker.h"
#include "viewer/data/DICOM.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DICOM;
using Tavrisk::Support::DicomFileMaker;
using Encoding = DicomFileMaker::Encoding;

std::vector<std::vector<std::uint8_t>> Seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    DicomFileMaker::PhantomOptions options;
    options.size = 4;
    const DicomFileMaker slice = DicomFileMaker::PhantomSlice(options, 1);
    seeds.push_back(slice.Part10(Encoding::ExplicitLittle));
    seeds.push_back(slice.Part10(Encoding::ImplicitLittle));
    seeds.push_back(slice.DataSet(Encoding::ImplicitLittle));

    DicomFileMaker item;
    item.Text(0x0008, 0x0100, "SH", "CODE").US(0x0028, 0x0010, {2});
    DicomFileMaker nested;
    nested.Text(0x0008, 0x0060, "CS", "MR")
        .Sequence(0x0008, 0x1140, {item, item}, true)
        .Sequence(0x0008, 0x1150, {item}, false)
        .FL(0x0018, 0x9087, {1.5f})
        .FD(0x0018, 0x9089, {0.0, 1.0, 0.0})
        .Bytes(0x0000, 0x0901, "AT", {0x28, 0x00, 0x10, 0x00})
        .Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu)
        .Header(0xFFFE, 0xE000, "", 4)
        .Raw({1, 2, 3, 4})
        .Header(0xFFFE, 0xE0DD, "", 0)
        .Bytes(0xFFFC, 0xFFFC, "OB", {0, 0});
    seeds.push_back(nested.Part10(Encoding::ExplicitLittle, "1.2.840.10008.1.2.4.70"));
    seeds.push_back(nested.Part10(Encoding::ImplicitLittle));
    return seeds;
}

}  // namespace

// Before libFuzzer starts: an exit here is not taken for a finding.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tavrisk::Fuzz::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Tavrisk::Fuzz::ScratchFolder scratch;
    static Engine::Log::Quiet quiet;
    const fs::path file = scratch.Write("input.dcm", {data, size});
    if (const auto map = DICOM::getElementsOfFile(file.string(), false)) {
        if (map->size() < 2 || !map->contains("FilePath"))
            std::abort();
    }
    DICOM::DcmInfo info;
    info.getDcmInfo(file.string(), false);
    // The value texts straight from the input as well, by every VR.
    std::vector<std::uint8_t> bytes(data, data + size);
    for (const char* vr : {"US", "SS", "UL", "SL", "FL", "FD", "OB", "OW", "OF", "OD", "OL", "AT", "LO"})
        DICOM::getElemValueAsString(bytes, size > 4 ? 3 : 0, vr,
                                    static_cast<std::uint32_t>(size > 4 ? size - 3 : size), true);
    DICOM::tags.reset();
    return 0;
}
