/*
 * Assembles the objects that show one volume and keeps them aligned with the scan. `Build` makes
 * the volume's cube first, because the optional volume view and the slice cameras are then given
 * its handle. The slice cameras hang under one rig object, so turning and moving the rig carries
 * them together. The handles come back in the returned `ViewerScene`. `FollowScanOrientation`
 * works on those handles later and has to be called whenever the scan's orientation may have
 * changed, since nothing here calls it.
 */
#include "viewer/ViewerScene.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/math/Quaternion.h"
#include "viewer/OrientationUtils.h"
#include "viewer/VolumeComponent.h"
#include "viewer/VolumeFileLoader.h"
#include "viewer/VolumeIntersectionRenderer.h"
#include "viewer/VolumeRenderer.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;

struct SlicePose {
    const char* name;
    Vector3 axis;  // from the rig's centre to the camera, which looks back along it
    // Local to the rig, like `axis`, so it stays valid when the rig is turned with the volume.
    Quaternion rotation;
};

// Each slice camera looks along its plane normal of a head-first prone transverse scan.
SlicePose PoseOf(ScanView view) {
    switch (view) {
        case ScanView::Sagittal:
            return {"sagittal", {-1, 0, 0}, Quaternion::LookRotation({1, 0, 0})};
        // This camera looks along +y, so z is given as its up direction; an up along y would be
        // parallel to the view and leave the roll undetermined.
        case ScanView::Coronal:
            return {"coronal", {0, -1, 0}, Quaternion::LookRotation({0, 1, 0}, {0, 0, 1})};
        case ScanView::Transverse:
        case ScanView::Volume:
            break;
    }
    // Reached for `Transverse` and also for `Volume`, which has no slice plane of its own.
    return {"transverse", {0, 0, -1}, Quaternion::identity};
}

// Gives null as soon as one side is below 1, so options of 0 x 600 create no texture and the
// camera is handed a null target.
std::shared_ptr<Engine::RenderTexture> TargetFor(const ViewerScene::Options& options) {
    if (options.targetWidth < 1 || options.targetHeight < 1)
        return nullptr;
    return std::make_shared<Engine::RenderTexture>(options.targetWidth, options.targetHeight, 24);
}

}  // namespace

Handle<VolumeComponent> ViewerScene::BuildVolume(Engine::Scene& scene, const std::string& name,
                                                 const Vector3& position, bool withLoader) {
    Handle<SceneObject> object = scene.CreateObject(name);
    object->transform().SetPosition(position);
    object->AddComponent<Engine::MeshFilter>(Engine::Mesh::Cube());
    object->AddComponent<Engine::MeshRenderer>();
    Handle<VolumeComponent> volume = object->AddComponent<VolumeComponent>();
    if (withLoader)
        object->AddComponent<VolumeFileLoader>()->loadOnStartup = false;
    return volume;
}

ViewerScene ViewerScene::Build(Engine::Scene& scene, const Options& options) {
    ViewerScene parts;
    parts.volume = BuildVolume(scene, options.volumeName, Vector3::zero, options.withLoader);
    parts.volumeObject = parts.volume->sceneObject().GetHandle();
    if (options.withLoader)
        parts.loader = parts.volumeObject->GetComponent<VolumeFileLoader>();

    if (options.withVolumeView) {
        parts.viewObject = scene.CreateObject("VolumeView");
        parts.viewCamera = parts.viewObject->AddComponent<Engine::Camera>();
        parts.viewTarget = TargetFor(options);
        parts.viewCamera->SetTargetTexture(parts.viewTarget);
        parts.volumeRenderer = parts.viewObject->AddComponent<VolumeRenderer>();
        parts.volumeRenderer->SetVolumeObjects({parts.volume});
    }

    // The rig is created even when `sliceViews` is empty; a view listed twice gets two cameras.
    parts.sliceRig = scene.CreateObject("IntersectionCameras");
    for (ScanView view : options.sliceViews) {
        const SlicePose pose = PoseOf(view);
        Handle<SceneObject> object = scene.CreateObject(pose.name, parts.sliceRig);
        // With a `sliceDistance` of 2 the sagittal camera sits at (-2, 0, 0) and looks along +x,
        // back through the rig's centre.
        object->transform().SetLocalPosition(pose.axis * options.sliceDistance);
        object->transform().SetLocalRotation(pose.rotation);
        Slice slice{view, object->AddComponent<Engine::Camera>(), {}, TargetFor(options)};
        slice.camera->SetOrthographic(true);
        slice.camera->SetTargetTexture(slice.target);
        slice.renderer = object->AddComponent<VolumeIntersectionRenderer>();
        slice.renderer->volumeComponent = parts.volume;
        slice.renderer->SetScanView(view);
        parts.slices.push_back(std::move(slice));
    }
    return parts;
}

// Turns the volume first, then copies its rotation and position to the rig, so the slice cameras
// keep their place relative to the volume. The scale is not copied.
void ViewerScene::FollowScanOrientation() const {
    if (!volumeObject)
        return;
    volumeObject->transform().SetRotation(
        Quaternion::Euler(OrientationUtils::CalculateScanObjectTransformation()));
    if (sliceRig) {
        sliceRig->transform().SetRotation(volumeObject->transform().rotation());
        sliceRig->transform().SetPosition(volumeObject->transform().position());
    }
}

}  // namespace Tavrisk
