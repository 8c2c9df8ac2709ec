/*
 * Assembles the viewer in two passes. Build makes the volume first, since the ray caster and the
 * slice renderers take its handle, then the cameras, and keeps the handles in the returned object.
 * BuildTools reads those handles to hang the crop box and markers under the volume, put the
 * alignment on the rig and wire the views to the full-screen switch and the slicer. Each slice's
 * cross gets a SliceCanvas, which keeps the canvas scale in step with the offsets the slicer
 * sends, so the two formulas must change together.
 */
#include "viewer/scene/ViewerScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "viewer/data/OrientationUtils.h"
#include "viewer/render/VolumeIntersectionRenderer.h"
#include "viewer/render/VolumeRenderer.h"
#include "viewer/scene/FullscreenController.h"
#include "viewer/scene/IntersectionCamerasTransform.h"
#include "viewer/scene/IntersectionSlicer.h"
#include "viewer/tools/Crosshairs.h"
#include "viewer/tools/VertHandler.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;

struct SlicePose {
    const char* name;
    Vector3 axis;  // from the rig's centre to the camera, which looks back along it
    Quaternion rotation;
};

// Each slice camera looks along its plane normal of a head-first prone transverse scan.
SlicePose PoseOf(ScanView view) {
    switch (view) {
        case ScanView::Sagittal:
            return {"sagittal", {-1, 0, 0}, Quaternion::LookRotation({1, 0, 0})};
        case ScanView::Coronal:
            // The look direction is y itself, so up is given as z; an up along y would be parallel
            // to it and leave the roll open.
            return {"coronal", {0, -1, 0}, Quaternion::LookRotation({0, 1, 0}, {0, 0, 1})};
        case ScanView::Transverse:
        // A Volume entry among the slice views would share the transverse pose and name.
        case ScanView::Volume:
            break;
    }
    return {"transverse", {0, 0, -1}, Quaternion::identity};
}

std::shared_ptr<Engine::RenderTexture> TargetFor(const ViewerScene::Options& options) {
    if (options.targetWidth < 1 || options.targetHeight < 1)
        return nullptr;
    // No depth buffer: each view's camera draws its scene into a pass target of its own (with one), and
    // its picture reaches this target through copies and overlays that test no depth.
    return std::make_shared<Engine::RenderTexture>(options.targetWidth, options.targetHeight, 0);
}

// ---- Tools ----

// Keeps a slice view's canvas (drawn through its camera) just in front of the camera and facing it, in canvas
// units chosen so that the slicer's cross offsets (plane offset x pixel height / orthographic size) land
// where the planes cut the volume; the cross's lines are kept two pixels wide and longer than the view.
class SliceCanvas : public Engine::Component {
public:
    Handle<Engine::Camera> camera;
    Handle<VolumeComponent> volume;
    Handle<Crosshairs> cross;

    void OnStart() override { Place(); }
    // Repeated after start because the camera's size, pixel height and pose and the volume's scale
    // may change from frame to frame.
    void OnLateUpdate() override { Place(); }

private:
    void Place() {
        if (!camera)
            return;
        const Engine::Transform& eye = camera->transform();
        const float pixels = static_cast<float>(std::max(camera->pixelHeight(), 1));
        const float width = static_cast<float>(std::max(camera->pixelWidth(), 1));
        // Only x is read, so the volume's scale is taken as uniform; the sign is dropped so that a
        // mirrored volume does not mirror the canvas.
        float s = volume ? std::abs(volume->transform().localScale().x) : 1.0f;
        // Written as a negated comparison so that NaN, for which s > 0 is false, is caught along
        // with 0.
        if (!(s > 0.0f) || !std::isfinite(s))
            s = 1.0f;
        // A cross offset of o x pixels / size, times k, leaves o x s, the plane's distance in the
        // world. With s 2, size 0.5 and 600 pixels, offset 0.1 is 120 canvas units and k is 1/600,
        // so the line sits at 0.2.
        const float k = s * camera->orthographicSize() / pixels;  // world units per canvas unit
        // The slice camera is orthographic, so the distance of 1 does not change the canvas's size
        // on screen. The canvas is created without a parent, which makes the local scale its world
        // scale.
        transform().SetPosition(eye.position() + eye.forward() * 1.0f);
        transform().SetRotation(eye.rotation());
        transform().SetLocalScale({k, k, k});
        // The view is 2 x size world units high, which makes one pixel 2 x size / pixels, or 2 / s
        // canvas units once divided by k.
        const float unitsPerPixel = 2.0f / s;
        // Four times the longer side reaches twice that side both ways from the line's middle, so
        // it still spans the view when the cross is at an edge.
        const float length = 4.0f * std::max(width, pixels) * unitsPerPixel;
        if (cross) {
            if (cross->rightTransform)
                cross->rightTransform->SetSizeDelta({length, 2.0f * unitsPerPixel});
            if (cross->upTransform)
                cross->upTransform->SetSizeDelta({2.0f * unitsPerPixel, length});
        }
    }
};

