// ViewerScene: the viewer's part of a scene, built in one place: the volume object (proxy cube, renderer,
// parameter block and, when asked, its loader), the 3D view's camera with the ray-casting renderer, and the
// slice-camera rig with one camera and slice renderer per slice view. `Build` hands back handles to every
// part; the caller sets the values a scene would hold (poses, fields of view, colours, ray offsets).
//
// Built in this order, which is the order of their creation and start steps and of the cameras' renders:
// the volume object, the 3D view, the rig and its slice cameras in the order of `sliceViews`. Slice cameras
// are orthographic (magnification sets their size) and sit in the rig at `sliceDistance` along their view's
// axis, each looking along its plane normal of a head-first prone transverse scan. With a target size, every
// camera draws into its own target of that size (24-bit depth).
//
// `BuildTools` adds the viewer's tools to a built scene: the crop box under the volume, the rig's alignment
// with the volume after each load, the full-screen switch over the four views, and a cross in each slice view
// (a canvas drawn through the slice camera) linked by the slicer. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "viewer/data/ScanView.h"

namespace Engine {
class Camera;
class RenderTexture;
class Scene;
class SceneObject;
}  // namespace Engine

namespace Tavrisk {

class Crosshairs;
class FullscreenController;
class IntersectionCamerasTransform;
class IntersectionSlicer;
class VertHandler;
class VolumeComponent;
class VolumeFileLoader;
class VolumeIntersectionRenderer;
class VolumeRenderer;

class ViewerScene {
public:
    struct Options {
        std::string volumeName = "Volume";
        // A VolumeFileLoader beside the parameter block, which does not load at start.
        bool withLoader = true;
        bool withVolumeView = true;
        std::vector<ScanView> sliceViews{ScanView::Transverse, ScanView::Sagittal, ScanView::Coronal};
        float sliceDistance = 3.0f;
        // Above 0: each camera's own target of this size; otherwise the cameras draw into the screen target.
        int targetWidth = 0;
        int targetHeight = 0;
    };

    struct Slice {
        ScanView view;
        Engine::Handle<Engine::Camera> camera;
        Engine::Handle<VolumeIntersectionRenderer> renderer;
        std::shared_ptr<Engine::RenderTexture> target;
    };

    static ViewerScene Build(Engine::Scene& scene, const Options& options);
    // The volume object alone, at `position`: proxy cube, renderer, parameter block, and the loader when
    // `withLoader` (not loading at start).
    static Engine::Handle<VolumeComponent> BuildVolume(
        Engine::Scene& scene, const std::string& name,
        const Engine::Vector3& position = Engine::Vector3::zero, bool withLoader = false);

    // Turns the volume upright for the scan described in DICOM::info and puts the rig on the volume's pose,
    // as the slice-camera rig does after a load.
    void FollowScanOrientation() const;

    // ---- Tools ----

    struct Tools {
        Engine::Handle<VertHandler> cropBox;
        Engine::Handle<IntersectionCamerasTransform> rigAlignment;
        Engine::Handle<FullscreenController> fullscreen;
        Engine::Handle<IntersectionSlicer> slicer;
        // The cross of each slice view.
        std::map<ScanView, Engine::Handle<Crosshairs>> crosshairs;
    };
    // Adds the tools to this scene's parts (the volume view and the three slice views must be there).
    Tools BuildTools(Engine::Scene& scene) const;

    Engine::Handle<Engine::SceneObject> volumeObject;
    Engine::Handle<VolumeComponent> volume;
    Engine::Handle<VolumeFileLoader> loader;  // empty without `withLoader`

    Engine::Handle<Engine::SceneObject> viewObject;  // empty without `withVolumeView`
    Engine::Handle<Engine::Camera> viewCamera;
    Engine::Handle<VolumeRenderer> volumeRenderer;
    std::shared_ptr<Engine::RenderTexture> viewTarget;

    Engine::Handle<Engine::SceneObject> sliceRig;
    std::vector<Slice> slices;
};

}  // namespace Tavrisk
