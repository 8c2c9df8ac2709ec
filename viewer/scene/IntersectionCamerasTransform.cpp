/*
 * Takes the slice-camera rig out from under the volume around a rotation, so that turning the
 * volume does not turn the cameras. Both loader events reach the rig through a handle that is
 * tested first. A path change runs the reset alone; a finished load runs the reset, then applies
 * the scan's rotation if the load succeeded. Without a volume, what remains is setting the rig's
 * local scale to one.
 */
#include "viewer/scene/IntersectionCamerasTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "viewer/data/OrientationUtils.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {

void IntersectionCamerasTransform::OnStart() {
    Engine::Handle<IntersectionCamerasTransform> self = GetHandle<IntersectionCamerasTransform>();
    VolumeFileLoader::LoadingComplete().AddListener([self](bool loaded) {
        if (self)
            self->rotateIntersectionCameras(loaded);
    });
    VolumeFileLoader::dataPathChanged().AddListener([self](const std::string& path) {
        if (self)
            self->ResetVolumeIntersection(path);
    });
}

void IntersectionCamerasTransform::ResetVolumeIntersection(const std::string&) {
    Engine::Transform& rig = transform();
    Engine::Handle<Engine::Transform> volume =
        vc ? vc->volumeTransform() : Engine::Handle<Engine::Transform>();
    if (volume)
        rig.SetParent(volume->parent().Get(), true);
    rig.SetLocalScale({1, 1, 1});
    if (!volume)
        return;
    volume->SetRotation(Engine::Quaternion::identity);
    rig.SetParent(volume.Get(), true);
}

void IntersectionCamerasTransform::rotateIntersectionCameras(bool loaded) {
    ResetVolumeIntersection("");
    Engine::Transform& rig = transform();
    Engine::Handle<Engine::Transform> volume =
        vc ? vc->volumeTransform() : Engine::Handle<Engine::Transform>();
    if (volume) {
        // The reset has just put the rig under the volume, so it must come out again, or the
        // rotation below would carry the cameras along.
        rig.SetParent(volume->parent().Get(), true);
        if (loaded) {
            volume->SetRotation(
                Engine::Quaternion::Euler(OrientationUtils::CalculateScanObjectTransformation()));
            rig.SetParent(volume.Get(), true);
        }
    }
    rig.SetLocalScale({1, 1, 1});
}

}  // namespace Tavrisk
