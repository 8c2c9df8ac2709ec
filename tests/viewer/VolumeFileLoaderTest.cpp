/*
 * Opens small generated scans through a loader component in a test scene and checks the signals
 * raised, their order and the state left behind. SetUp builds the volume object, steps once so
 * that start-up is over, and then attaches listeners that append signals to events as text. A test
 * opens a path, steps past the hold and compares events, DICOM::info, the shown texture and the
 * open windows. The path, progress, completion and active signals and DICOM::info are static and
 * so shared between loaders, while the data signals belong to one volume.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture3D.h"
#include "engine/ui/Text.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupTemplates.h"
#include "tests/support/UiFixture.h"
#include "tests/viewer/VxlTestFiles.h"
#include "viewer/data/DICOM.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace {

namespace fs = std::filesystem;
using Engine::Color;
using Engine::Vector3;
using Tavrisk::DICOM;
using Tavrisk::PopupMessage;
using Tavrisk::VolumeComponent;
using Tavrisk::VolumeFileLoader;
using Tavrisk::Testing::TempFolder;
using Tavrisk::Testing::WritePhantom;

// Compared with the whole body text of a window, so it has to match the loader's wording character
// for character.
constexpr const char* kNotSupported = "Unable to load scan. File not supported.";

// Default stream formatting prints 1.0f as "1" and 0.5f as "0.5"; the expected event strings, such
// as "(1, 0, 0, 0)", depend on that.
std::string Text(const Color& c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}
std::string Text(const Vector3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// A volume object as the scene holds it (renderer, mesh, parameter block, loader), the pop-up component, and
// a record of every signal of a load in the order raised.
class VolumeFileLoaderTest : public Engine::Testing::UiFixture {
protected:
    // The order matters: the material must exist before Build hands it to the loader, and
    // listening comes last so that events holds nothing from start-up.
    void SetUp() override {
        UiFixture::SetUp();
        popups = Tavrisk::PopupTemplates::AddPopupMessage(canvasObject());
        ASSERT_TRUE(popups);
        material = std::make_shared<Engine::Material>();
        // Unlike pure red, so the one-character-path test can tell that the colour was changed to
        // (1, 0, 0, 1).
        material->SetColor(Color(0.2f, 0.3f, 0.4f, 1));
        Build();
        Step();  // start steps: the volume takes the loader's material
        ListenToLoads();
    }

    // Adds a new volume object and points the handles at it. An earlier object is not destroyed
    // here; a test that rebuilds does that first.
    void Build(bool loadOnStartup = false, bool isOther = false, std::string tempPath = {}) {
        // Held until the function returns, so the loader fields assigned at the end are still set
        // inside the scope.
        Engine::Scene::BuildScope build(scene());
        object = scene().CreateObject("Volume");
        object->AddComponent<Engine::MeshFilter>(Engine::Mesh::Cube());
        renderer = object->AddComponent<Engine::MeshRenderer>();
        volume = object->AddComponent<VolumeComponent>();
        loader = object->AddComponent<VolumeFileLoader>(isOther, std::move(tempPath));
        loader->loadOnStartup = loadOnStartup;
        loader->DefaultMaterial = material;
    }

    // The first four signals are static and are heard from whichever loader or volume raises them.
    // The last three are attached to the current volume, so after a second Build they do not
    // report the new one.
    void ListenToLoads() {
        VolumeFileLoader::dataPathChanged().AddListener(
            [this](const std::string& p) { events.push_back("dataPathChanged " + p); });
        // The value is dropped. No expected list contains this entry, so a single progress signal
        // would fail the exact comparisons.
        VolumeFileLoader::LoadingProgressChanged().AddListener(
            [this](float) { events.push_back("LoadingProgressChanged"); });
        VolumeFileLoader::LoadingComplete().AddListener(
            [this](bool ok) { events.push_back(std::string("LoadingComplete ") + (ok ? "true" : "false")); });
        VolumeComponent::activeChanged().AddListener(
            [this](bool on) { events.push_back(std::string("activeChanged ") + (on ? "true" : "false")); });
        volume->dataChannelWeightChanged().AddListener(
            [this](const Color& c) { events.push_back("dataChannelWeightChanged " + Text(c)); });
        volume->dataChanged().AddListener([this] { events.push_back("dataChanged"); });
        volume->voxelDimensionsChanged().AddListener(
            [this](const Vector3& v) { events.push_back("voxelDimensionsChanged " + Text(v)); });
    }

    // The bodies of the message windows now open.
    std::vector<std::string> OpenWindows() const {
        // A comparison with a one-element list checks the text and also that no second window is
        // open.
        std::vector<std::string> bodies;
        for (const auto& window : popups->uniqueMessages())
            bodies.push_back(window->bodyText->text());
        return bodies;
    }

    // Opens `path` and steps past the 0.01-second hold.
    void OpenAndLoad(const std::string& path) {
        loader->OpenScan(path);
        // For a new path OpenScan announces the path and returns; the outcome arrives in later
        // frames, so checks made before this step would see just dataPathChanged.
        StepFrames(2);
    }

    TempFolder folder;
    Engine::Handle<PopupMessage> popups;
    // Also held by the loader as DefaultMaterial, which lets a test check that the renderer uses
    // this very object.
    std::shared_ptr<Engine::Material> material;
    Engine::Handle<Engine::SceneObject> object;
    Engine::Handle<Engine::MeshRenderer> renderer;
    Engine::Handle<VolumeComponent> volume;
    Engine::Handle<VolumeFileLoader> loader;
    // Filled by the listeners alone; tests clear it between two loads to compare the second by
    // itself.
    std::vector<std::string> events;
};

TEST_F(VolumeFileLoaderTest, TheVolumeRestsInTheLoadersMaterialUntilActivated) {
    EXPECT_EQ(renderer->material(), material);
    EXPECT_FALSE(VolumeComponent::active());
}

TEST_F(VolumeFileLoaderTest, ASuccessfulLoadRaisesItsSignalsInOrderAfterTheHold) {
    const fs::path file = folder / "scan.vxl";
    // Three different counts, so swapped axes would show up in the width, ny and depth checks
    // below.
    WritePhantom(file, 20, 10, 5, 0.5f, 0.5f, 2.0f);
    std::string seenByLoadingComplete;
    // Looks at the state from inside the signal, because once the step is over the texture has
    // arrived and the order can no longer be seen. "20 no data" means nx was set before the signal
    // and the texture is handed over after it.
    VolumeFileLoader::LoadingComplete().AddListener([&](bool) {
        // The new description is in place; the volume component still holds what it had.
        seenByLoadingComplete = std::to_string(DICOM::info.nx) + (volume->data() ? " with data" : " no data");
    });

    loader->OpenScan(file.string());
    EXPECT_EQ(events, std::vector<std::string>{"dataPathChanged " + file.string()});
    EXPECT_EQ(loader->DataPath(), file.string());
    Step(0.005);  // still holding
    EXPECT_EQ(events.size(), 1u);
    // The two half steps add up to the 0.01-second hold, and the whole load finishes within the
    // frame that reaches it.
    Step(0.005);
    // One weight signal here against two in the next test: setting all channels raises nothing
    // while the weight already has that value. The voxel size is announced because 0.5, 0.5, 2
    // differs from what the volume held.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "dataPathChanged " + file.string(),
                          "LoadingComplete true",
                          "dataChannelWeightChanged (1, 0, 0, 0)",
                          "dataChanged",
                          "voxelDimensionsChanged (0.5, 0.5, 2)",
                          "activeChanged true",
                      }));
    EXPECT_EQ(seenByLoadingComplete, "20 no data");

    EXPECT_TRUE(VolumeComponent::active());
    ASSERT_TRUE(volume->data());
    EXPECT_EQ(volume->data()->width(), 20);
    EXPECT_EQ(volume->data()->depth(), 5);
    // The texture's format and the description's type code are separate: this half-float texture
    // goes with INT16 in DICOM::info.
    EXPECT_EQ(volume->data()->format(), Engine::TextureFormat::RHalf);
    EXPECT_EQ(DICOM::info.ny, 10);
    EXPECT_EQ(DICOM::info.dz, 2.0f);
    EXPECT_EQ(DICOM::info.format, DICOM::FormatCode::DICOM_TYPE_INT16);
    EXPECT_EQ(DICOM::info.patientPosition, DICOM::PatientPosition::HFP);
    EXPECT_EQ(DICOM::info.ScanOrientation, DICOM::ScanOrientation::Transverse);
    EXPECT_EQ(renderer->material()->shader()->name(), "Hidden/Tessaril/VolumePlaceholder");
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(VolumeFileLoaderTest, ASecondLoadReplacesTheScanAndActivatesAgain) {
    WritePhantom(folder / "first.vxl", 8, 8, 8);
    WritePhantom(folder / "second.vxl", 4, 6, 2);
    OpenAndLoad((folder / "first.vxl").string());
    // Taken before the second load, so the comparison further down tells a new texture object from
    // the old one refilled in place.
    const auto firstTexture = volume->data();
    events.clear();

    OpenAndLoad((folder / "second.vxl").string());
    // There is no voxelDimensionsChanged, as both phantoms use the default spacing. activeChanged
    // is raised even though the first load had already activated the volume, so listeners must
    // cope with a repeated true.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "dataPathChanged " + (folder / "second.vxl").string(),
                          "LoadingComplete true",
                          // Each load sets the weight to all channels first, then to red for a one-channel
                          // volume.
                          "dataChannelWeightChanged (1, 1, 1, 1)",
                          "dataChannelWeightChanged (1, 0, 0, 0)",
                          "dataChanged",
                          "activeChanged true",
                      }));
    EXPECT_NE(volume->data(), firstTexture);
    EXPECT_EQ(volume->data()->height(), 6);
    EXPECT_EQ(DICOM::info.nx, 4);
}

TEST_F(VolumeFileLoaderTest, OpeningTheLoadedPathOnlyReportsCompletion) {
    const std::string path = (folder / "scan.vxl").string();
    WritePhantom(path, 4, 4, 4);
    loader->OpenScan(path);
    // A second open during the hold reports completion at once; the load under way reports it again.
    loader->OpenScan(path);
    StepFrames(2);
    // The path is announced once, because the second call names the path already set; the load
    // under way is neither restarted nor cancelled.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "dataPathChanged " + path, "LoadingComplete true", "LoadingComplete true",
                          "dataChannelWeightChanged (1, 0, 0, 0)", "dataChanged", "activeChanged true"}));
    events.clear();
    fs::remove(path);  // nothing is read again
    loader->OpenScan(path);
    // More frames than a load needs, so a load started by mistake would have time to fail on the
    // removed file and show up in events.
    StepFrames(3);
    EXPECT_EQ(events, std::vector<std::string>{"LoadingComplete true"});
}

TEST_F(VolumeFileLoaderTest, AFailedLoadClearsThePathAndKeepsTheShownVolume) {
    WritePhantom(folder / "good.vxl", 4, 4, 4);
    OpenAndLoad((folder / "good.vxl").string());
    const auto shown = volume->data();
    events.clear();

    const fs::path missing = folder / "missing.vxl";
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    OpenAndLoad(missing.string());
    // The emptied path is announced before the failure, so a path listener hears two changes for
    // one failed open.
    EXPECT_EQ(events, (std::vector<std::string>{"dataPathChanged " + missing.string(), "dataPathChanged ",
                                                "LoadingComplete false"}));
    EXPECT_TRUE(log.Contains("File doesn't exist: " + missing.string()));
    EXPECT_EQ(loader->DataPath(), "");
    EXPECT_EQ(OpenWindows(), std::vector<std::string>{kNotSupported});
    // The description is replaced even though the load failed, so from here on it no longer
    // matches the texture still on show: nx is 0 while the good scan is 4 wide.
    EXPECT_EQ(DICOM::info.nx, 0);  // an empty description
    EXPECT_EQ(volume->data(), shown);
    EXPECT_TRUE(VolumeComponent::active());
}

TEST_F(VolumeFileLoaderTest, OnlyPathsWithLowerCaseVxlAreRead) {
    struct Row {
        const char* relative;
        bool loads;
    };
    // The test is for "vxl" in lower case anywhere in the path, not for an extension: a folder
    // name is enough in the third row, and no dot is needed in the fourth. The temporary folder's
    // own path must not contain "vxl", or the two refused rows would load.
    const Row rows[] = {
        {"SCAN.VXL", false},      {"Vxl-scan.dat", false}, {"scans.vxl/scan.dat", true},
        {"my-vxlscan.bin", true}, {"scan.vxl", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.relative);
        const fs::path file = folder / row.relative;
        // Needed for the row with a subfolder; for the others the parent exists and the call does
        // nothing.
        fs::create_directories(file.parent_path());
        WritePhantom(file, 3, 3, 3);
        events.clear();
        // Created anew in each pass, so a row is judged by its own log lines.
        Engine::Log::Capture log;
        OpenAndLoad(file.string());
        // Leaves the test here if nothing was raised, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(events.empty());
        if (row.loads) {
            EXPECT_EQ(events.back(), "activeChanged true");
            EXPECT_TRUE(OpenWindows().empty());
        } else {
            // Refused without being read: the file exists, and no reader line is written.
            EXPECT_EQ(events.back(), "LoadingComplete false");
            EXPECT_EQ(OpenWindows(), std::vector<std::string>{kNotSupported});
            EXPECT_TRUE(log.Lines().empty());
            // Closed before the next row, which otherwise would find this window still open and
            // fail its own count.
            popups->uniqueMessages().front()->Close();
            Step();
        }
    }
}

// Files the reader refuses beyond the header's counts: a FIFO named like a scan, voxel sizes that are not
// finite or overflow the extent. Each shows the not-supported window and keeps the shown volume.
TEST_F(VolumeFileLoaderTest, AFifoOrUnusableVoxelSizesShowNotSupported) {
    WritePhantom(folder / "good.vxl", 4, 4, 4);
    OpenAndLoad((folder / "good.vxl").string());
    const auto shown = volume->data();
    // Nothing ever writes to this FIFO, so a reader that opened it in blocking mode would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "fifo.vxl").c_str(), 0600), 0);
    WritePhantom(folder / "infinite.vxl", 2, 2, 2, std::numeric_limits<float>::infinity());
    // 3e38 is itself a finite float, below the maximum of about 3.4e38, but 2 voxels x 3e38 = 6e38
    // overflows. The infinite case above covers a size that is not finite to begin with.
    WritePhantom(folder / "huge.vxl", 2, 2, 2, 3e38f);
    for (const char* name : {"fifo.vxl", "infinite.vxl", "huge.vxl"}) {
        SCOPED_TRACE(name);
        events.clear();
        Engine::Log::Quiet quiet;
        OpenAndLoad((folder / name).string());
        EXPECT_EQ(events.back(), "LoadingComplete false");
        EXPECT_EQ(OpenWindows(), std::vector<std::string>{kNotSupported});
        EXPECT_EQ(volume->data(), shown);
        popups->uniqueMessages().front()->Close();
        Step();
    }
}

TEST_F(VolumeFileLoaderTest, TheEdgeLimitOf2048) {
    // The limit is inclusive: an edge of 2048 loads, and one voxel more is refused.
    WritePhantom(folder / "edge-2048.vxl", 2048, 1, 1);
    OpenAndLoad((folder / "edge-2048.vxl").string());
    EXPECT_EQ(events.back(), "activeChanged true");
    EXPECT_EQ(volume->data()->width(), 2048);

    WritePhantom(folder / "edge-2049.vxl", 2049, 1, 1);
    events.clear();
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    OpenAndLoad((folder / "edge-2049.vxl").string());
    // This refusal comes from creating the texture, not from reading the file, and it leaves
    // exactly one log line.
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"Couldn't create Texture3D(2049, 1, 1, RHalf, false).\nTry "
                                       "forcing a different format in the VolumeFileLoader "
                                       "component."});
    EXPECT_EQ(events.back(), "LoadingComplete false");
    EXPECT_EQ(OpenWindows(), std::vector<std::string>{kNotSupported});
    // Still the first scan's width, so the failed load left the shown volume alone.
    EXPECT_EQ(volume->data()->width(), 2048);
}

TEST_F(VolumeFileLoaderTest, AOneCharacterPathNamingNothingOnlyTurnsTheVolumeRed) {
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    // A relative path, so the test relies on there being no file called x in the working
    // directory.
    OpenAndLoad("x");
    // Unlike the other failures, this one raises no LoadingComplete, keeps the path and opens no
    // window; a listener cannot count on a completion signal after every open.
    EXPECT_EQ(events, std::vector<std::string>{"dataPathChanged x"});
    EXPECT_TRUE(log.Contains("Error: File doesn't exist: x"));
    EXPECT_EQ(renderer->material()->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(loader->DataPath(), "x");
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(VolumeFileLoaderTest, TheConstructorsPathAtStartFailsAsNotSupported) {
    // Removes the object from SetUp and lets the destruction finish, so that the rebuilt volume is
    // the one in the scene.
    scene().Destroy(object);
    Step();
    Build(/*loadOnStartup=*/true);
    Step();
    // The listeners from SetUp still hear the new loader because these signals are static. The
    // path is announced once here, against twice for a missing file.
    EXPECT_EQ(events, (std::vector<std::string>{"dataPathChanged ", "LoadingComplete false"}));
    EXPECT_EQ(loader->DataPath(), "");
    EXPECT_EQ(OpenWindows(), std::vector<std::string>{kNotSupported});
}

