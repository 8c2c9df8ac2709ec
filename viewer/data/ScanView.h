// ScanView: names the viewer's four views (the three slice views and the 3D view) for cameras, full-screen
// switching and orientation.
//
// The view-switching controls keep their own, differently ordered enumeration; the two are never converted
// into each other. A plain value: any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class ScanView : std::int32_t {
    Coronal = 0,
    Sagittal = 1,
    Transverse = 2,
    Volume = 3,
};

}  // namespace Tavrisk
