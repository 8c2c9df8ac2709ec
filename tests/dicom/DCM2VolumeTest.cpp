#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dicom/DCM2Volume.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture3D.h"
#include "tests/dicom/DicomLoadFixture.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DICOM;
using Tavrisk::VolumeTextureFormat;
using Tavrisk::Testing::Samples16;
using Tavrisk::Testing::SliceFile;

// For its scope, the soft limit of the process's data (every heap mapping counts) is what it uses now plus
// `room`. Not under the address sanitizer, whose own mappings count too; there the test runs unlimited.
class DataLimit {
public:
    explicit DataLimit(std::uint64_t room) {
#if !defined(__SANITIZE_ADDRESS__)
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmData:")) {
                const std::uint64_t used = std::stoull(line.substr(7)) * 1024;
                if (::getrlimit(RLIMIT_DATA, &saved_) == 0) {
                    rlimit lowered = saved_;
                    lowered.rlim_cur = used + room;
                    set_ = ::setrlimit(RLIMIT_DATA, &lowered) == 0;
                }
            }
#else
        (void)room;
#endif
    }
    ~DataLimit() {
        if (set_)
            ::setrlimit(RLIMIT_DATA, &saved_);
    }
    DataLimit(const DataLimit&) = delete;
    DataLimit& operator=(const DataLimit&) = delete;

private:
    rlimit saved_{};
    bool set_ = false;
};

class DCM2VolumeTest : public Tavrisk::Testing::DicomLoadFixture {
protected:
    // The red channel of every texel, x fastest.
    std::vector<float> Reds() {
        std::vector<float> reds;
        for (const Engine::Color& c : reader.volume.texture->GetPixels())
            reds.push_back(c.r);
        return reds;
    }
    std::vector<float> Alphas() {
        std::vector<float> alphas;
        for (const Engine::Color& c : reader.volume.texture->GetPixels())
            alphas.push_back(c.a);
        return alphas;
    }
};

TEST_F(DCM2VolumeTest, ASeriesIsGatheredFromItsFolderAndOrderedBySliceLocation) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    // Six slices of one series, named against their order; slice k holds the value 100 k everywhere.
    const int order[] = {3, 0, 5, 1, 4, 2};
    for (int k = 0; k < 6; ++k) {
        SliceFile s;
        s.sliceLocation = std::to_string(-10 + 2.5 * order[k]);
        s.position = "0\\0\\" + std::to_string(2.5 * order[k]);
        s.instanceNumber = std::to_string(10 - order[k]);  // not the sort key: SliceLocation comes first
        s.pixels = Samples16(std::vector<int>(8, 100 * order[k]));
        s.Write(folder / ("f" + std::to_string(k) + ".dcm"));
    }
    SliceFile other;  // another series in the same folder
    other.series = "9.9";
    other.pixels = Samples16(std::vector<int>(8, 7));
    other.Write(folder / "other.dcm");
    SliceFile otherSize;  // the same series with other dimensions
    otherSize.columns = 2;
    otherSize.pixels = Samples16(std::vector<int>(4, 7));
    otherSize.Write(folder / "small.dcm");
    Tavrisk::Testing::WriteAll(folder / "notes.txt", "not a slice");

    const auto outcome = Load(folder / "f2.dcm");
    ASSERT_EQ(outcome.returned, 1);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(reader.volume.nz, 6);
    EXPECT_EQ(reader.dcmInfo.nz, 6);
    EXPECT_EQ(reader.dcmInfo.seriesUUID, std::string("1.2.3.4\0", 8));  // as the file pads it
    ASSERT_TRUE(reader.dcmInfo.averageSpacing);
    EXPECT_FLOAT_EQ((*reader.dcmInfo.averageSpacing)[2], 2.5f);
    EXPECT_FLOAT_EQ((*reader.dcmInfo.averageSpacing)[0], 0.0f);
    EXPECT_FLOAT_EQ(reader.volume.dz, 2.5f);
    EXPECT_FLOAT_EQ(reader.dcmInfo.dz, 2.5f);
    EXPECT_EQ(reader.volume.format, VolumeTextureFormat::RHalf);
    // Slice z holds 100 z, normalised over 0..500.
    const std::vector<float> reds = Reds();
    ASSERT_EQ(reds.size(), 48u);
    for (int z = 0; z < 6; ++z)
        EXPECT_NEAR(reds[static_cast<std::size_t>(8 * z)], z / 5.0f, 1e-3) << z;
    // 16-bit data: one frame per slice in each of two passes, then the upload.
    EXPECT_EQ(outcome.frames, 2 * 6);
    ASSERT_EQ(outcome.progress.size(), 12u);
    EXPECT_FLOAT_EQ(outcome.progress[0], 0.5f / 6);
    EXPECT_FLOAT_EQ(outcome.progress[5], 0.5f);
    EXPECT_FLOAT_EQ(outcome.progress[11], 1.0f);
}

