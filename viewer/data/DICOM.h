// DICOM: the description of a scan (`DcmInfo`), the one process-wide description of the scan being shown
// (`info`), the enumerations the description uses, and two queries on the shown scan's orientation.
//
// The VXL reader and the DICOM reader fill descriptions; the loader installs the shown scan's description in
// `info`, replacing the record as a whole (an empty one when a load begins, the reader's on success), and the
// orientation queries read `info` each time they are asked. `info` is never absent: it starts as an empty
// record, and the test reset of the static state puts an empty record back. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "viewer/data/PlanarConfiguration.h"

namespace Tavrisk {

class DICOM {
public:
    DICOM() = delete;

    // ---- Enumerations ----

    // The plane in which the slices were taken. `None`: a source without orientation; `NoTag` is produced
    // by none of our readers.
    enum class ScanOrientation : std::int32_t {
        Transverse = 0,
        Sagtial = 1,
        Coronal = 2,
        None = 3,
        NoTag = 4,
    };

    // The defined terms of the Patient Position attribute, in their order.
    enum class PatientPosition : std::int32_t {
        HFP = 0,    // head first, prone
        HFS = 1,    // head first, supine
        HFDR = 2,   // head first, decubitus right
        HFDL = 3,   // head first, decubitus left
        FFDR = 4,   // feet first, decubitus right
        FFDL = 5,   // feet first, decubitus left
        FFP = 6,    // feet first, prone
        FFS = 7,    // feet first, supine
        LFP = 8,    // left first, prone
        LFS = 9,    // left first, supine
        RFP = 10,   // right first, prone
        RFS = 11,   // right first, supine
        AFDR = 12,  // anterior first, decubitus right
        AFDL = 13,  // anterior first, decubitus left
        PFDR = 14,  // posterior first, decubitus right
        PFDL = 15,  // posterior first, decubitus left
    };

    // How sample values are read as grey or colour.
    enum class PhotometricInterpretationCode : std::int32_t {
        MONOCHROME1 = 0,
        MONOCHROME2 = 1,
        PALETTE_COLOR = 2,
        RGB = 3,
        HSV = 4,
        YBR_FULL = 5,
        ARGB = 6,
        CMYK = 7,
        YBR_FULL_422 = 8,
        YBR_PARTIAL_422 = 9,
        YBR_PARTIAL_420 = 10,
        YBR_ICT = 11,
        YBR_RCT = 12,
    };

    // Sample type of the voxel data. The values are bit patterns (the NIfTI-1 datatype codes), not a
    // sequence.
    enum class FormatCode : std::int32_t {
        DICOM_TYPE_UNKNOWN = 0,
        DICOM_TYPE_BINARY = 1,
        DICOM_TYPE_UINT8 = 2,
        DICOM_TYPE_INT16 = 4,
        DICOM_TYPE_INT32 = 8,
        DICOM_TYPE_FLOAT32 = 16,
        DICOM_TYPE_RGB24 = 128,
        DICOM_TYPE_INT8 = 256,
        DICOM_TYPE_UINT16 = 512,
        DICOM_TYPE_UINT32 = 768,
        DICOM_TYPE_RGBA32 = 2304,
    };

    // ---- The scan description ----

    // A plain record. A new one has every number 0, every array and text absent and every enumeration at its
    // member of value 0, so a scan whose reader sets neither (a VXL scan) reads as head first prone (HFP) and
    // transverse.
    class DcmInfo {
    public:
        std::int32_t nx = 0;               // voxels along x (image columns)
        std::int32_t ny = 0;               // voxels along y (image rows)
        std::int32_t nz = 0;               // voxels along z (slices)
        float dx = 0.0f;                   // voxel size along x (the source's units; millimetres for DICOM)
        float dy = 0.0f;                   // voxel size along y
        float dz = 0.0f;                   // voxel size along z (slice spacing)
        std::int32_t numVoxels = 0;        // pixel data length / bytesPerVoxel
        std::int32_t bytesPerVoxel = 0;    // numChannels * bytesPerChannel
        std::int32_t bytesPerChannel = 0;  // bits allocated / 8, rounded up
        std::int32_t numChannels = 0;      // samples per pixel (1 for grey values)
        std::int32_t bitsStored = 0;       // significant bits per channel
        std::int32_t pixelRepresentation = 0;  // 0 unsigned, 1 signed (two's complement) samples
        std::int32_t pixelDataLength = 0;      // bytes of pixel data
        // The six direction cosines of the image rows and columns (row x, y, z, then column x, y, z).
        std::optional<std::vector<float>> imageOrientationPatient;
        // The mean step between the positions of successive slices (x, y, z).
        std::optional<std::vector<float>> averageSpacing;
        std::optional<std::string> seriesUUID;  // the series the slices belong to
        DICOM::PatientPosition patientPosition = DICOM::PatientPosition::HFP;
        // Capitalised, unlike its neighbours, as the readers and the orientation tables name it.
        DICOM::ScanOrientation ScanOrientation = DICOM::ScanOrientation::Transverse;
        DICOM::PhotometricInterpretationCode photometricInterpretation =
            DICOM::PhotometricInterpretationCode::MONOCHROME1;
        Tavrisk::PlanarConfiguration planarConfiguration = Tavrisk::PlanarConfiguration::Native;
        DICOM::FormatCode format = DICOM::FormatCode::DICOM_TYPE_UNKNOWN;
        std::optional<std::string> windowingWidth;   // first value of the recommended window width, as text
        std::optional<std::string> windowingCenter;  // first value of the recommended window centre, as text
        float rescaleSlope = 0.0f;                   // stored value to output value: slope
        float rescaleIntercept = 0.0f;               // and intercept
        float smallestImagePixelValue = 0.0f;        // smallest output value of the volume
        float largestImagePixelValue = 0.0f;         // largest output value of the volume

