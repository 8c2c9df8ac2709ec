// ScanOpener: how `tavrisk view` opens the file it is given. A VXL scan goes to the viewer's loader; a DICOM
// file is assembled with its series (or its frames) by DCM2Volume, and a PNG or JPEG image with the other
// images of its folder by PNG2Volume, and the volume is then shown as the loader shows a VXL scan: the
// description in DICOM::info, LoadingComplete raised, the texture, channel weight and voxel size handed to
// the VolumeComponent, which is activated. The readers' progress is printed to `progress`; a failure shows
// the loader's window for its outcome code, prints the code and its meaning and raises LoadingComplete with
// false. Main thread only.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace Tavrisk {
class ViewerScene;
}  // namespace Tavrisk

namespace Tavrisk::Cli {

// Starts opening `file` in the viewer's part of the scene (which has begun); the scene's frames finish it.
// `onProgress` hears each progress report of the DICOM and image-stack readers (the VXL loader reports
// through its own event). `frameBudget` is the DICOM reader's (DCM2Volume::frameBudget).
void OpenScan(const ViewerScene& viewer, const std::string& file, std::ostream& progress,
              std::function<void(float)> onProgress = {}, double frameBudget = 0.0);

}  // namespace Tavrisk::Cli