TEST_F(DCM2VolumeTest, WithoutPositionsTheFirstFilesSpacingStands) {
    for (int k = 0; k < 3; ++k) {
        SliceFile s;
        s.instanceNumber = std::to_string(k);
        s.spacingBetween = "4";
        s.pixels = Samples16(std::vector<int>(8, k));
        s.Write(folder / ("s" + std::to_string(k) + ".dcm"));
    }
    ASSERT_EQ(Load(folder / "s1.dcm").returned, 1);
    EXPECT_FALSE(reader.dcmInfo.averageSpacing);
    EXPECT_FLOAT_EQ(reader.volume.dz, 4.0f);
}

TEST_F(DCM2VolumeTest, AMultiFrameFileReadsItsFramesAsSlices) {
    SliceFile s;
    std::vector<int> values;
    for (int z = 0; z < 40; ++z)
        for (int i = 0; i < 8; ++i)
            values.push_back(z);
    s.pixels = Samples16(values);
    s.Write(folder / "frames.dcm");
    SliceFile neighbour;  // not gathered: a multi-frame file is a volume of its own
    neighbour.pixels = Samples16(std::vector<int>(8, 0));
    neighbour.Write(folder / "neighbour.dcm");
    const auto outcome = Load(folder / "frames.dcm");
    ASSERT_EQ(outcome.returned, 1);
    EXPECT_EQ(reader.volume.nz, 40);
    const std::vector<float> reds = Reds();
    EXPECT_NEAR(reds[8 * 39], 1.0f, 1e-3);
    EXPECT_NEAR(reds[8 * 13], 13 / 39.0f, 1e-3);
}

TEST_F(DCM2VolumeTest, SignedSamplesGiveTheirRawRangeAndNormalise) {
    SliceFile s;
    s.bitsStored = 12;  // sign-extended from bit 11: -1024 stays -1024
    s.pixels = Samples16({-1024, 3071 - 4096, 0, 0, 0, 0, 0, 0});
    s.intercept = "-1024";
    s.Write(folder / "ct.dcm");
    ASSERT_EQ(Load(folder / "ct.dcm").returned, 1);
    // No RescaleSlope: the field stays 0, the range is computed with a slope of 1.
    EXPECT_EQ(reader.dcmInfo.rescaleSlope, 0.0f);
    EXPECT_FLOAT_EQ(reader.dcmInfo.smallestImagePixelValue, -1024 - 1025.0f);
    EXPECT_FLOAT_EQ(reader.dcmInfo.largestImagePixelValue, -1024.0f);

    SliceFile full;
    full.pixels = Samples16({-1024, 3071, 0, 0, 0, 0, 0, 0});
    full.slope = "2";
    full.Write(folder / "ct.dcm");
    ASSERT_EQ(Load(folder / "ct.dcm").returned, 1);
    EXPECT_FLOAT_EQ(reader.dcmInfo.smallestImagePixelValue, -2048.0f);
    EXPECT_FLOAT_EQ(reader.dcmInfo.largestImagePixelValue, 6142.0f);
    const std::vector<float> reds = Reds();
    EXPECT_FLOAT_EQ(reds[0], 0.0f);
    EXPECT_FLOAT_EQ(reds[1], 1.0f);
    EXPECT_NEAR(reds[2], 1024.0f / 4095.0f, 1e-3);
}