TEST_F(VolumeFileLoaderTest, AnOtherLoaderDeletesItsTemporaryFolderOnceAVolumeIsActive) {
    const fs::path temp = folder / "unpacked";
    fs::create_directories(temp / "inner");
    WritePhantom(temp / "inner" / "scan.vxl", 2, 2, 2);
    auto helperObject = scene().CreateObject("Other loader");
    auto other = helperObject->AddComponent<VolumeFileLoader>(true, temp.string());
    // Set before the next step, which is when start-up runs, so this loader does not open anything
    // itself.
    other->loadOnStartup = false;
    EXPECT_TRUE(other->IsOther());

    // Raised by hand, without a volume changing state: a false must leave the folder in place.
    VolumeComponent::activeChanged().Invoke(false);
    EXPECT_TRUE(fs::exists(temp));
    WritePhantom(folder / "scan.vxl", 2, 2, 2);
    OpenAndLoad((folder / "scan.vxl").string());  // activated by the scene's loader, not the other one
    EXPECT_FALSE(fs::exists(temp));

    // A destroyed loader no longer listens.
    fs::create_directories(temp);
    scene().Destroy(helperObject);
    Step();
    VolumeComponent::activeChanged().Invoke(true);
    EXPECT_TRUE(fs::exists(temp));
}

TEST_F(VolumeFileLoaderTest, OverlayPathRaisesOnlyWhenItChanges) {
    std::vector<std::string> seen;
    // This signal belongs to the loader instance, unlike the static load signals.
    loader->OverlayPathChanged().AddListener([&](const std::string& p) { seen.push_back(p); });
    loader->SetOverlayPath("overlay.vxl");
    loader->SetOverlayPath("overlay.vxl");
    loader->SetOverlayPath("Overlay.vxl");
    loader->SetOverlayPath(std::nullopt);
    // Four calls give three signals: the repeated path is silent, a change of case counts as a
    // change, and nullopt reaches listeners as an empty string.
    EXPECT_EQ(seen, (std::vector<std::string>{"overlay.vxl", "Overlay.vxl", ""}));
    EXPECT_TRUE(events.empty());  // no load, no progress
}

}  // namespace
