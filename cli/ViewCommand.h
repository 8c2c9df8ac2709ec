// ViewCommand: `tavrisk view FILE [--out DIR] [--size WxH] [--crop ...] [--window MIN,MAX]`: opens a local
// VXL scan in the viewer's part of the scene (the loader, the volume, the 3D camera with the ray-casting
// renderer and the three slice cameras with the slice renderers), steps frames until the volume is shown and
// writes volume.png, transverse.png, sagittal.png and coronal.png into DIR (the current folder by default),
// printing their paths. Before the pictures, `--orbit`, `--zoom`, `--opacity`, `--brightness` and
// `--contrast` move the viewer's controls (ViewerTools) with scripted taps, drags and pinches, as a touch
// would.
//
// A file that does not load is reported with the loader's window text and exit code 1; bad arguments give 2.
// Main thread only.
#pragma once

#include <iosfwd>

namespace Tavrisk::Cli {

// `args` are the words after "view".
int RunView(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace Tavrisk::Cli
