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
#include <string>
#include <vector>

#include "viewer/PlanarConfiguration.h"

namespace Tavrisk {

class DICOM {
public:
    DICOM() = delete;

    // ---- Enumerations
    // ------------------------------------------------------------------------------------------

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

    // ---- The scan description
    // ----------------------------------------------------------------------------------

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
    };

    // ---- The shown scan
    // ----------------------------------------------------------------------------------------

    // The description of the scan being shown. Replace it as a whole; never edit a record a reader handed
    // over.
    static DcmInfo info;

    // The scan orientation of `info`.
    static ScanOrientation getScanOrientation();

    // The axis vectors of the scan planes for the orientation of `info`, three triples: Sagtial
    // (0,1,0, 0,0,1, 1,0,0), Coronal (0,1,0, 1,0,0, 0,0,1); absent for every other orientation.
    static std::optional<std::array<std::int32_t, 9>> getScanPlaneNormals();
};

}  // namespace Tavrisk
