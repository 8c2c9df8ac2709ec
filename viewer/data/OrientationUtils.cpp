#include "viewer/data/OrientationUtils.h"

#include <array>
#include <cstdint>

#include "viewer/data/DICOM.h"

namespace Tavrisk {
namespace {

using Orientation = DICOM::ScanOrientation;
using Position = DICOM::PatientPosition;

constexpr int kPositions = 16;

// Column of the inversion and rotation tables; `None`, `NoTag` and unknown orientations share the last.
enum Column { kTransverse = 0, kSagtial = 1, kCoronal = 2, kNoOrientation = 3 };

Column ColumnOf(Orientation orientation) {
    switch (orientation) {
        case Orientation::Transverse:
            return kTransverse;
        case Orientation::Sagtial:
            return kSagtial;
        case Orientation::Coronal:
            return kCoronal;
        default:
            return kNoOrientation;
    }
}

// Row of the inversion and rotation tables; an unknown position reads as HFS.
int RowOf(Position position) {
    const auto row = static_cast<std::int32_t>(position);
    return row >= 0 && row < kPositions ? row : static_cast<int>(Position::HFS);
}

// ---- Plane normals ----

constexpr Engine::Vector3 kX{1.0f, 0.0f, 0.0f};
constexpr Engine::Vector3 kY{0.0f, 1.0f, 0.0f};
constexpr Engine::Vector3 kZ{0.0f, 0.0f, 1.0f};

// Normals of the coronal, sagittal and transverse views, in `ScanView` order.
struct ViewNormals {
    Engine::Vector3 coronal, sagittal, transverse;
};

// The four position groups: prone and supine head or feet first; head or feet first decubitus; left or right
// first; anterior or posterior first.
int GroupOf(Position position) {
    switch (position) {
        case Position::HFDR:
        case Position::HFDL:
        case Position::FFDR:
        case Position::FFDL:
            return 2;
        case Position::LFP:
        case Position::LFS:
        case Position::RFP:
        case Position::RFS:
            return 3;
        case Position::AFDR:
        case Position::AFDL:
        case Position::PFDR:
        case Position::PFDL:
            return 4;
        default:  // HFP, HFS, FFP, FFS and unknown positions
            return 1;
    }
}

ViewNormals NormalsOf(int group, Orientation orientation) {
    // Rows by group: the Transverse, Sagtial and Coronal rows, then the row that `None` and `NoTag` share.
    static constexpr ViewNormals kGroup1[] = {{kY, kX, kZ}, {kX, kZ, kY}, {kZ, kX, kY}, {kY, kX, kZ}};
    static constexpr ViewNormals kGroup2[] = {{kX, kY, kZ}, {kX, kZ, kY}, {kZ, kX, kY}, {kX, kY, kZ}};
    static constexpr ViewNormals kGroup3[] = {{kY, kX, kZ}, {kY, kZ, kX}, {kZ, kX, kY}, {kY, kZ, kX}};
    static constexpr ViewNormals kGroup4[] = {{kY, kX, kZ}, {kX, kZ, kY}, {kZ, kY, kX}, {kZ, kY, kX}};
    const int column = ColumnOf(orientation);
    switch (group) {
        case 2:
            return kGroup2[column];
        case 3:
            return kGroup3[column];
        case 4:
            return kGroup4[column];
        default:
            return kGroup1[column];
    }
}

// ---- Plane inversion ----

// The views whose offset a cell inverts, as bits.
constexpr std::uint8_t C = 1;  // coronal
constexpr std::uint8_t S = 2;  // sagittal
constexpr std::uint8_t T = 4;  // transverse

// By position (rows in enumeration order) and column (Transverse, Sagtial, Coronal, None/NoTag).
constexpr std::array<std::array<std::uint8_t, 4>, kPositions> kInverted{{
    {0, C | T, C | S | T, 0},                  // HFP
    {0, S | T, T, 0},                          // HFS
    {S, S | T, T, S},                          // HFDR
    {S, C | T, C | S | T, S},                  // HFDL
    {C | S | T, S | T, T, C | S | T},          // FFDR
    {C | S | T, C | T, C | S | T, C | S | T},  // FFDL
    {S | T, C | T, C | S | T, S | T},          // FFP
    {S | T, S | T, T, S | T},                  // FFS
    {0, C | S | T, T, C | S | T},              // LFP
    {C | S, C, C | S | T, C},                  // LFS
    {C | S, S, C | S | T, S},                  // RFP
    {0, T, T, T},                              // RFS
    {C | S, C | T, C | T, C | T},              // AFDR
    {0, S | T, 0, 0},                          // AFDL
    {0, S | T, C | S, C | S},                  // PFDR
    {C | S, C | T, S | T, S | T},              // PFDL
}};

std::uint8_t BitOf(ScanView view) {
    switch (view) {
        case ScanView::Coronal:
            return C;
        case ScanView::Sagittal:
            return S;
        case ScanView::Transverse:
            return T;
        default:
            return 0;
    }
}

// ---- Volume rotation ----

// Euler angles (x, y, z) in degrees by position and column (Transverse, Sagtial, Coronal).
constexpr std::array<std::array<Engine::Vector3, 3>, kPositions> kRotation{{
    {{{0, 0, 180}, {180, 90, -90}, {-90, 0, 0}}},   // HFP
    {{{0, 0, 180}, {0, 90, -90}, {90, 0, 180}}},    // HFS
    {{{0, 0, -90}, {0, 90, -90}, {90, 0, 180}}},    // HFDR
    {{{0, 0, -90}, {0, -90, 90}, {-90, 0, 0}}},     // HFDL
    {{{180, 0, -90}, {0, 90, -90}, {90, 0, 180}}},  // FFDR
    {{{0, 180, 90}, {0, -90, 90}, {-90, 0, 0}}},    // FFDL
    {{{0, 180, 180}, {0, -90, 90}, {-90, 0, 0}}},   // FFP
    {{{0, 180, 180}, {0, 90, -90}, {90, 180, 0}}},  // FFS
    {{{0, 0, 180}, {0, 90, 0}, {90, 0, 180}}},      // LFP
    {{{0, 0, 0}, {0, -90, 0}, {-90, 0, 0}}},        // LFS
    {{{0, 0, 0}, {0, 90, 180}, {-90, 0, 0}}},       // RFP
    {{{0, 0, 180}, {180, 90, 0}, {90, 0, 180}}},    // RFS
    {{{0, 0, 0}, {0, -90, 90}, {-90, 0, 90}}},      // AFDR
    {{{0, 0, 180}, {0, 90, -90}, {90, -90, 0}}},    // AFDL
    {{{0, 0, 180}, {0, 90, -90}, {-90, 0, -90}}},   // PFDR
    {{{0, 0, 0}, {0, -90, 90}, {90, 0, -90}}},      // PFDL
}};

}  // namespace

Engine::Vector3 OrientationUtils::CalculatePlaneNormals(ScanView scanView) {
    const ViewNormals normals = NormalsOf(GroupOf(DICOM::info.patientPosition), DICOM::getScanOrientation());
    switch (scanView) {
        case ScanView::Coronal:
            return normals.coronal;
        case ScanView::Sagittal:
            return normals.sagittal;
        case ScanView::Transverse:
            return normals.transverse;
        default:  // the 3D view has no cutting plane
            return Engine::Vector3::zero;
    }
}

bool OrientationUtils::OrientationPlaneInverse(ScanView scanView, bool currentInvserse) {
    const std::uint8_t inverted =
        kInverted[RowOf(DICOM::info.patientPosition)][ColumnOf(DICOM::getScanOrientation())];
    return (inverted & BitOf(scanView)) != 0 ? !currentInvserse : currentInvserse;
}

Engine::Vector3 OrientationUtils::CalculateScanObjectTransformation() {
    const Column column = ColumnOf(DICOM::getScanOrientation());
    if (column == kNoOrientation)
        return Engine::Vector3::zero;
    return kRotation[RowOf(DICOM::info.patientPosition)][column];
}

}  // namespace Tavrisk
