/*
 * Turns a file path into a shown volume. A path arrives through OpenScan or the startup option and
 * is kept in dataPath_, which LoadFiles reads when it starts; a VXL2Volume reader then fills
 * DICOM::info and dataVolume_, and the VolumeComponent receives the texture. Outcomes go out
 * through static events shared by all loaders, so a listener can't tell from the event value which
 * loader raised it. OnCreate has to run before a load, because it finds the VolumeComponent that
 * the last steps need.
 */
#include "viewer/volume/VolumeFileLoader.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Texture3D.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/math/Color.h"
#include "foundation/PopupMessage.h"
#include "viewer/data/DICOM.h"
#include "viewer/data/Ref.h"
#include "viewer/volume/VXL2Volume.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {

namespace {

using Headers = Messages::VolumeFileLoadingMessages::Headers;

struct Shared {
    Engine::EventSlot<StringEvent> dataPathChanged;
    Engine::EventSlot<FloatEvent> loadingProgressChanged;
    Engine::EventSlot<BoolEvent> loadingComplete;
};

// The reset callback looks the slots up again through TheShared() instead of capturing them, since
// the static is still being built when it is registered. It must therefore not run during
// registration, or it would re-enter the initialisation.
Shared& TheShared() {
    static Shared shared = [] {
        Engine::StaticState::Register([] {
            Shared& s = TheShared();
            s.dataPathChanged.Reset();
            s.loadingProgressChanged.Reset();
            s.loadingComplete.Reset();
        });
        return Shared{};
    }();
    return shared;
}

// Characters, not bytes: a one-letter name in a multi-byte encoding still counts as one.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 and
        // they are skipped. For "é", stored as C3 A9, C3 masks to C0 and counts, A9 masks to 80
        // and does not, giving 1.
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

}  // namespace

// ---- Construction, static events ----

VolumeFileLoader::VolumeFileLoader(bool isOther, std::string tempDataPath)
    : isOther_(isOther), tempDataPath_(std::move(tempDataPath)) {
    TheShared();  // the class's static events exist from its first use on
}

VolumeFileLoader::~VolumeFileLoader() = default;

StringEvent& VolumeFileLoader::dataPathChanged() {
    return TheShared().dataPathChanged.get();
}
void VolumeFileLoader::SetDataPathChanged(std::shared_ptr<StringEvent> event) {
    TheShared().dataPathChanged.Replace(std::move(event));
}
FloatEvent& VolumeFileLoader::LoadingProgressChanged() {
    return TheShared().loadingProgressChanged.get();
}
void VolumeFileLoader::SetLoadingProgressChanged(std::shared_ptr<FloatEvent> event) {
    TheShared().loadingProgressChanged.Replace(std::move(event));
}
BoolEvent& VolumeFileLoader::LoadingComplete() {
    return TheShared().loadingComplete.get();
}
void VolumeFileLoader::SetLoadingComplete(std::shared_ptr<BoolEvent> event) {
    TheShared().loadingComplete.Replace(std::move(event));
}

// ---- Properties ----

void VolumeFileLoader::SetDataPath(std::string path) {
    if (path == dataPath_)
        return;
    // Stored before the event is raised, so a listener that reads DataPath() sees the new value.
    dataPath_ = std::move(path);
    TheShared().dataPathChanged.Raise(dataPath_);
}

void VolumeFileLoader::SetOverlayPath(std::optional<std::string> path) {
    // An absent path and an empty one compare as different, so going from one to the other raises
    // the event, with "" in both directions.
    if (path == overlayPath_)
        return;
    overlayPath_ = std::move(path);
    overlayPathChanged_.Raise(overlayPath_.value_or(std::string()));
}

// ---- Steps ----

void VolumeFileLoader::OnCreate() {
    volumeComponent_ = sceneObject().GetComponent<VolumeComponent>();
    // Through a handle: the static event may outlive this loader (an event replaced by a scene keeps it).
    activeListener_ =
        VolumeComponent::activeChanged().AddListener([self = GetHandle<VolumeFileLoader>()](bool val) {
            if (VolumeFileLoader* loader = self.Get())
                loader->CheckTempFile(val);
        });
}

void VolumeFileLoader::OnStart() {
    if (loadOnStartup)
        StartRoutine(LoadFiles());
}

void VolumeFileLoader::OnDestroy() {
    VolumeComponent::activeChanged().RemoveListener(activeListener_);
}

// ---- Loading ----

void VolumeFileLoader::OpenScan(const std::string& firstFrame) {
    if (firstFrame == dataPath_) {
        TheShared().loadingComplete.Raise(true);
        return;
    }
    SetDataPath(firstFrame);
    StartRoutine(FrameHold());
}

// The path is not passed along: a SetDataPath call during the wait decides what LoadFiles reads.
Engine::Routine VolumeFileLoader::FrameHold() {
    co_await Engine::WaitForSeconds(0.01);
    StartRoutine(LoadFiles());
}

