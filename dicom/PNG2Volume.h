// PNG2Volume: builds a Volume from a stack of PNG or JPEG images, one image per slice.
//
// Given one image, it takes every file of the same folder (top level) whose extension is the same, written
// the same way (".png" and ".PNG" differ), orders them by name without extension (NumStrComparer: numeric
// names by value, then the others ignoring case), decodes one per frame and places them centred in a 3D
// texture whose sides are padded to powers of two; voxels outside the images stay (0, 0, 0, 0). The texture
// format is the decoder's (RGBA32 for PNG, RGB24 for JPEG) unless one is forced. An image of the stack that
// cannot be read or decoded, or whose size differs from the first image's, ends the load with 0.
//
// Outcome: `returned` 1 loaded, 0 failed; `completed` true on every ending; progress through
// `loadingProgressChanged` (0 after the first image, then 1/n, 2/n, ...). Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "foundation/Events.h"
#include "viewer/data/Ref.h"
#include "viewer/data/Volume.h"
#include "viewer/data/VolumeTextureFormat.h"

namespace Tavrisk {

class PNG2Volume {
public:
    // The volume of the last load; none before the first.
    std::optional<Tavrisk::Volume> volume;

    // Loads the stack of `fName`; resumed once per frame until it ends (images + 1 frames). The event and
    // the holders must outlive the routine.
    Engine::Routine loadFile(std::string fName, VolumeTextureFormat forceTextureFormat,
                             FloatEvent& loadingProgressChanged, Ref<bool>& completed, Ref<int>& returned);
};

}  // namespace Tavrisk
