/*
 * Exercises the name comparison that orders slices and the routine that turns a folder of PNG
 * files into one volume texture. Each stack test writes small images into the fixture's folder,
 * starts the load on the host and steps frames until the completion flag is set. The texture is
 * then read back. Pixels carry their own position and a per-file tag, so a texel tells which file
 * and which row it came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom/NumStrComparer.h"
#include "dicom/PNG2Volume.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/Texture3D.h"
#include "tests/dicom/DicomLoadFixture.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::NumStrComparer;
using Tavrisk::PNG2Volume;
using Tavrisk::Ref;
using Tavrisk::VolumeTextureFormat;

class PNG2VolumeTest : public Tavrisk::Testing::DicomLoadFixture {
protected:
    // An image whose pixel (x, y from the top) is (x, y, `tag`, 255) (capped at 255).
    void WriteImage(const std::string& name, int width, int height, std::uint8_t tag) {
        Engine::ImageData image{width, height, 4, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.pixels.insert(image.pixels.end(),
                                    {static_cast<std::uint8_t>(std::min(x, 255)),
                                     static_cast<std::uint8_t>(std::min(y, 255)), tag, 255});
        ASSERT_TRUE(Engine::ImageCodec::WriteFile(folder / name, Engine::ImageCodec::EncodePng(image)));
    }

    // The defaults differ from what a finished load reports: -1 means the routine never wrote a
    // result, while 0 is its answer for a stack it could not load.
    struct Run {
        int returned = -1;
        bool completed = false;
        int frames = 0;
        std::vector<float> progress;
    };
    Run LoadStack(const fs::path& file, VolumeTextureFormat force = VolumeTextureFormat::Native) {
        Run run;
        Tavrisk::FloatEvent progress;
        progress.AddListener([&run](float value) { run.progress.push_back(value); });
        Ref<bool> completed;
        Ref<int> returned;
        host->StartRoutine(stack.loadFile(file.string(), force, progress, completed, returned));
        // The cap of 100 frames turns a routine that never completes into a failed expectation
        // instead of an endless loop.
        while (!completed.value && run.frames < 100) {
            Step();
            ++run.frames;
        }
        run.returned = returned.value;
        run.completed = completed.value;
        return run;
    }

    PNG2Volume stack;
};

TEST(NumStrComparerTest, NumbersByValueFirstThenTextsIgnoringCase) {
    const NumStrComparer compare;
    // By value 9 comes before 10, although as text "010" would sort ahead of "9".
    EXPECT_LT(compare.Compare("9", "010"), 0);
    EXPECT_LT(compare.Compare("a", "B"), 0);
    EXPECT_GT(compare.Compare("cover", "10"), 0);
    EXPECT_EQ(compare.Compare("1.0", "1"), 0);
    EXPECT_LT(compare.Compare("-2", "1,000"), 0);
    EXPECT_GT(compare.Compare("NaN", "3"), 0);
}

TEST_F(PNG2VolumeTest, TheFoldersImagesOfTheSameExtensionInNameOrder) {
    for (auto [name, tag] : {std::pair{"1.png", 10}, std::pair{"2.png", 20}, std::pair{"10.png", 30},
                             std::pair{"cover.png", 40}, std::pair{"scan.PNG", 50}})
        WriteImage(name, 3, 2, static_cast<std::uint8_t>(tag));
    Tavrisk::Testing::WriteAll(folder / "notes.txt", "not an image");
    // The load is started from the second name, yet the stack still begins with 1.png, so the
    // given file selects the folder and extension and not the first slice.
    const Run run = LoadStack(folder / "2.png");
    ASSERT_EQ(run.returned, 1);
    EXPECT_TRUE(run.completed);
    ASSERT_TRUE(stack.volume);
    // The fifth image, scan.PNG, is left out because its extension differs in case. Four slices
    // are already a power of two, so no padding is added.
    EXPECT_EQ(stack.volume->nz, 4);
    EXPECT_EQ(stack.volume->format, VolumeTextureFormat::RGBA32);
    // The width of 3 is rounded up to 4, while the height of 2 stays.
    EXPECT_EQ(stack.volume->nx, 4);
    EXPECT_EQ(stack.volume->ny, 2);
    // Slice z holds the z-th name of 1, 2, 10, cover: its blue channel says which.
    const std::vector<std::uint8_t> texels = stack.volume->texture->GetPixelData();
    // A slice has 4 x 2 = 8 texels of 4 bytes, so slice z starts at byte 32z and blue is 2 further
    // on. For z = 2 that is byte 66, expected to be 30 from 10.png.
    for (int z = 0; z < 4; ++z)
        EXPECT_EQ(texels[static_cast<std::size_t>(4 * (8 * z) + 2)], 10 * (z + 1)) << z;
    EXPECT_EQ(run.frames, 4);
}

TEST_F(PNG2VolumeTest, ImagesAreCentredInPowersOfTwoBottomRowFirst) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        WriteImage(name, 300, 200, 7);
    const Run run = LoadStack(folder / "a.png");
    ASSERT_EQ(run.returned, 1);
    const Tavrisk::Volume& v = *stack.volume;
    EXPECT_EQ(v.nx, 512);
    EXPECT_EQ(v.ny, 256);
    EXPECT_EQ(v.nz, 4);
    EXPECT_EQ(v.numVoxels, 524288);
    EXPECT_EQ(v.dx, 1.0f);
    // Progress is the share of slices done before the current one, so with three images it stops
    // at 2/3 and 1 is not sent.
    EXPECT_EQ(run.progress, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3}));
    const std::vector<std::uint8_t> texels = v.texture->GetPixelData();
    auto at = [&](int x, int y, int z) {
        // Four bytes per texel, with x running fastest, then y in rows of 512, then z in slices of
        // 256 rows.
        return texels.data() +
               4 * (static_cast<std::size_t>(x) + 512 * (y + 256 * static_cast<std::size_t>(z)));
    };
    // startX 106, startY 28: the image's bottom row (y 199 from the top) lands on volume row 28.
    EXPECT_EQ(at(106, 28, 0)[0], 0);
    EXPECT_EQ(at(106, 28, 0)[1], 199);
    // The opposite corner: x 299 was capped to 255 when written, and the image's top row, y 0,
    // lands on volume row 227.
    EXPECT_EQ(at(106 + 299, 28 + 199, 2)[0], 255);
    EXPECT_EQ(at(106 + 299, 28 + 199, 2)[1], 0);
    EXPECT_EQ(at(106, 28, 0)[3], 255);
    EXPECT_EQ(at(105, 28, 0)[3], 0);  // outside the image
    EXPECT_EQ(at(106, 28, 3)[3], 0);  // the padding slice
}

TEST_F(PNG2VolumeTest, StacksThatCannotBeLoadedEndWithZero) {
    EXPECT_EQ(LoadStack(folder / "missing.png").returned, 0);
    Tavrisk::Testing::WriteAll(folder / "broken.png", "not a png");
    const Run broken = LoadStack(folder / "broken.png");
    EXPECT_EQ(broken.returned, 0);
    EXPECT_TRUE(broken.completed);
    // Removed because it shares the .png extension and would otherwise join the next stack.
    fs::remove(folder / "broken.png");

    WriteImage("1.png", 4, 4, 1);
    WriteImage("2.png", 5, 4, 2);  // another size
    const Run mixed = LoadStack(folder / "1.png");
    EXPECT_EQ(mixed.returned, 0);
    EXPECT_TRUE(mixed.completed);
}

}  // namespace