TEST_F(DCM2VolumeTest, AVolumeOfOneValueNormalisesToZero) {
    for (int bits : {16, 32}) {
        SliceFile s;
        s.bitsAllocated = s.bitsStored = bits;
        s.representation = 0;
        s.pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(8 * bits / 8), 0x11);
        s.Write(folder / "flat.dcm");
        ASSERT_EQ(Load(folder / "flat.dcm").returned, 1) << bits;
        for (float r : Reds())
            EXPECT_EQ(r, 0.0f) << bits;
        EXPECT_FLOAT_EQ(reader.dcmInfo.smallestImagePixelValue, bits == 16 ? 0x1111 : 0x11111111);
        EXPECT_FLOAT_EQ(reader.dcmInfo.largestImagePixelValue, bits == 16 ? 0x1111 : 0x11111111);
    }
}

// A caller that draws nothing while loading gives the reader a time budget a frame: the slices come in as
// fast as they can be read and the normalisation moves into the upload, and the volume is the same texel for
// texel as the one of one slice a frame in each of two passes.
TEST_F(DCM2VolumeTest, AFrameBudgetGivesTheSameVolumeInFewerFrames) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    struct Case {
        const char* name;
        int bits;
        int representation;
        std::vector<int> values;  // repeated over a slice, + 1000 k in slice k (the range spans the series)
        bool slopePerSlice = false;
        int columns = 4;      // of two rows
        bool frames = false;  // the slices as the frames of one file
        int samples = 1, planar = -1;
    };
    const Case cases[] = {
        {"signed 16-bit", 16, 1, {-1024, 3071, 0, 5, -7, 12, 100, 200}},
        {"unsigned 16-bit", 16, 0, {0, 65535 - 3000, 1, 2, 3, 4, 5, 6}},
        {"flat 16-bit", 16, 1, {}},
        {"16-bit, a slope a slice", 16, 1, {-5, 300, 0, 1, 2, 3, 4, 5}, true},
        {"32-bit", 32, 0, {1, 70000, 3, 4, 5, 6, 7, 8}},
        {"8-bit", 8, 0, {0, 255, 1, 2, 3, 4, 5, 6}},
        // The upload converts in chunks of a few thousand values: boundaries inside slices.
        {"16-bit, slices wider than a chunk", 16, 1, {-1024, 3071, 0, 5, -7, 12, 100, 200}, false, 2000},
        {"16-bit frames of one file", 16, 1, {-1024, 3071, 0, 5, -7, 12, 100, 200}, false, 4, true},
        {"RGB", 8, 0, {0, 200, 1, 2, 3, 4, 5, 6}, false, 4, false, 3, 0},
        {"RGB in planes", 8, 0, {0, 200, 1, 2, 3, 4, 5, 6}, false, 4, false, 3, 1}};
    for (const Case& c : cases) {
        const fs::path series = folder / c.name;
        fs::create_directories(series);
        const int slices = 4;
        std::vector<std::int64_t> written;  // every value, in the volume's order
        SliceFile frames;
        for (int k = 0; k < slices; ++k) {
            SliceFile s;
            s.bitsAllocated = s.bitsStored = c.bits;
            s.representation = c.representation;
            if (c.slopePerSlice)
                s.slope = std::to_string(k + 1);
            s.instanceNumber = std::to_string(k + 1);
            s.columns = c.columns;
            s.samples = c.samples;
            s.planar = c.planar;
            if (c.samples == 3)
                s.photometric = "RGB";
            const int step = c.values.empty() ? 0 : (c.bits == 8 ? 0 : 1000 * k);
            for (std::size_t i = 0; i < static_cast<std::size_t>(2 * c.columns * c.samples); ++i) {
                const std::int64_t v =
                    (c.values.empty() ? 77 : c.values[i % 8] + static_cast<int>(i / 8 % 13)) + step;
                written.push_back(v);
                for (int b = 0; b < c.bits / 8; ++b)
                    s.pixels.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
            }
            if (!c.frames) {
                s.Write(series / ("s" + std::to_string(k) + ".dcm"));
                continue;
            }
            const std::vector<std::uint8_t> pixels = std::move(frames.pixels);
            frames = s;
            frames.pixels.insert(frames.pixels.begin(), pixels.begin(), pixels.end());
        }
        if (c.frames)
            frames.Write(series / "s0.dcm");
        reader.frameBudget = 0.0;
        const auto paced = Load(series / "s0.dcm");
        ASSERT_EQ(paced.returned, 1) << c.name;
        const std::vector<Engine::Color> expected = reader.volume.texture->GetPixels();
        const DICOM::DcmInfo pacedInfo = reader.dcmInfo;

        reader.frameBudget = 3600.0;
        const auto budgeted = Load(series / "s0.dcm");
        reader.frameBudget = 0.0;
        ASSERT_EQ(budgeted.returned, 1) << c.name;
        EXPECT_TRUE(budgeted.completed) << c.name;
        EXPECT_EQ(paced.frames, c.bits == 8 ? slices : 2 * slices) << c.name;
        EXPECT_LE(budgeted.frames, 1) << c.name;
        // Progress still rises to 1, a report a slice.
        ASSERT_EQ(budgeted.progress.size(), static_cast<std::size_t>(slices)) << c.name;
        EXPECT_FLOAT_EQ(budgeted.progress.front(), 1.0f / slices) << c.name;
        EXPECT_FLOAT_EQ(budgeted.progress.back(), 1.0f) << c.name;
        const std::vector<Engine::Color> got = reader.volume.texture->GetPixels();
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        std::size_t differing = 0, first = 0;
        for (std::size_t i = got.size(); i-- > 0;)
            if (got[i].r != expected[i].r || got[i].g != expected[i].g || got[i].b != expected[i].b ||
                got[i].a != expected[i].a) {
                ++differing;
                first = i;
            }
        EXPECT_EQ(differing, 0u) << c.name << ", first at texel " << first;
        // And it is the volume, not two alike empty ones (8-bit values are read from alpha).
        const auto value = [&c](const Engine::Color& texel) {
            return c.bits == 8 && c.samples == 1 ? texel.a : texel.r;
        };
        if (c.values.empty())
            for (const Engine::Color& texel : got)
                EXPECT_EQ(value(texel), 0.0f) << c.name;
        else
            EXPECT_GT(value(got.back()), value(got.front())) << c.name;
        if (c.columns > 4) {
            // Both loads share the chunked conversion: the last texel is checked against its own value too.
            const auto [low, high] = std::minmax_element(written.begin(), written.end());
            EXPECT_NEAR(got.back().r,
                        static_cast<double>(written.back() - *low) / static_cast<double>(*high - *low), 1e-3)
                << c.name;
        }
        EXPECT_EQ(reader.dcmInfo.smallestImagePixelValue, pacedInfo.smallestImagePixelValue) << c.name;
        EXPECT_EQ(reader.dcmInfo.largestImagePixelValue, pacedInfo.largestImagePixelValue) << c.name;
    }
}