Engine::Routine VolumeFileLoader::LoadFiles() {
    // Cleared before any check, so a load that fails early does not leave the previous scan's
    // description in place.
    DICOM::info = DICOM::DcmInfo{};
    // This copy lives in the coroutine frame, so the awaited read keeps its path even if dataPath_
    // changes meanwhile.
    const std::string path = dataPath_;
    std::error_code ignored;
    if (CharacterCount(path) <= 1 && !std::filesystem::exists(path, ignored)) {
        Engine::Log::Write("Error: File doesn't exist: " + path);
        ColourRed();
        co_return;
    }
    // The match may be anywhere in the path: "/vxl/a.bin" passes, "scan.VXL" does not. The initial
    // "Assets/" does not either, so loading it ends here with the path cleared.
    if (path.find("vxl") == std::string::npos) {
        LoadComplete(false);
        ShowFailure(Headers::FILE_NOT_SUPPORTED);
        co_return;
    }

    VXL2Volume reader;
    Ref<bool> completed;
    Ref<int> returned;
    co_await reader.LoadFile(path, VolumeTextureFormat::Native, nullptr, PlanarConfiguration::Native,
                             completed, returned);
    // The reader reports through this code: 1 continues, 2 and 3 have their own messages, and any
    // other value is treated as an unsupported file.
    switch (returned.value) {
        case 1:
            break;
        case 2:
            LoadComplete(false);
            ShowFailure(Headers::SCAN_NOT_FOUND);
            co_return;
        case 3:
            LoadComplete(false);
            ShowFailure(Headers::OUT_OF_MEMORY);
            co_return;
        default:
            LoadComplete(false);
            ShowFailure(Headers::FILE_NOT_SUPPORTED);
            co_return;
    }

    DICOM::info = reader.DcmInfo;
    dataVolume_ = reader.Volume;
    // Its listeners run before the volume component has the new texture.
    LoadComplete(true);

    VolumeComponent* volume = volumeComponent_.Get();
    if (volume == nullptr) {
        Engine::Log::Write("No VolumeComponent on " + name() + " to show the scan.");
        co_return;
    }
    const std::shared_ptr<Engine::Texture3D>& texture = dataVolume_->texture;
    // A missing texture is mapped to None, so it ends in the same branch as an unsupported format
    // and never reaches SetData.
    const Engine::TextureFormat format = texture ? texture->format() : Engine::TextureFormat::None;
    // Full weight is the default that the colour formats below keep. Alpha8 narrows it to alpha,
    // (0, 0, 0, 1), and the single-channel formats to red, (1, 0, 0, 0), where their values are
    // stored.
    volume->SetDataChannelWeight(Engine::Color(1, 1, 1, 1));
    switch (format) {
        case Engine::TextureFormat::Alpha8:
            volume->SetDataChannelWeight(Engine::Color(0, 0, 0, 1));
            break;
        case Engine::TextureFormat::RHalf:
        case Engine::TextureFormat::RFloat:
            volume->SetDataChannelWeight(Engine::Color(1, 0, 0, 0));
            break;
        case Engine::TextureFormat::RGB24:
        case Engine::TextureFormat::RGBA32:
        case Engine::TextureFormat::ARGB32:
        case Engine::TextureFormat::RGBAHalf:
        case Engine::TextureFormat::RGBAFloat:
            break;
        case Engine::TextureFormat::None:
            Engine::Log::Write("TextureFormat not supported: " + std::string(Engine::ToString(format)));
            ColourRed();
            co_return;
    }
    volume->SetData(texture);
    volume->SetVoxelDimensions(Engine::Vector3(dataVolume_->dx, dataVolume_->dy, dataVolume_->dz));
    // Activation comes last, so the component already has its weight, texture and voxel size when
    // it becomes active.
    volume->activate();
    co_await Engine::NextFrame();
}

void VolumeFileLoader::LoadComplete(bool success) {
    // Clearing the path also lets the same file be tried again, since OpenScan would otherwise
    // find it equal and report success without reading.
    if (!success)
        SetDataPath(std::string());
    TheShared().loadingComplete.Raise(success);
}

void VolumeFileLoader::CheckTempFile(bool val) {
    std::error_code ignored;
    // Deactivation is ignored. The error_code overloads report file system errors without
    // throwing, so a missing or locked folder does not interrupt the event.
    if (val && isOther_ && std::filesystem::is_directory(tempDataPath_, ignored))
        std::filesystem::remove_all(tempDataPath_, ignored);
}

void VolumeFileLoader::ColourRed() {
    Engine::Handle<Engine::MeshRenderer> renderer = sceneObject().GetComponent<Engine::MeshRenderer>();
    if (!renderer)
        return;
    if (const std::shared_ptr<Engine::Material> material = renderer->material())
        material->SetColor(Engine::Color(1, 0, 0, 1));
}

void VolumeFileLoader::ShowFailure(Headers header) {
    // Without a pop-up component no window appears; callers have already raised the failure
    // through LoadComplete.
    if (Engine::Handle<PopupMessage> popups = PopupMessage::Message())
        popups->CreateMessage(Messages::VolumeFileLoadingMessages::Bodies.at(header), "Close", true);
}

}  // namespace Tavrisk
