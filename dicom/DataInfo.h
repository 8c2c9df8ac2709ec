// DataInfo: a plain record of a scan's kind, voxel counts and voxel sizes. Declared for the readers' callers;
// nothing in the system makes or reads one. Any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class ScanType : std::int32_t {
    Dicom = 0,
    Nifti = 1,
};

struct DataInfo {
    ScanType scanType = ScanType::Dicom;
    std::int32_t nx = 0, ny = 0, nz = 0;    // voxel counts
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;  // voxel sizes
};

}  // namespace Tavrisk