// With a frame budget the upload reads 16-bit slices from their files a second time: a file cut short in
// between ends the load as one cut short before it would, not with the volume half read.
TEST_F(DCM2VolumeTest, ASliceCutShortBeforeTheUploadEndsTheBudgetedLoad) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    for (int k = 0; k < 3; ++k) {
        SliceFile s;
        s.instanceNumber = std::to_string(k + 1);
        s.pixels = Samples16(std::vector<int>(8, 100 * k));
        s.Write(folder / ("s" + std::to_string(k) + ".dcm"));
    }
    reader.frameBudget = 1e-12;  // a frame a slice, so the test can step in before the upload
    Tavrisk::FloatEvent progress;
    float reached = 0.0f;
    progress.AddListener([&reached](float value) { reached = value; });
    Tavrisk::Ref<bool> completed;
    Tavrisk::Ref<int> returned;
    host->StartRoutine(reader.loadFile((folder / "s0.dcm").string(), VolumeTextureFormat::Native, progress,
                                       Tavrisk::PlanarConfiguration::Native, completed, returned));
    for (int frame = 0; frame < 10 && reached < 1.0f; ++frame)
        Step();
    ASSERT_EQ(reached, 1.0f);
    ASSERT_FALSE(completed.value);
    fs::resize_file(folder / "s1.dcm", fs::file_size(folder / "s1.dcm") - 4);
    for (int frame = 0; frame < 10 && !completed.value; ++frame)
        Step();
    reader.frameBudget = 0.0;
    EXPECT_TRUE(completed.value);
    EXPECT_EQ(returned.value, 0);
}