// One line of a cross, with the child whose position the cross reads.
Handle<Engine::RectTransform> MakeLine(Engine::Scene& scene, const char* name,
                                       const Handle<SceneObject>& cross, const Engine::Color& colour) {
    Handle<SceneObject> line = scene.CreateObject<Engine::RectTransform>(name, cross);
    line->AddComponent<Engine::Image>()->SetColor(colour);
    scene.CreateObject<Engine::RectTransform>("Handle", line);
    // The object was created with a RectTransform as its transform, so the cast finds it.
    return Handle<Engine::RectTransform>(dynamic_cast<Engine::RectTransform*>(&line->transform()));
}

Handle<Crosshairs> MakeCross(Engine::Scene& scene, const ViewerScene& parts, const ViewerScene::Slice& slice,
                             const std::string& name) {
    Handle<SceneObject> canvasObject = scene.CreateObject<Engine::RectTransform>(name + "Canvas");
    Handle<Engine::Canvas> canvas = canvasObject->AddComponent<Engine::Canvas>();
    canvas->SetRenderMode(Engine::Canvas::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(slice.camera);
    Handle<SceneObject> crossObject =
        scene.CreateObject<Engine::RectTransform>(name + "Crosshairs", canvasObject);
    Handle<Crosshairs> cross = crossObject->AddComponent<Crosshairs>();
    const Engine::Color colour(1.0f, 0.8f, 0.2f, 0.9f);
    cross->rightTransform = MakeLine(scene, "Horizontal", crossObject, colour);
    cross->upTransform = MakeLine(scene, "Vertical", crossObject, colour);
    Handle<SliceCanvas> place = canvasObject->AddComponent<SliceCanvas>();
    place->camera = slice.camera;
    place->volume = parts.volume;
    place->cross = cross;
    return cross;
}

}  // namespace

Handle<VolumeComponent> ViewerScene::BuildVolume(Engine::Scene& scene, const std::string& name,
                                                 const Vector3& position, bool withLoader) {
    Handle<SceneObject> object = scene.CreateObject(name);
    object->transform().SetPosition(position);
    object->AddComponent<Engine::MeshFilter>(Engine::Mesh::Cube());
    object->AddComponent<Engine::MeshRenderer>();
    Handle<VolumeComponent> volume = object->AddComponent<VolumeComponent>();
    // Has to be cleared before the loader's start step, or the flag would ask for a load there.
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

    parts.sliceRig = scene.CreateObject("IntersectionCameras");
    for (ScanView view : options.sliceViews) {
        const SlicePose pose = PoseOf(view);
        Handle<SceneObject> object = scene.CreateObject(pose.name, parts.sliceRig);
        // Local to the rig, so moving or turning the rig carries the cameras: at distance 3 the
        // sagittal one sits at (-3, 0, 0).
        object->transform().SetLocalPosition(pose.axis * options.sliceDistance);
        object->transform().SetLocalRotation(pose.rotation);
        // The renderer stays empty here and is filled in below, once the camera is on the object.
        Slice slice{view, object->AddComponent<Engine::Camera>(), {}, TargetFor(options)};
        slice.camera->SetOrthographic(true);
        slice.camera->SetTargetTexture(slice.target);
        slice.renderer = object->AddComponent<VolumeIntersectionRenderer>();
        slice.renderer->volumeComponent = parts.volume;
        slice.renderer->SetScanView(view);
        // The move empties the local slice, so nothing may use it after this.
        parts.slices.push_back(std::move(slice));
    }
    return parts;
}

