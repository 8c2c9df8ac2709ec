// LibraryTemplates: the library page as a scene would hold it: the scan-row and recent-entry templates (as
// factories, Engine::Prefab) and the page itself with its layout, containers, no-scans display and the
// ScanLibraryGalleryController wired to them.
//
// A row is a full-width band of kRowHeight: thumbnail, file name, status line, a download bar with its
// label (hidden until a download runs) and a delete button (shown while the scan is downloaded); a tap on
// the band calls SelectItem, the delete button DeleteItem. A recent entry is a tile of kTileSize with the
// same parts; its tap calls SelectItem, its delete button HijackDeleteItem. The page stacks the recent-scans
// section and the library section from its top. Main thread only.
#pragma once

#include "app/ScanLibraryGalleryController.h"
#include "app/ScanLibraryUIManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"
#include "engine/ui/ScrollView.h"

namespace Tavrisk {

class VolumeFileLoader;

class LibraryTemplates {
public:
    static constexpr float kRowHeight = 96.0f;
    static constexpr Engine::Vector2 kTileSize{168.0f, 176.0f};

    static Engine::Handle<Engine::SceneObject> BuildScanRow(Engine::Scene& scene,
                                                            Engine::Handle<Engine::SceneObject> parent);
    static Engine::Handle<Engine::SceneObject> BuildRecentScanEntry(
        Engine::Scene& scene, Engine::Handle<Engine::SceneObject> parent);

    struct Page {
        Engine::Handle<Engine::SceneObject> root;
        Engine::Handle<ScanLibraryGalleryController> library;
        Engine::Handle<ScanLibraryUIManager> layout;
        // The page's scroll view; the layout's holder is its content.
        Engine::Handle<Engine::ScrollView> scroll;
    };
    // The library page stretched over `parent`, its controller handing scans to `loader`.
    static Page BuildLibraryPage(Engine::Scene& scene, Engine::Handle<Engine::SceneObject> parent,
                                 Engine::Handle<VolumeFileLoader> loader);
};

}  // namespace Tavrisk