TEST_F(DCM2VolumeTest, EightBitSamplesInvertForMonochromeOneAndKeepTheirRange) {
    SliceFile s;
    s.bitsAllocated = s.bitsStored = 8;
    s.representation = 0;
    s.photometric = "MONOCHROME1 ";
    s.pixels = {10, 0, 255, 20, 30, 40, 50, 60};
    s.Write(folder / "mono1.dcm");
    const auto outcome = Load(folder / "mono1.dcm");
    ASSERT_EQ(outcome.returned, 1);
    EXPECT_EQ(reader.volume.format, VolumeTextureFormat::Alpha8);
    const std::vector<float> alphas = Alphas();
    EXPECT_NEAR(alphas[0], 245 / 255.0f, 1e-6);
    EXPECT_NEAR(alphas[2], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(reader.dcmInfo.smallestImagePixelValue, 0.0f);
    EXPECT_FLOAT_EQ(reader.dcmInfo.largestImagePixelValue, 255.0f);
    EXPECT_EQ(outcome.frames, 1);
    EXPECT_EQ(outcome.progress, (std::vector<float>{1.0f}));

    SliceFile signedBytes = s;
    signedBytes.photometric = "MONOCHROME2";
    signedBytes.representation = 1;
    signedBytes.pixels = {0x80, 0x7F, 0, 0xFF, 0, 0, 0, 0};  // -128, 127, 0, -1
    signedBytes.Write(folder / "int8.dcm");
    ASSERT_EQ(Load(folder / "int8.dcm").returned, 1);
    const std::vector<float> flipped = Alphas();
    EXPECT_NEAR(flipped[0], 0.0f, 1e-6);
    EXPECT_NEAR(flipped[1], 1.0f, 1e-6);
    EXPECT_NEAR(flipped[2], 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(reader.dcmInfo.smallestImagePixelValue, -128.0f);
    EXPECT_FLOAT_EQ(reader.dcmInfo.largestImagePixelValue, 127.0f);
}

TEST_F(DCM2VolumeTest, ColourPlanesInterlacedAndSeparated) {
    SliceFile s;
    s.columns = 2;
    s.rows = 1;
    s.samples = 3;
    s.bitsAllocated = s.bitsStored = 8;
    s.representation = 0;
    s.photometric = "RGB";
    s.planar = 0;
    s.pixels = {10, 20, 30, 40, 50, 60};
    s.Write(folder / "rgb.dcm");
    ASSERT_EQ(Load(folder / "rgb.dcm").returned, 1);
    EXPECT_EQ(reader.volume.format, VolumeTextureFormat::RGB24);
    EXPECT_EQ(reader.volume.texture->GetPixelData(), (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}));

    s.planar = 1;
    s.Write(folder / "rgb.dcm");
    ASSERT_EQ(Load(folder / "rgb.dcm", VolumeTextureFormat::RGBA32).returned, 1);
    EXPECT_EQ(reader.volume.format, VolumeTextureFormat::RGBA32);
    EXPECT_EQ(reader.volume.texture->GetPixelData(),
              (std::vector<std::uint8_t>{10, 30, 50, 255, 20, 40, 60, 255}));
}

TEST_F(DCM2VolumeTest, FailuresEndWithTheirCode) {
    // Missing first file.
    auto outcome = Load(folder / "missing.dcm");
    EXPECT_EQ(outcome.returned, 0);
    EXPECT_TRUE(outcome.completed);

    // A slice file deleted after the series was gathered: not found when its pixels are opened.
    for (int k = 0; k < 3; ++k) {
        SliceFile s;
        s.sliceLocation = std::to_string(k);
        s.pixels = Samples16(std::vector<int>(8, k));
        s.Write(folder / ("d" + std::to_string(k) + ".dcm"));
    }
    Engine::Testing::SceneFixture::Step();
    Tavrisk::Ref<bool> completed;
    Tavrisk::Ref<int> returned;
    Tavrisk::FloatEvent progress;
    host->StartRoutine(reader.loadFile((folder / "d0.dcm").string(), VolumeTextureFormat::Native, progress,
                                       Tavrisk::PlanarConfiguration::Native, completed, returned));
    fs::remove(folder / "d2.dcm");
    EXPECT_TRUE(StepUntil([&] { return completed.value; }));
    EXPECT_EQ(returned.value, 2);
    fs::remove(folder / "d0.dcm");
    fs::remove(folder / "d1.dcm");

    // A slice whose file ends inside its pixel data: nothing past the end is read.
    SliceFile truncated;
    truncated.pixels = Samples16(std::vector<int>(8, 1));
    std::vector<std::uint8_t> bytes =
        truncated.Maker().Part10(Tavrisk::Support::DicomFileMaker::Encoding::ExplicitLittle);
    bytes.resize(bytes.size() - 3);
    Tavrisk::Support::DicomFileMaker::Write(folder / "cut.dcm", bytes);
    outcome = Load(folder / "cut.dcm");
    EXPECT_EQ(outcome.returned, 0);
    EXPECT_TRUE(outcome.completed);
    fs::remove(folder / "cut.dcm");

    // More than 2048 slices.
    for (int k = 0; k < 2049; ++k) {
        SliceFile s;
        s.columns = s.rows = 16;
        s.instanceNumber = std::to_string(k);
        s.pixels = Samples16(std::vector<int>(256, 0));
        s.Write(folder / ("many" + std::to_string(k) + ".dcm"));
    }
    Engine::Log::Capture log;
    outcome = Load(folder / "many0.dcm");
    EXPECT_EQ(outcome.returned, 0);
    EXPECT_TRUE(outcome.completed);
    EXPECT_TRUE(log.Contains("Texture dimension(s) greater than 2048"));
}

// Stored samples read through each slice's own rescale: the same stored value 100 under slopes 1, 2 and 4
// (and an intercept that moves the last slice) is three true values, not one.
TEST_F(DCM2VolumeTest, EachSliceIsReadThroughItsOwnRescale) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    const char* slopes[] = {"1", "2", "4"};
    const char* intercepts[] = {"0", "0", "-100"};
    for (int k = 0; k < 3; ++k) {
        SliceFile s;
        s.instanceNumber = std::to_string(k + 1);
        s.slope = slopes[k];
        s.intercept = intercepts[k];
        s.pixels = Samples16(std::vector<int>(8, 100));
        s.Write(folder / ("pet" + std::to_string(k) + ".dcm"));
    }
    const auto outcome = Load(folder / "pet0.dcm");
    ASSERT_EQ(outcome.returned, 1);
    // True values 100, 200, 300 over the range 100..300.
    const std::vector<float> reds = Reds();
    ASSERT_EQ(reds.size(), 24u);
    for (int z = 0; z < 3; ++z)
        EXPECT_NEAR(reds[static_cast<std::size_t>(8 * z)], z / 2.0f, 1e-3) << z;
    EXPECT_FLOAT_EQ(reader.dcmInfo.smallestImagePixelValue, 100.0f);
    EXPECT_FLOAT_EQ(reader.dcmInfo.largestImagePixelValue, 300.0f);
}

