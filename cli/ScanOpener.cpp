/*
 * Picks a reader by the kind of file and brings its result into the viewer. VXL files go straight
 * to the viewer's loader; for the others OpenScan starts a routine on a component of the volume
 * object, and that routine advances with the scene's frames. It ends in one of two ways: a pop-up
 * and LoadingComplete(false), or the shared DICOM::info filled, LoadingComplete(true) and then the
 * VolumeComponent given its data and activated. Listeners to the event therefore run before the
 * volume has its texture.
 */
#include "cli/ScanOpener.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

#include "dicom/DCM2Volume.h"
#include "dicom/PNG2Volume.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Texture3D.h"
#include "foundation/PopupMessage.h"
#include "foundation/VolumeFileLoadingMessages.h"
#include "viewer/data/DICOM.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk::Cli {

namespace {

using Headers = Messages::VolumeFileLoadingMessages::Headers;

enum class Kind { Vxl, Dicom, ImageStack };

// The extension is compared in lower case, so "SCAN.PNG" is an image stack. Whatever is neither an
// image nor DICOM counts as VXL, which leaves an unknown file to the viewer's loader.
Kind KindOf(const std::string& file) {
    std::string extension = std::filesystem::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg")
        return Kind::ImageStack;
    if (extension != ".vxl" && DICOM::isDICOM(file))
        return Kind::Dicom;
    return Kind::Vxl;
}

// What an outcome code of the readers means.
const char* Meaning(int code) {
    switch (code) {
        case 1:
            return "loaded";
        case 2:
            return "a file was not found when its pixel data was opened";
        case 3:
            return "out of memory";
        default:
            return "the data could not be read";
    }
}

Headers HeaderOf(int code) {
    return code == 2   ? Headers::SCAN_NOT_FOUND
           : code == 3 ? Headers::OUT_OF_MEMORY
                       : Headers::FILE_NOT_SUPPORTED;
}

// Runs one reader on the volume object and hands its volume to the VolumeComponent.
class ScanReaderHost : public Engine::Component {
public:
    // `file`, `volume` and `onProgress` are taken by value because the routine outlives the call
    // that starts it; `out` is a reference and must stay valid until the routine ends.
    Engine::Routine Open(std::string file, Kind kind, Engine::Handle<VolumeComponent> volume,
                         std::ostream& out, std::function<void(float)> onProgress, double frameBudget) {
        DICOM::info = DICOM::DcmInfo{};
        FloatEvent progress;
        int shown = -1;
        progress.AddListener([&](float fraction) {
            // Called for each report, before the printed lines are thinned out, so a caller can
            // use it to notice a stalled load.
            if (onProgress)
                onProgress(fraction);
            const int percent = static_cast<int>(fraction * 100.0f + 0.5f);
            // Prints once per ten percent: 0.096 rounds to 10 and is printed, 0.14 gives 14 in the
            // same ten and is not, 0.2 is. As -1 / 10 is 0, nothing is printed below 10%.
            if (percent / 10 != shown / 10 || percent == 100) {
                shown = percent;
                out << "Loading " << file << ": " << percent << "%\n" << std::flush;
            }
        });
        Ref<bool> completed;
        Ref<int> returned;
        Volume loaded;
        DICOM::DcmInfo description;
        if (kind == Kind::Dicom) {
            DCM2Volume reader;
            reader.frameBudget = frameBudget;
            co_await reader.loadFile(file, VolumeTextureFormat::Native, progress, PlanarConfiguration::Native,
                                     completed, returned);
            loaded = reader.volume;
            description = reader.dcmInfo;
        } else {
            PNG2Volume reader;
            co_await reader.loadFile(file, VolumeTextureFormat::Native, progress, completed, returned);
            if (reader.volume)
                loaded = *reader.volume;
            // An image stack has no description of its own: counts and sizes, as a VXL scan has.
            description.nx = loaded.nx;
            description.ny = loaded.ny;
            description.nz = loaded.nz;
            description.dx = loaded.dx;
            description.dy = loaded.dy;
            description.dz = loaded.dz;
        }
        // A code of 1 is not enough: without a texture there is nothing to show, and the load
        // counts as failed.
        if (returned.value != 1 || !loaded.texture) {
            out << "Loading " << file << " ended with " << returned.value << ": " << Meaning(returned.value)
                << "\n";
            if (Engine::Handle<PopupMessage> popups = PopupMessage::Message())
                popups->CreateMessage(
                    Messages::VolumeFileLoadingMessages::Bodies.at(HeaderOf(returned.value)), "Close", true);
            // Raised after the pop-up is made, so that whoever stops waiting on this event can
            // already read the message.
            VolumeFileLoader::LoadingComplete().Invoke(false);
            co_return;
        }
        // Set before the event, so that its listeners find this scan's description.
        DICOM::info = description;
        VolumeFileLoader::LoadingComplete().Invoke(true);
        VolumeComponent* target = volume.Get();
        // The volume may have gone during the frames the reader took.
        if (target == nullptr)
            co_return;
        // The weight selects the channels that hold the sample: alpha for Alpha8, red for the
        // one-channel float formats, all four otherwise.
        switch (loaded.texture->format()) {
            case Engine::TextureFormat::Alpha8:
                target->SetDataChannelWeight(Engine::Color(0, 0, 0, 1));
                break;
            case Engine::TextureFormat::RHalf:
            case Engine::TextureFormat::RFloat:
                target->SetDataChannelWeight(Engine::Color(1, 0, 0, 0));
                break;
            default:
                target->SetDataChannelWeight(Engine::Color(1, 1, 1, 1));
                break;
        }
        target->SetData(loaded.texture);
        target->SetVoxelDimensions(Engine::Vector3(loaded.dx, loaded.dy, loaded.dz));
        // Comes last because `tavrisk view` stops waiting once a volume is active, and then uses
        // its data.
        target->activate();
    }
};

}  // namespace

void OpenScan(const ViewerScene& viewer, const std::string& file, std::ostream& progress,
              std::function<void(float)> onProgress, double frameBudget) {
    const Kind kind = KindOf(file);
    if (kind == Kind::Vxl) {
        viewer.loader->OpenScan(file);
        return;
    }
    Engine::Handle<ScanReaderHost> host = viewer.volumeObject->GetComponent<ScanReaderHost>();
    // One host is kept on the volume object and used again by later calls.
    if (!host)
        host = viewer.volumeObject->AddComponent<ScanReaderHost>();
    host->StartRoutine(host->Open(file, kind, viewer.volume, progress, std::move(onProgress), frameBudget));
}

}  // namespace Tavrisk::Cli
