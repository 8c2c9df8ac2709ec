// VolumeFileLoader: the component that opens a scan by its file path. It reads the VXL file into a 3D
// texture, installs the scan's description in `DICOM::info`, reports the outcome through its static events
// (and, on failure, a message window of the pop-up component), and hands the texture, the channel weight and
// the voxel size to the VolumeComponent on the same scene object, which it then activates.
//
// The object that carries it also carries a MeshRenderer, a MeshFilter and the VolumeComponent.
//
// A load runs within one frame: `OpenScan` sets the path (raising `dataPathChanged`), 0.01 seconds later the
// load resets `DICOM::info`, reads the file, stores the new description, raises `LoadingComplete` with true
// and only then updates and activates the VolumeComponent (so `LoadingComplete` listeners see the new
// description and the previous volume). A failed load clears the path (raising `dataPathChanged` with ""),
// raises `LoadingComplete` with false and shows the failure window; the shown volume stays. Only paths that
// contain "vxl" (case-sensitive) are read. Opening the path already loaded only raises `LoadingComplete` with
// true. `LoadingProgressChanged` is never raised.
//
// The static events are made when the class is first used; the test reset of the static state makes them
// anew (removing every listener). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/ObservedProperty.h"
#include "engine/core/Routine.h"
#include "foundation/Events.h"
#include "foundation/VolumeFileLoadingMessages.h"
#include "viewer/data/PlanarConfiguration.h"
#include "viewer/data/Volume.h"
#include "viewer/data/VolumeTextureFormat.h"
#include "viewer/volume/VolumeComponentAsset.h"

namespace Engine {
class Material;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent;

class VolumeFileLoader : public Engine::Component {
public:
    // With `isOther`, the folder `tempDataPath` is deleted as soon as any volume becomes active.
    explicit VolumeFileLoader(bool isOther = false, std::string tempDataPath = {});
    ~VolumeFileLoader() override;

    // ---- Static events ----

    // Raised by the DataPath setter with the new path when it changes.
    static StringEvent& dataPathChanged();
    static void SetDataPathChanged(std::shared_ptr<StringEvent> event);
    // Never raised; listeners may subscribe.
    static FloatEvent& LoadingProgressChanged();
    static void SetLoadingProgressChanged(std::shared_ptr<FloatEvent> event);
    // Raised when a load ends: true after a successful read, false after a failure with a window; and true
    // when OpenScan is given the path already loaded.
    static BoolEvent& LoadingComplete();
    static void SetLoadingComplete(std::shared_ptr<BoolEvent> event);

    // ---- Scene values ----

    // Load DataPath when the component starts.
    bool loadOnStartup = true;
    // The resting material of the volume object; the VolumeComponent puts it on the renderer at its start.
    std::shared_ptr<Engine::Material> DefaultMaterial;
    // Not used by a VXL load.
    VolumeTextureFormat ForceDataFormat = VolumeTextureFormat::Native;
    PlanarConfiguration ForceDataPlanarConfiguration = PlanarConfiguration::Native;
    VolumeTextureFormat ForceOverlayFormat = VolumeTextureFormat::Native;
    PlanarConfiguration ForceOverlayPlanarConfiguration = PlanarConfiguration::Native;
    // Held, never applied.
    std::shared_ptr<VolumeComponentAsset> LoadAssetInstead;

    // The scan file shown or being loaded ("Assets/" at first, "" after a failed load). The setter does
    // nothing for an equal path (ordinal comparison); otherwise it stores it and raises dataPathChanged.
    const std::string& DataPath() const { return dataPath_; }
    void SetDataPath(std::string path);

    // Not loaded. The setter raises OverlayPathChanged with the new path ("" for none) when it differs.
    const std::optional<std::string>& OverlayPath() const { return overlayPath_; }
    void SetOverlayPath(std::optional<std::string> path);
    StringEvent& OverlayPathChanged() const { return overlayPathChanged_.get(); }
    void SetOverlayPathChanged(std::shared_ptr<StringEvent> event) {
        overlayPathChanged_.Replace(std::move(event));
    }

    bool IsOther() const { return isOther_; }
    const std::string& TempDataPath() const { return tempDataPath_; }

    // ---- Loading ----

    // Opens the scan whose file is `firstFrame`: the path already loaded only raises LoadingComplete(true);
    // any other becomes DataPath and is loaded after 0.01 seconds.
    void OpenScan(const std::string& firstFrame);
    // The load of DataPath. Everything up to the activation happens in its first step; it ends at the next
    // frame.
    Engine::Routine LoadFiles();

    // ---- Steps ----

    // Finds the VolumeComponent and listens to VolumeComponent::activeChanged (for the temporary folder).
    void OnCreate() override;
    // Loads DataPath when loadOnStartup is set.
    void OnStart() override;
    // Stops listening to VolumeComponent::activeChanged. A load under way is not cancelled.
    void OnDestroy() override;

private:
    Engine::Routine FrameHold();
    // With false, first clears DataPath; then raises LoadingComplete.
    void LoadComplete(bool success);
    void CheckTempFile(bool val);
    void ColourRed();
    void ShowFailure(Messages::VolumeFileLoadingMessages::Headers header);

    bool isOther_;
    std::string tempDataPath_;
    std::string dataPath_ = "Assets/";
    std::optional<std::string> overlayPath_;
    Engine::EventSlot<StringEvent> overlayPathChanged_;
    Engine::Handle<VolumeComponent> volumeComponent_;
    // The volume of the last successful load.
    std::optional<Volume> dataVolume_;
    Engine::ListenerToken activeListener_;
};

}  // namespace Tavrisk
