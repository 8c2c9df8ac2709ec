#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture3D.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/AllocationProbe.h"
#include "tests/viewer/VxlTestFiles.h"
#include "viewer/volume/VXL2Volume.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DICOM;
using Tavrisk::PlanarConfiguration;
using Tavrisk::Ref;
using Tavrisk::VolumeTextureFormat;
using Tavrisk::VXL2Volume;
namespace AllocationProbe = Tavrisk::Testing::AllocationProbe;
using Tavrisk::Testing::SetCounts;
using Tavrisk::Testing::TempFolder;
using Tavrisk::Testing::WriteBytes;
using Tavrisk::Testing::WritePhantom;

constexpr const char* kRefusedTail =
    ", RHalf, false).\nTry forcing a different format in the VolumeFileLoader component.";

// Something to start the reader's routine on.
class Host : public Engine::Component {};

class VXL2VolumeTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        host = scene().CreateObject("Loader")->AddComponent<Host>();
        scene().Begin();
    }

    struct Outcome {
        int returned;
        bool completed;
        bool endedAtOnce;
    };
    // Runs one read of `file` with a fresh reader kept in `reader`.
    Outcome Load(const fs::path& file) {
        Ref<bool> completed;
        Ref<int> returned;
        returned.value = -1;
        const Engine::RoutineHandle run =
            host->StartRoutine(reader.LoadFile(file.string(), VolumeTextureFormat::Native, nullptr,
                                               PlanarConfiguration::Native, completed, returned));
        return {returned.value, completed.value, !run.IsRunning()};
    }

    TempFolder folder;
    VXL2Volume reader;
    Engine::Handle<Host> host;
};

// Half floats that are not 0, 0.5 or 1 and follow no pattern a conversion would keep.
std::vector<std::uint8_t> OddVoxels(std::size_t voxels) {
    std::vector<std::uint8_t> bytes(2 * voxels);
    for (std::size_t i = 0; i < voxels; ++i) {
        const std::uint16_t half = static_cast<std::uint16_t>(0x3C00 + (i * 37) % 0x3FF);  // 1 to 2
        bytes[2 * i] = static_cast<std::uint8_t>(half & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(half >> 8);
    }
    return bytes;
}

TEST_F(VXL2VolumeTest, ReadsTheHeaderAndHandsTheHalfFloatsToTheTextureUnchanged) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    std::vector<std::uint8_t> bytes = WritePhantom(folder / "scan.vxl", 6, 5, 4, 0.5f, 0.75f, 2.5f);
    // The leading block may hold anything.
    std::fill(bytes.begin(), bytes.begin() + 5, std::uint8_t{0xA7});
    const std::vector<std::uint8_t> voxels = OddVoxels(6 * 5 * 4);
    std::copy(voxels.begin(), voxels.end(), bytes.begin() + VXL2Volume::HeaderSize);
    WriteBytes(folder / "scan.vxl", bytes);

    const Outcome outcome = Load(folder / "scan.vxl");
    EXPECT_EQ(outcome.returned, 1);
    EXPECT_TRUE(outcome.completed);
    EXPECT_TRUE(outcome.endedAtOnce);

    const DICOM::DcmInfo& info = reader.DcmInfo;
    EXPECT_EQ(info.nx, 6);
    EXPECT_EQ(info.ny, 5);
    EXPECT_EQ(info.nz, 4);
    EXPECT_EQ(info.dx, 0.5f);
    EXPECT_EQ(info.dy, 0.75f);
    EXPECT_EQ(info.dz, 2.5f);
    EXPECT_EQ(info.format, DICOM::FormatCode::DICOM_TYPE_INT16);
    EXPECT_EQ(info.patientPosition, DICOM::PatientPosition::HFP);
    EXPECT_EQ(info.ScanOrientation, DICOM::ScanOrientation::Transverse);
    EXPECT_EQ(info.numVoxels, 0);  // the reader sets nothing beyond counts, sizes and format
    EXPECT_EQ(info.rescaleSlope, 0.0f);

    const Tavrisk::Volume& volume = reader.Volume;
    EXPECT_EQ(volume.nx, 6);
    EXPECT_EQ(volume.nz, 4);
    EXPECT_EQ(volume.dy, 0.75f);
    EXPECT_EQ(volume.numVoxels, 120);
    EXPECT_EQ(volume.format, VolumeTextureFormat::RHalf);
    ASSERT_TRUE(volume.texture);
    EXPECT_EQ(volume.texture->width(), 6);
    EXPECT_EQ(volume.texture->height(), 5);
    EXPECT_EQ(volume.texture->depth(), 4);
    EXPECT_EQ(volume.texture->format(), Engine::TextureFormat::RHalf);
    EXPECT_EQ(volume.texture->filterMode(), Engine::FilterMode::Trilinear);
    EXPECT_EQ(volume.texture->wrapMode(), Engine::TextureWrapMode::Clamp);
    // Uploaded and let go: the texels come back from the device, bit for bit.
    EXPECT_FALSE(volume.texture->hasCpuCopy());
    EXPECT_EQ(volume.texture->GetPixelData(), voxels);
}

