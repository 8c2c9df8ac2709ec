// `tavrisk view` on DICOM data and image stacks made from a phantom: its slice views must show what the same
// phantom shows as a VXL scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/ImageCodec.h"
#include "support/DicomFileMaker.h"
#include "support/PhantomShapes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::DicomFileMaker;
using Tavrisk::Support::PhantomShapes;
using Tavrisk::Testing::ReadAll;
using Tavrisk::Testing::TempFolder;

constexpr int kSize = 32;
// The DICOM files' size: large enough that the blurred skull reaches bone's full value, since the DICOM
// reader spreads the data's own range over 0..1 where the VXL reader keeps the values.
constexpr int kDicomSize = 96;
const char* const kViews[] = {"transverse", "sagittal", "coronal"};

// The exit code stays -1 when the program did not end normally, for example when a signal killed
// it.
struct ViewRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the built program and compares the pictures it leaves. Each run has a label that names its
// output folder and its two captured streams, and Picture finds the images by the same label.
// ViewReference has to run before any comparison, since the label "vxl" is what the others are
// measured against.
class DicomViewTest : public ::testing::Test {
protected:
    // The label must differ between runs of one test, or the later run writes over the earlier
    // one's streams and pictures.
    ViewRun View(const fs::path& file, const std::string& views) {
        const fs::path out = folder / (views + ".out"), err = folder / (views + ".err");
        // The fixed picture size lets a 32 and a 96 voxel volume give images that can be compared
        // pixel by pixel.
        const std::string command = std::string("'") + TAVRISK_EXECUTABLE + "' view '" + file.string() +
                                    "' --out '" + (folder / ("views-" + views)).string() +
                                    "' --size 96x96 > '" + out.string() + "' 2> '" + err.string() + "'";
        const int status = std::system(command.c_str());
        ViewRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
        // Kept for a look by eye when asked.
        if (const char* keep = std::getenv("TAVRISK_KEEP_VIEWS");
            keep && fs::is_directory(folder / ("views-" + views)))
            fs::copy(folder / ("views-" + views), fs::path(keep) / views,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return run;
    }

    std::optional<Engine::ImageData> Picture(const std::string& views, const std::string& name) {
        // The span passed to the decoder does not own its bytes, so this string has to outlive the
        // call.
        const std::string bytes = ReadAll(folder / ("views-" + views) / (name + ".png"));
        return Engine::ImageCodec::Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }

    // Mean absolute difference of the red channels, 0 to 255.
    double Difference(const Engine::ImageData& a, const Engine::ImageData& b) {
        double sum = 0;
        // Steps over four bytes a pixel and indexes both pictures by the first one's size, so
        // callers check that the sizes match. Reds of 10 and 20 against 13 and 19 give (3 + 1) / 2
        // = 2.
        for (std::size_t i = 0; i < a.pixels.size(); i += 4)
            sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        return sum / (a.pixels.size() / 4);
    }
    // Correlation of the red channels.
    double Correlation(const Engine::ImageData& a, const Engine::ImageData& b) {
        // Pearson's coefficient, in two passes because the deviations need the means first. A
        // change of brightness or contrast does not affect it: 10, 20, 30 against 20, 40, 60 gives
        // 400 / sqrt(200 * 800) = 1. A picture of one flat grey gives 0 / 0, and the resulting NaN
        // fails the greater-than checks.
        const std::size_t n = a.pixels.size() / 4;
        double ma = 0, mb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            ma += a.pixels[4 * i];
            mb += b.pixels[4 * i];
        }
        ma /= n;
        mb /= n;
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = a.pixels[4 * i] - ma, y = b.pixels[4 * i] - mb;
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        return ab / std::sqrt(aa * bb);
    }

