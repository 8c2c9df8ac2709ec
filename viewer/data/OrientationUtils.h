// OrientationUtils: turns the shown scan's patient position and scan orientation into what the views need:
// each slice view's cutting-plane normal, whether a slice view's plane offset is inverted, and the rotation
// that puts the volume object upright.
//
// The answers are fixed tables over the sixteen patient positions and five scan orientations; nothing is
// computed from the image orientation cosines. Holds no state: every call reads `DICOM::info` afresh, so a
// replaced description counts from the next call. A patient position outside the enumeration counts as head
// first supine (HFS) in the inversion and rotation tables and as head first in the normal table; a scan
// orientation outside the enumeration counts as `None`. Main thread only.
#pragma once

#include "engine/math/Vector3.h"
#include "viewer/data/ScanView.h"

namespace Tavrisk {

class OrientationUtils {
public:
    OrientationUtils() = delete;

    // The normal of the view's cutting plane: one of (1, 0, 0), (0, 1, 0), (0, 0, 1); (0, 0, 0) for `Volume`.
    static Engine::Vector3 CalculatePlaneNormals(ScanView scanView);

    // `currentInvserse`, negated when the shown scan's position and orientation invert the view's plane
    // offset. `Volume` is never inverted.
    static bool OrientationPlaneInverse(ScanView scanView, bool currentInvserse);

    // Euler angles in degrees (applied about z, then x, then y) of the volume object's world rotation;
    // (0, 0, 0) for the orientations `None` and `NoTag`.
    static Engine::Vector3 CalculateScanObjectTransformation();
};

}  // namespace Tavrisk