TEST_F(VXL2VolumeTest, EdgeCasesOfTheHeaderAndLength) {
    struct Row {
        const char* name;
        int nx, ny, nz;  // counts written in the header
        int voxels;      // voxels actually following the header
        int extraBytes;  // bytes after them (negative: that many missing)
        int returned;
        const char* logLine;  // the refusal line's counts, when one is expected
    };
    const Row rows[] = {
        {"2048 along x loads", 2048, 1, 1, 2048, 0, 1, nullptr},
        {"2049 along x is refused", 2049, 1, 1, 2049, 0, 0, "Couldn't create Texture3D(2049, 1, 1"},
        {"2049 along z is refused", 1, 1, 2049, 2049, 0, 0, "Couldn't create Texture3D(1, 1, 2049"},
        {"zero count is refused", 0, 4, 4, 16, 0, 0, "Couldn't create Texture3D(0, 4, 4"},
        {"negative count is refused", 4, -3, 4, 16, 0, 0, "Couldn't create Texture3D(4, -3, 4"},
        {"bytes after the voxels are ignored", 3, 3, 3, 27, 17, 1, nullptr},
        {"one byte short is refused", 3, 3, 3, 27, -1, 0, nullptr},
        {"a header claiming 2048^3 before 10 bytes", 2048, 2048, 2048, 5, 0, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> bytes(VXL2Volume::HeaderSize + 2 * static_cast<std::size_t>(row.voxels));
        SetCounts(bytes, row.nx, row.ny, row.nz);
        for (std::size_t at : {5u, 9u, 13u}) {  // voxel sizes of 1
            bytes[at + 2] = 0x80;
            bytes[at + 3] = 0x3F;
        }
        bytes.resize(static_cast<std::size_t>(static_cast<long>(bytes.size()) + row.extraBytes), 0x55);
        const fs::path file = folder / "edge.vxl";
        WriteBytes(file, bytes);

        Engine::Log::Quiet quiet;
        Engine::Log::Capture log;
        AllocationProbe::Reset();
        const Outcome outcome = Load(file);
        EXPECT_EQ(outcome.returned, row.returned);
        EXPECT_TRUE(outcome.completed);
        if (row.logLine != nullptr) {
            EXPECT_EQ(log.Lines(), std::vector<std::string>{row.logLine + std::string(kRefusedTail)});
        } else {
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        }
        if (row.returned == 0) {
            // Refused before the voxel buffer: nothing near the claimed size was asked for.
            EXPECT_LT(AllocationProbe::Largest(), 64u * 1024u);
        }
    }
}

TEST_F(VXL2VolumeTest, ADataPartOf2GiBIsRefusedBeforeItIsRead) {
    // A sparse file: 4 x 4 x 4 voxels, then enough nothing to make the data part exactly 2 GiB.
    const fs::path file = folder / "huge.vxl";
    WritePhantom(file, 4, 4, 4);
    fs::resize_file(file, VXL2Volume::HeaderSize + 2147483648ull);
    AllocationProbe::Reset();
    EXPECT_EQ(Load(file).returned, 0);
    EXPECT_LT(AllocationProbe::Largest(), 64u * 1024u);

    // One byte less and it loads (the bytes after the voxels are not read).
    fs::resize_file(file, VXL2Volume::HeaderSize + 2147483647ull);
    EXPECT_EQ(Load(file).returned, 1);
}

TEST_F(VXL2VolumeTest, MissingOrUnreadableFilesFail) {
    Engine::Log::Quiet quiet;
    {
        Engine::Log::Capture log;
        const Outcome outcome = Load("no-such-scan.vxl");
        EXPECT_EQ(outcome.returned, 0);
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"File doesn't exist: " +
                                                        (fs::current_path() / "no-such-scan.vxl").string()});
    }
    {
        Engine::Log::Capture log;
        fs::create_directory(folder / "folder.vxl");
        EXPECT_EQ(Load(folder / "folder.vxl").returned, 0);
        EXPECT_TRUE(log.Contains("File doesn't exist: "));
    }
    // Ends inside the header.
    WriteBytes(folder / "short.vxl", std::vector<std::uint8_t>(22, 1));
    EXPECT_EQ(Load(folder / "short.vxl").returned, 0);
    // Not readable by this process (unless it runs as root, which reads anything).
    WritePhantom(folder / "locked.vxl", 2, 2, 2);
    fs::permissions(folder / "locked.vxl", fs::perms::none);
    if (::access((folder / "locked.vxl").c_str(), R_OK) != 0) {
        EXPECT_EQ(Load(folder / "locked.vxl").returned, 0);
    }
}