void ViewerScene::FollowScanOrientation() const {
    if (!volumeObject)
        return;
    // An absolute rotation, so repeated calls do not add up.
    volumeObject->transform().SetRotation(
        Quaternion::Euler(OrientationUtils::CalculateScanObjectTransformation()));
    if (sliceRig) {
        // Copied after the volume is turned, so the rig gets the new rotation; no parent is set
        // here.
        sliceRig->transform().SetRotation(volumeObject->transform().rotation());
        sliceRig->transform().SetPosition(volumeObject->transform().position());
    }
}

ViewerScene::Tools ViewerScene::BuildTools(Engine::Scene& scene) const {
    Tools tools;
    Engine::Scene::BuildScope scope(scene);

    // The crop box: culling geometry over the whole volume until its bounds are moved.
    Handle<SceneObject> box = scene.CreateObject("CropBox", volumeObject);
    box->AddComponent<Engine::MeshFilter>(VertHandler::BoxMesh());
    box->AddComponent<Engine::MeshRenderer>(VertHandler::CullingMaterial());
    tools.cropBox = box->AddComponent<VertHandler>();
    tools.cropBox->data = volumeObject;

    tools.rigAlignment = sliceRig->AddComponent<IntersectionCamerasTransform>();
    tools.rigAlignment->vc = volume;

    Handle<SceneObject> views = scene.CreateObject("Views");
    tools.fullscreen = views->AddComponent<FullscreenController>();
    // The list has to be complete before the controller's start, which reads it; with the default
    // options it comes to four entries, one per view.
    tools.fullscreen->views.push_back({ScanView::Volume, viewCamera, viewTarget});
    for (const Slice& slice : slices)
        tools.fullscreen->views.push_back({slice.view, slice.camera, slice.target});

    tools.slicer = views->AddComponent<IntersectionSlicer>();
    IntersectionSlicer& slicer = *tools.slicer;
    slicer.mainCamera = viewCamera;
    for (const Slice& slice : slices) {
        const std::string name = PoseOf(slice.view).name;
        Handle<Crosshairs> cross = MakeCross(scene, *this, slice, name);
        // A repeated view would replace the earlier cross in the map and in the slicer's handles.
        tools.crosshairs[slice.view] = cross;
        switch (slice.view) {
            case ScanView::Sagittal:
                slicer.sagittalRenderer = slice.renderer;
                slicer.sagittalCrosshairs = cross;
                break;
            case ScanView::Coronal:
                slicer.coronalRenderer = slice.renderer;
                slicer.coronalCrosshairs = cross;
                break;
            case ScanView::Transverse:
                slicer.transverseRenderer = slice.renderer;
                slicer.transverseCrosshairs = cross;
                break;
            case ScanView::Volume:
                break;
        }
    }
    // The plane indicators and the cut box of the 3D view, in the volume's own space.
    const auto marker = [&](const char* name) {
        // Bare children of the volume: their local coordinates are those of the slicer's focus
        // point, so the positions it sets need no conversion. No mesh is added here.
        return scene.CreateObject(name, volumeObject)->transform().GetHandle<Engine::Transform>();
    };
    slicer.sagittalPlane = marker("SagittalPlane");
    slicer.coronalPlane = marker("CoronalPlane");
    slicer.transversePlane = marker("TransversePlane");
    slicer.slicer = marker("Slicer");
    return tools;
}

}  // namespace Tavrisk