    // The views of the head phantom as a VXL scan, which the others are held against.
    void ViewReference(int size = kSize) {
        PhantomShapes::Write(folder / "head.vxl", PhantomShapes::Kind::Head, size);
        // A failed assertion here leaves only this helper, not the calling test; the missing
        // reference pictures then stop the comparison at its own assertion.
        const ViewRun run = View(folder / "head.vxl", "vxl");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // The two measures cover each other: the difference, in grey levels of 255, catches a shift in
    // brightness that correlation ignores, while correlation catches wrong structure that a mostly
    // uniform picture would hide in a small mean.
    void ExpectViewsLikeTheReference(const std::string& views, double limit) {
        for (const char* name : kViews) {
            const auto reference = Picture("vxl", name);
            const auto picture = Picture(views, name);
            ASSERT_TRUE(reference && picture) << views << " " << name;
            ASSERT_EQ(picture->pixels.size(), reference->pixels.size());
            EXPECT_LT(Difference(*picture, *reference), limit) << views << " " << name;
            EXPECT_GT(Correlation(*picture, *reference), 0.98) << views << " " << name;
        }
    }

    TempFolder folder;
};

TEST_F(DicomViewTest, ASeriesOutOfOrderOnDiskShowsThePhantomsSlices) {
    ViewReference(kDicomSize);
    DicomFileMaker::PhantomOptions options;
    options.size = kDicomSize;
    const std::vector<fs::path> files = DicomFileMaker::WritePhantomSeries(folder / "series", options);
    DicomFileMaker::PhantomOptions other = options;  // another series beside it
    other.seriesUid = "1.2.826.0.1.3680043.9.7433.1.2";
    DicomFileMaker::Write(folder / "series" / "other.dcm", DicomFileMaker::PhantomSlice(other, 3).Part10(
                                                               DicomFileMaker::Encoding::ExplicitLittle));
    // Opens a file from the middle of the list, so the reader has to find the rest of the series
    // in the folder itself.
    const ViewRun run = View(files[5], "series");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Progress is expected on the error stream and the paths of written pictures on standard
    // output.
    EXPECT_NE(run.err.find("Loading " + files[5].string() + ": 100%"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find((folder / "views-series" / "transverse.png").string()), std::string::npos);
    ExpectViewsLikeTheReference("series", 2.0);
}

TEST_F(DicomViewTest, AMultiFrameFileShowsThePhantomsSlices) {
    ViewReference(kDicomSize);
    DicomFileMaker::PhantomOptions options;
    options.size = kDicomSize;
    // Implicit encoding stores no VR with the elements, so this run also covers the reader's own
    // lookup of them.
    options.encoding = DicomFileMaker::Encoding::ImplicitLittle;
    DicomFileMaker::WritePhantomMultiFrame(folder / "frames.dcm", options);
    const ViewRun run = View(folder / "frames.dcm", "frames");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectViewsLikeTheReference("frames", 2.0);
}

TEST_F(DicomViewTest, APngStackShowsThePhantomsSlices) {
    ViewReference();
    fs::create_directories(folder / "stack");
    // Slice z goes to file z + 1, without leading zeros. Sorting the names as plain text would put
    // 10.png straight after 1.png and scramble the depth.
    for (int z = 0; z < kSize; ++z) {
        Engine::ImageData image{kSize, kSize, 4, {}};
        // Files keep their top row first; the stack's rows go bottom up.
        for (int row = 0; row < kSize; ++row)
            for (int x = 0; x < kSize; ++x) {
                // Row 0 of the image takes y = 31 and row 31 takes y = 0.
                const float v = PhantomShapes::Value(PhantomShapes::Kind::Head, kSize, x, kSize - 1 - row, z);
                // Rounds to the nearest level, so 0.5 becomes 127.5 and then 128. The cast relies
                // on values within 0 to 1.
                const auto grey = static_cast<std::uint8_t>(std::lround(255 * v));
                image.pixels.insert(image.pixels.end(), {grey, grey, grey, grey});
            }
        ASSERT_TRUE(Engine::ImageCodec::WriteFile(folder / "stack" / (std::to_string(z + 1) + ".png"),
                                                  Engine::ImageCodec::EncodePng(image)));
    }
    const ViewRun run = View(folder / "stack" / "7.png", "stack");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : kViews) {
        const auto reference = Picture("vxl", name);
        const auto picture = Picture("stack", name);
        ASSERT_TRUE(reference && picture) << name;
        // Only the structure is compared here, with a looser bound and no limit on the grey
        // difference, so an overall change in brightness or contrast still passes.
        EXPECT_GT(Correlation(*picture, *reference), 0.9) << name;
    }
}

TEST_F(DicomViewTest, ADicomFileThatDoesNotLoadIsReportedWithItsOutcome) {
    DicomFileMaker::PhantomOptions options;
    options.size = 8;
    std::vector<std::uint8_t> bytes =
        DicomFileMaker::PhantomSlice(options, 0).Part10(DicomFileMaker::Encoding::ExplicitLittle);
    bytes.resize(bytes.size() - 10);  // the slice is cut short
    fs::create_directories(folder / "cut");
    DicomFileMaker::Write(folder / "cut" / "cut.dcm", bytes);
    const ViewRun run = View(folder / "cut" / "cut.dcm", "cut");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ended with 0: the data could not be read"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Unable to load scan. File not supported."), std::string::npos) << run.err;
    // A failed load must also leave no picture behind, which the exit code and messages alone
    // would not show.
    EXPECT_FALSE(fs::exists(folder / "views-cut" / "transverse.png"));
}

}  // namespace