// With positions but neither slice location nor instance number, the slices go by where they lie along the
// normal of their rows and columns, whatever their names say.
TEST_F(DCM2VolumeTest, WithoutOrderingKeysSlicesGoAlongTheirNormal) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    struct Case {
        const char* orientation;
        int axis;    // of the position that moves
        float step;  // along that axis from one slice to the next in the true order
    };
    const Case cases[] = {{"1\\0\\0\\0\\1\\0", 2, 2.0f}, {"0\\1\\0\\0\\0\\-1", 0, -2.0f}};
    const int onDisk[] = {2, 0, 3, 1};  // names a..d against the true order
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const fs::path series = folder / (c.axis == 2 ? "transverse" : "sagittal");
        fs::create_directories(series);
        for (int k = 0; k < 4; ++k) {
            SliceFile s;
            s.orientation = c.orientation;
            float position[3] = {0, 0, 0};
            position[c.axis] = c.step * static_cast<float>(onDisk[k]);
            s.position = std::to_string(position[0]) + "\\" + std::to_string(position[1]) + "\\" +
                         std::to_string(position[2]);
            s.pixels = Samples16(std::vector<int>(8, 10 * onDisk[k]));
            s.Write(series / (std::string(1, static_cast<char>('a' + k)) + ".dcm"));
        }
        const auto outcome = Load(series / "a.dcm");
        ASSERT_EQ(outcome.returned, 1);
        ASSERT_EQ(reader.volume.nz, 4);
        EXPECT_FLOAT_EQ(reader.volume.dz, 2.0f);
        const std::vector<float> reds = Reds();
        for (int z = 0; z < 4; ++z)
            EXPECT_NEAR(reds[static_cast<std::size_t>(8 * z)], z / 3.0f, 1e-3) << z;
    }
}

