// VXL2Volume: reads a VXL scan file into a `Volume` whose texture is a 3D texture of one 16-bit float channel
// (RHalf), and into a scan description (`DcmInfo`).
//
// A VXL file is a 23-byte little-endian header (5 bytes that are not interpreted, the voxel sizes dx, dy, dz
// as 32-bit floats, the voxel counts nx, ny, nz as 16-bit signed integers) followed by nx x ny x nz half
// floats, x fastest, then y, then z. The voxels go to the texture exactly as stored: nothing is converted,
// scaled or scanned. The description gets the counts, the sizes and the format INT16; everything else keeps
// an empty record's value (so a VXL scan reads as head first prone, transverse).
//
// A read refuses, before it allocates anything for the voxels: a path that is not a regular file (opened
// without blocking, so a FIFO cannot hang it; logged), counts below 1 or above 2048 (with the
// "Couldn't create Texture3D(" log line that a texture the device refuses, or one that refuses the voxel
// data, also gets), voxel sizes that are not positive normal finite floats (zero, -0, negative, denormal,
// infinite, not a number) or whose extent (count x size) overflows a float (logged), a file shorter than its
// header and its 2 x nx x ny x nz voxel bytes, and a data part (everything after the header) of 2 GiB or
// more. Nothing beyond the file's size is ever read. Only the voxel bytes are read; bytes after them are
// ignored. With a graphics context the voxels are read a few layers at a time straight into the upload's
// buffer (never cleared first, never copied on the way), so the volume is never held in memory beside the
// device's copy and no CPU copy stays behind.
//
// Main thread only (the upload needs the graphics context).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/graphics/Texture3D.h"
#include "foundation/Events.h"
#include "viewer/data/DICOM.h"
#include "viewer/data/PlanarConfiguration.h"
#include "viewer/data/Ref.h"
#include "viewer/data/Volume.h"
#include "viewer/data/VolumeTextureFormat.h"

namespace Tavrisk {

class VXL2Volume {
public:
    // Bytes before the voxels.
    static constexpr int HeaderSize = 23;
    // The largest voxel count per axis.
    static constexpr int MaxCount = 2048;

    // Makes the volume's texture for the counts read; nullptr refuses them. The engine's 3D texture by
    // default (tests hand in one that refuses its data).
    std::function<std::shared_ptr<Engine::Texture3D>(int nx, int ny, int nz)> textureMaker =
        [](int nx, int ny, int nz) {
            return Engine::Texture3D::Create(nx, ny, nz, Engine::TextureFormat::RHalf);
        };

    // The results of the last read: a new Volume and an empty description until then.
    Tavrisk::Volume Volume;
    DICOM::DcmInfo DcmInfo;

    // Reads `fName` (made absolute against the current folder). `returned` gets 1 when the volume was read
    // and its texture made, else 0; `completed` becomes true when the read has ended, however it ended. The
    // format, the progress event and the planar configuration are accepted and ignored. The routine never
    // waits: it has ended when the call that starts it returns, so the holders may live on the caller's
    // stack and be read right after.
    Engine::Routine LoadFile(std::string fName, VolumeTextureFormat forceTextureFormat,
                             FloatEvent* loadingProgressChanged, PlanarConfiguration planarConfig,
                             Ref<bool>& completed, Ref<int>& returned);

private:
    // The read itself; its result code.
    int Read(const std::string& fName);
};

}  // namespace Tavrisk
