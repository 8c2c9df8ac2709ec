// DicomFileMaker: makes DICOM files for tests, benchmarks and fuzzing seeds, element by element.
//
// Elements are written in the order they are added, in explicit or implicit VR little endian; a value of odd
// length is padded to even (texts with a space, UIDs with a NUL, binary values with a zero byte) unless it
// is added raw. Sequences are written with items of defined or undefined length. `Part10` puts the
// 128-byte preamble, "DICM" and an explicit file meta group before the data set; `DataSet` is the data set
// alone (a raw file). The phantom helpers write CT-like series (one signed 16-bit slice per file, with
// positions, slice locations and instance numbers) and multi-frame files of the phantom shapes, whose voxel
// value v is stored as round(2000 v) - 1000, so that normalising the range -1000..1000 gives v back.
// Stateless apart from the element list; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/PhantomShapes.h"

namespace Tavrisk::Support {

class DicomFileMaker {
public:
    enum class Encoding { ExplicitLittle, ImplicitLittle };

    // Texts (AE, CS, DS, IS, LO, PN, SH, UI, ...), padded to even length.
    DicomFileMaker& Text(std::uint16_t group, std::uint16_t element, std::string_view vr,
                         std::string_view value);
    DicomFileMaker& US(std::uint16_t group, std::uint16_t element, std::vector<std::uint16_t> values);
    DicomFileMaker& UL(std::uint16_t group, std::uint16_t element, std::vector<std::uint32_t> values);
    DicomFileMaker& FL(std::uint16_t group, std::uint16_t element, std::vector<float> values);
    DicomFileMaker& FD(std::uint16_t group, std::uint16_t element, std::vector<double> values);
    // Any VR with the value bytes as given (no padding).
    DicomFileMaker& Bytes(std::uint16_t group, std::uint16_t element, std::string_view vr,
                          std::vector<std::uint8_t> value);
    // An element whose length field says `length` whatever follows (for undefined lengths and lies).
    DicomFileMaker& Header(std::uint16_t group, std::uint16_t element, std::string_view vr,
                           std::uint32_t length);
    // A sequence of the given items; `undefinedLength` for the sequence and its items.
    DicomFileMaker& Sequence(std::uint16_t group, std::uint16_t element, std::vector<DicomFileMaker> items,
                             bool undefinedLength);
    // Bytes appended as they stand.
    DicomFileMaker& Raw(std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> DataSet(Encoding encoding) const;
    // Preamble, "DICM", file meta group (transfer syntax of `encoding`, padded; or `transferSyntax` when
    // given, written as it stands, so that a UID can be left unpadded or padded with a space), data.
    std::vector<std::uint8_t> Part10(Encoding encoding, std::string_view transferSyntax = {}) const;

    static void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

    // ---- Phantoms
    struct PhantomOptions {
        PhantomShapes::Kind kind = PhantomShapes::Kind::Head;
        int size = 32;  // size x size pixels, size slices
        std::string studyUid = "1.2.826.0.1.3680043.9.7433.1";
        std::string seriesUid = "1.2.826.0.1.3680043.9.7433.1.1";
        Encoding encoding = Encoding::ExplicitLittle;
    };
    // The slice z of the phantom as one file's data set (with its position).
    static DicomFileMaker PhantomSlice(const PhantomOptions& options, int z);
    // One file per slice into `folder`, named so that the order on disk is not the slice order; their paths
    // in slice order.
    static std::vector<std::filesystem::path> WritePhantomSeries(const std::filesystem::path& folder,
                                                                 const PhantomOptions& options);
    // Every slice in one multi-frame file.
    static void WritePhantomMultiFrame(const std::filesystem::path& file, const PhantomOptions& options);
    // The stored value of a phantom value.
    static std::int16_t StoredValue(float value);

private:
    struct Entry {
        std::uint16_t group = 0, element = 0;
        std::string vr;
        std::vector<std::uint8_t> value;
        bool headerOnly = false;
        std::uint32_t length = 0;
        bool raw = false;
        bool sequence = false;
        bool undefinedLength = false;
        std::vector<DicomFileMaker> items;
    };
    std::vector<Entry> entries_;
};

}  // namespace Tavrisk::Support
