// DCM2Volume: turns DICOM data into a Volume with a 3D texture and a filled scan description.
//
// Given one file, it describes it (DcmInfo::getDcmInfo). A single-frame file brings in the other files of
// its folder that belong to the same study and series and have pixel data of the same length, ordered by
// slice location, else instance number, else position along the normal of the rows and columns (UIDs and
// file names say nothing of where a slice lies; they only order what has no position), with the slice
// spacing taken from their positions; a file that does not hold its whole slice is left out with a log
// line. The frames of a multi-frame file are its slices. Each slice of a series is read through its own
// rescale slope and intercept, expressed in the first file's stored values, so that the volume's
// normalisation spreads true values and the description's range stays the first file's. Then one slice per
// frame: read, inverted for MONOCHROME1, masked to BitsStored (sign-extended for signed samples), converted
// into the colour buffer; 16- and 32-bit data are normalised to 0..1 in a second pass, one slice per frame,
// and the texture is uploaded in the frame after (with a frame budget: several slices a frame, the
// normalisation done in the upload, which reads grey slices from their files again instead of keeping
// them).
//
// Outcome: `returned` 1 loaded, 0 failed, 2 a file not found when opened for its pixel data, 3 out of
// memory; `completed` true on every ending; progress through `loadingProgressChanged`. The 2048 limit and
// the bytes the files hold are checked before the volume's memory is taken, so a small file that claims
// gigabytes costs nothing; a file asked for that does not hold its slices ends the load with 0. A float
// volume whose values are all equal normalises to 0. The raw value range is tracked for every sample format,
// and a description without RescaleSlope keeps its field at 0 while the value range is computed with a slope
// of 1.
//
// The routine writes DICOM::tags; it must not run beside another description or assembly. Main thread only.
#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "foundation/Events.h"
#include "viewer/data/DICOM.h"
#include "viewer/data/PlanarConfiguration.h"
#include "viewer/data/Ref.h"
#include "viewer/data/Volume.h"
#include "viewer/data/VolumeTextureFormat.h"

namespace Tavrisk {

class DCM2Volume {
public:
    // The volume and the description of the last load.
    Tavrisk::Volume volume;
    DICOM::DcmInfo dcmInfo;

    // Above 0: as many slices a frame as fit in this many seconds, and grey data normalised on its way to the
    // device rather than in a second pass, for a caller that draws nothing while it loads. 0 (the default):
    // one slice a frame in each of the two passes.
    double frameBudget = 0.0;

    // Loads the data of `fName`; resumed once per frame until it ends. The event and the holders must
    // outlive the routine. `forceTextureFormat` and `planarConfig` other than Native replace the format and
    // the planar configuration of the file.
    Engine::Routine loadFile(std::string fName, VolumeTextureFormat forceTextureFormat,
                             FloatEvent& loadingProgressChanged, PlanarConfiguration planarConfig,
                             Ref<bool>& completed, Ref<int>& returned);
};

}  // namespace Tavrisk
