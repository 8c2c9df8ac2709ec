// IntersectionCamerasTransform: keeps the rig of slice cameras (the object it sits on) aligned with the
// volume. After every completed load the volume is turned upright for the scan's orientation and the rig is
// put under the volume with its world pose kept, so the slice cameras keep their world alignment and follow
// later moves of the volume; after a failed load the rig stays beside the volume. A new scan path first
// levels the volume with the rig.
//
// Listens to `VolumeFileLoader::LoadingComplete` and `dataPathChanged` from its start for the life of the
// scene (a destroyed rig is not called). Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Tavrisk {

class VolumeComponent;

class IntersectionCamerasTransform : public Engine::Component {
public:
    // The volume whose transform the rig follows.
    Engine::Handle<VolumeComponent> vc;

    // The rig beside the volume, the volume levelled, the rig back under it (world poses kept).
    void ResetVolumeIntersection(const std::string& args);
    // As above, then the volume turned by the scan's orientation when `loaded`, with the rig under it.
    void rotateIntersectionCameras(bool loaded);

    void OnStart() override;
};

}  // namespace Tavrisk
