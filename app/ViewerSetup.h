// ViewerSetup: the viewer's part of a scene as every front end shows a scan (the app's viewer page and
// `tavrisk view` alike): the volume with its loader, the 3D view in front of it, the slice cameras on their
// rig, each camera drawing into a picture of the given size, and the tools (crop box, the rig's alignment
// with the volume after each load, crosses, full-screen switch). The rig alignment alone turns the volume
// for the scan's orientation; nothing turns the rig with it, so that every slice view keeps looking through
// the volume. Main thread only.
#pragma once

#include "engine/core/Scene.h"
#include "viewer/scene/ViewerScene.h"

namespace Tavrisk::ViewerSetup {

// Builds the viewer into `scene` with pictures of `width` x `height`; `tools` receives its tools.
ViewerScene Build(Engine::Scene& scene, int width, int height, ViewerScene::Tools& tools);

// Frames the views on the shown volume: the slice cameras on half its largest extent with a margin, the 3D
// view's field of view on the whole of it.
void FrameOnVolume(const ViewerScene& viewer);

}  // namespace Tavrisk::ViewerSetup