TEST_F(VXL2VolumeTest, EachReadReplacesTheResults) {
    WritePhantom(folder / "a.vxl", 4, 3, 2);
    ASSERT_EQ(Load(folder / "a.vxl").returned, 1);
    const auto first = reader.Volume.texture;
    WritePhantom(folder / "b.vxl", 2, 2, 2, 3.0f);
    ASSERT_EQ(Load(folder / "b.vxl").returned, 1);
    EXPECT_NE(reader.Volume.texture, first);
    EXPECT_EQ(reader.DcmInfo.nx, 2);
    EXPECT_EQ(reader.DcmInfo.dx, 3.0f);
    EXPECT_EQ(reader.Volume.dx, 3.0f);
}

// A FIFO named like a scan is refused at once (opened without blocking, then found not to be a regular file):
// before, the read waited for a writer for ever.
TEST_F(VXL2VolumeTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    const fs::path fifo = folder / "scan.vxl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    Tavrisk::Testing::FifoWatchdog watchdog(fifo);
    const Outcome outcome = Load(fifo);
    EXPECT_FALSE(watchdog.Finish()) << "the read waited for a writer";
    EXPECT_EQ(outcome.returned, 0);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Not a regular file: " + fifo.string()});
}

// Voxel sizes that cannot describe a volume (not finite, zero, -0, negative, denormal) or whose extent
// overflows a float are refused like any bad header, on whichever axis (before, they loaded and drew
// mirrored or blank pictures).
TEST_F(VXL2VolumeTest, VoxelSizesThatCannotDescribeAVolumeAreRefused) {
    struct Row {
        float size;
        int count;
        int returned;
    };
    const Row rows[] = {
        {std::numeric_limits<float>::infinity(), 2, 0},
        {-std::numeric_limits<float>::infinity(), 2, 0},
        {std::numeric_limits<float>::quiet_NaN(), 2, 0},
        {3e38f, 2, 0},
        {0.0f, 2, 0},
        {-0.0f, 2, 0},
        {-1.0f, 2, 0},
        {-0.5f, 2, 0},
        {std::numeric_limits<float>::denorm_min(), 2, 0},
        {std::numeric_limits<float>::min() / 2, 2, 0},
        {std::numeric_limits<float>::min(), 2, 1},
        {3e38f, 1, 1},
        {1e30f, 3, 1},
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (const Row& row : rows) {
            SCOPED_TRACE("axis " + std::to_string(axis) + ", size " + std::to_string(row.size));
            float sizes[3] = {1.0f, 1.0f, 1.0f};
            int counts[3] = {2, 2, 2};
            sizes[axis] = row.size;
            counts[axis] = row.count;
            WritePhantom(folder / "sizes.vxl", counts[0], counts[1], counts[2], sizes[0], sizes[1], sizes[2]);
            Engine::Log::Quiet quiet;
            Engine::Log::Capture log;
            EXPECT_EQ(Load(folder / "sizes.vxl").returned, row.returned);
            EXPECT_EQ(log.Contains("Voxel sizes out of range: "), row.returned == 0);
        }
    }
}

// A texture that refuses the voxel data gets the same log line as one that cannot be made.
TEST_F(VXL2VolumeTest, ATextureThatRefusesTheVoxelDataIsLogged) {
    WritePhantom(folder / "scan.vxl", 4, 3, 2);
    reader.textureMaker = [](int nx, int ny, int nz) {
        return Engine::Texture3D::Create(nx + 1, ny, nz, Engine::TextureFormat::RHalf);  // the wrong size
    };
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    EXPECT_EQ(Load(folder / "scan.vxl").returned, 0);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"Couldn't create Texture3D(4, 3, 2" + std::string(kRefusedTail)});
    EXPECT_FALSE(reader.Volume.texture);
}

}  // namespace
