#include "app/ViewerSetup.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/math/Color.h"
#include "viewer/render/VolumeRayOffsets.h"
#include "viewer/scene/ViewerTools.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk::ViewerSetup {

ViewerScene Build(Engine::Scene& scene, int width, int height, ViewerScene::Tools& tools) {
    ViewerScene::Options options;
    options.targetWidth = width;
    options.targetHeight = height;
    ViewerScene viewer = ViewerScene::Build(scene, options);
    // Blue-noise jitter of the ray starts, so that the ray caster's steps do not show as rings.
    viewer.volume->SetRayOffset(VolumeRayOffsets::Texture());
    // The gestures keep the camera 2 from the volume's centre at the start: the field of view frames it.
    viewer.viewCamera->SetFieldOfView(ViewerTools::FieldOfView(1));
    viewer.viewCamera->SetBackgroundColor(Engine::Color(0.1f, 0.1f, 0.12f, 1));
    for (const ViewerScene::Slice& slice : viewer.slices)
        slice.camera->SetBackgroundColor(Engine::Color::black);
    tools = viewer.BuildTools(scene);
    return viewer;
}

void FrameOnVolume(const ViewerScene& viewer) {
    if (!viewer.volumeObject)
        return;
    const Engine::Vector3 scale = viewer.volumeObject->transform().localScale();
    const float extent = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    for (const ViewerScene::Slice& slice : viewer.slices)
        if (slice.camera)
            slice.camera->SetOrthographicSize(0.6f * extent);
    if (viewer.viewCamera)
        viewer.viewCamera->SetFieldOfView(ViewerTools::FieldOfView(extent));
}

}  // namespace Tavrisk::ViewerSetup