        // Fills this description from the header of the DICOM file `fName` and publishes the file's element
        // map as `DICOM::tags`: 1 when filled, else 0 with one log line saying why (the fields written so far
        // stay). `needsSwapping`: the host is big-endian. Defined by the DICOM reader (tavrisk_dicom).
        std::int32_t getDcmInfo(const std::string& fName, bool needsSwapping);
    };

    // ---- The shown scan ----

    // The description of the scan being shown. Replace it as a whole; never edit a record a reader handed
    // over.
    static DcmInfo info;

    // The scan orientation of `info`.
    static ScanOrientation getScanOrientation();

    // The axis vectors of the scan planes for the orientation of `info`, three triples: Sagtial
    // (0,1,0, 0,0,1, 1,0,0), Coronal (0,1,0, 1,0,0, 0,0,1); absent for every other orientation.
    static std::optional<std::array<std::int32_t, 9>> getScanPlaneNormals();

    // ---- The DICOM reader ----
    // Declared here so that callers reach the reader as DICOM::..., defined in the DICOM reader's library
    // (tavrisk_dicom, dicom/); the viewer itself uses none of it. The parser keeps no state and may run on
    // any thread; the description and `tags` belong to the main thread.

    // Results of getByteOrder.
    static constexpr std::int32_t LSB_FIRST = 1;  // the host stores the least significant byte first
    static constexpr std::int32_t MSB_FIRST = 2;  // the host stores the most significant byte first

    // The result of parsing one file's header: keyword to value text, always with "FilePath" and
    // "FileName", and with "PixelDataAt" (or "FloatPixelDataAt", "DoubleFloatPixelDataAt": offset and length
    // joined by a backslash) when the pixel data was found.
    using ElementMap = std::unordered_map<std::string, std::string>;

    // The data dictionary: key (element << 16) | group, the four tag bytes of a little-endian data set read
    // as one 32-bit integer; value the VR (two letters) followed by the keyword. Built once, never changed.
    static const std::unordered_map<std::uint32_t, std::string>& dicomDict;

    // The element map of the file last passed to DcmInfo::getDcmInfo; none until then, and none again after
    // a file whose elements were not read.
    static std::optional<ElementMap> tags;

    // The element map of the file's header (the first 16 MiB at most): a Part 10 file (preamble and "DICM")
    // or a raw data set that starts with a group 0008 element in implicit VR little endian. None for a
    // missing or unreadable file, a path containing ".zip", or a file that is neither.
    static std::optional<ElementMap> getElementsOfFile(const std::string& fName, bool needsSwapping);
    // The text of the value of `length` bytes at `index` of `arr`, by its VR; the empty text when the value
    // does not lie within `arr`. With `needsSwapping` the bytes of each number are reversed in `arr` first.
    static std::string getElemValueAsString(std::span<std::uint8_t> arr, std::uint64_t index,
                                            std::string_view vr, std::uint32_t length, bool needsSwapping);
    // Whether the file has "DICM" at 128 or starts with the bytes 08 00.
    static bool isDICOM(const std::string& fName);
    // LSB_FIRST on a little-endian host, MSB_FIRST on a big-endian one.
    static std::int32_t getByteOrder();
    // Reverses the bytes of each of `numElements` elements of `numBytes` bytes (2, 4 or 8) from byte
    // `startIndex` on; elements that do not lie within `array` are left alone.
    static void swapBytes(std::int64_t numElements, std::int32_t numBytes, std::span<std::uint8_t> array,
                          std::int64_t startIndex);
    // Keep the low `bitsStored` bits of each of `numElements` samples of 1, 2 or 4 bytes from sample
    // `startIndex` on: the bits above are cleared, or with `signedSamples` filled with the sign bit (bit
    // bitsStored - 1). A `bitsStored` outside 1 to the sample width leaves the samples alone.
    static void maskBits8(std::int32_t bitsStored, std::int64_t numElements, std::span<std::uint8_t> array,
                          std::int64_t startIndex, bool signedSamples = false);
    static void maskBits16(std::int32_t bitsStored, std::int64_t numElements, std::span<std::uint8_t> array,
                           std::int64_t startIndex, bool signedSamples = false);
    static void maskBits32(std::int32_t bitsStored, std::int64_t numElements, std::span<std::uint8_t> array,
                           std::int64_t startIndex, bool signedSamples = false);
    // pixelValue * slopeValue + interceptValue.
    static float getHuValue(float pixelValue, float interceptValue, float slopeValue);
    // "(gggg,eeee)" in upper-case hexadecimal.
    static std::string tag2String(std::uint16_t group, std::uint16_t element);

    // Orders element maps by the text under `sortKey`: numbers first, by value, then texts ignoring case;
    // maps without `sortKey` come last.
    class DictStrStrComparer {
    public:
        explicit DictStrStrComparer(std::string iSortKey) : sortKey(std::move(iSortKey)) {}
        // Negative, 0 or positive.
        std::int32_t Compare(const ElementMap& d1, const ElementMap& d2) const;
        bool operator()(const ElementMap& d1, const ElementMap& d2) const { return Compare(d1, d2) < 0; }

        std::string sortKey;
    };
};

}  // namespace Tavrisk