// A file of the series whose pixel data is cut short is passed over with a line that names it; the series
// is read from the others. Asked for by name, the cut file still fails.
TEST_F(DCM2VolumeTest, ASliceCutShortIsPassedOverWithALogLine) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    for (int k = 0; k < 3; ++k) {
        SliceFile s;
        s.sliceLocation = std::to_string(k);
        s.pixels = Samples16(std::vector<int>(8, k));
        s.Write(folder / ("s" + std::to_string(k) + ".dcm"));
    }
    SliceFile cut;
    cut.sliceLocation = "1.5";
    cut.pixels = Samples16(std::vector<int>(8, 9));
    std::vector<std::uint8_t> bytes =
        cut.Maker().Part10(Tavrisk::Support::DicomFileMaker::Encoding::ExplicitLittle);
    bytes.resize(bytes.size() - 3);
    Tavrisk::Support::DicomFileMaker::Write(folder / "cut.dcm", bytes);

    Engine::Log::Capture log;
    auto outcome = Load(folder / "s0.dcm");
    ASSERT_EQ(outcome.returned, 1);
    EXPECT_EQ(reader.volume.nz, 3);
    EXPECT_TRUE(log.Contains("Error: Not enough PixelData in " + (folder / "cut.dcm").string()));
    const std::vector<float> reds = Reds();
    ASSERT_EQ(reds.size(), 24u);
    EXPECT_NEAR(reds[8], 0.5f, 1e-3);  // slice 1, not the cut file's 9

    outcome = Load(folder / "cut.dcm");
    EXPECT_EQ(outcome.returned, 0);
}

// A header of a few hundred bytes that claims a gigabyte of pixel data is refused before the volume's
// memory is taken: under a data limit far below what the claim would cost, the load ends as refused (0),
// not out of memory (3). Both a claim beyond 2048 slices and one within it that the file does not hold.
TEST_F(DCM2VolumeTest, AClaimOfMorePixelsThanTheFileHoldsTakesNoMemory) {
    struct Case {
        const char* name;
        int side;
        const char* line;
    };
    const Case cases[] = {{"beyond 2048 slices", 64, "Texture dimension(s) greater than 2048"},
                          {"within 2048 slices", 2048, "Error: Not enough PixelData in "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "claim.dcm";
        Tavrisk::Support::DicomFileMaker claim;
        claim.Text(0x0008, 0x0060, "CS", "CT")
            .US(0x0028, 0x0002, {1})
            .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
            .US(0x0028, 0x0010, {static_cast<std::uint16_t>(c.side)})
            .US(0x0028, 0x0011, {static_cast<std::uint16_t>(c.side)})
            .US(0x0028, 0x0100, {16})
            .US(0x0028, 0x0101, {16})
            .US(0x0028, 0x0103, {1})
            .Header(0x7FE0, 0x0010, "OW", 1u << 30)  // 1 GiB claimed, 64 bytes there
            .Raw(std::vector<std::uint8_t>(64, 0));
        Tavrisk::Support::DicomFileMaker::Write(
            file, claim.Part10(Tavrisk::Support::DicomFileMaker::Encoding::ExplicitLittle));
        ASSERT_LT(fs::file_size(file), 1024u);

        Engine::Log::Capture log;
        const DataLimit limit(256u << 20);
        const auto outcome = Load(file);
        EXPECT_EQ(outcome.returned, 0);
        EXPECT_TRUE(log.Contains(c.line));
    }
}

}  // namespace
