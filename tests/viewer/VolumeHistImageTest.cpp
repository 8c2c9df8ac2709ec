/*
 * Drives a VolumeHistImage on a 200 by 100 panel and checks both the histogram picture it builds
 * and the shades that mark what a cut leaves out. Picture tests give a volume its data, activate
 * it, trigger a build and then step frames until the texture appears, because a build is spread
 * over many frames. Value runs along x and gradient along y, with cell (0, 0) at the lower left.
 * Shade tests need no volume data: they set cut and window ranges and read the rectangles straight
 * away. The fixture rebuilds the whole scene for each test, so range settings and textures do not
 * carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Rect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/SceneFixture.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/tools/VolumeHistImage.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using namespace Engine;

// Side of the square histogram in cells unless a test sets its own; small enough to compare every
// pixel.
constexpr int kCells = 16;

class VolumeHistImageTest : public Engine::Testing::SceneFixture {
protected:
    // Everything is wired up before the single Step at the end, so the component has its volume,
    // image and shades when its first frame runs.
    void SetUp() override {
        SceneFixture::SetUp();
        volume_ = ViewerScene::BuildVolume(scene(), "volume");
        Handle<SceneObject> canvas = scene().CreateObject<RectTransform>("canvas");
        canvas->AddComponent<Canvas>();
        Handle<SceneObject> panel = scene().CreateObject<RectTransform>("hist", canvas);
        // These sizes turn fractions into round numbers: a shade over a quarter of the value axis
        // is 50 wide, one over a fifth of the gradient axis is 20 high.
        RectOf(panel).SetSizeDelta({200, 100});
        hist_ = panel->AddComponent<VolumeHistImage>();
        hist_->volumeComponent = volume_;
        hist_->imageDimension = kCells;
        hist_->histImage = panel->AddComponent<RawImage>();
        // The shades sit at the panel's edges: value shades along the left and right, gradient ones along
        // the bottom and top.
        hist_->grayMinImage = Shade(panel, "grayMin", {0, 0}, {0, 1});
        hist_->grayMaxImage = Shade(panel, "grayMax", {1, 0}, {1, 1});
        hist_->gradMinImage = Shade(panel, "gradMin", {0, 0}, {1, 0});
        hist_->gradMaxImage = Shade(panel, "gradMax", {0, 1}, {1, 1});
        Step();
    }

    static RectTransform& RectOf(const Handle<SceneObject>& object) {
        return dynamic_cast<RectTransform&>(object->transform());
    }

    // The two anchors differ along one axis only. The shade therefore stretches with the panel on
    // that axis, and its extent on the other axis is left for the histogram component to set.
    Handle<Graphic> Shade(const Handle<SceneObject>& panel, const char* name, Vector2 anchorMin,
                          Vector2 anchorMax) {
        Handle<SceneObject> shade = scene().CreateObject<RectTransform>(name, panel);
        RectOf(shade).SetAnchors(anchorMin, anchorMax);
        return shade->AddComponent<Image>();
    }

    static float Width(const Handle<Graphic>& g) { return g->rectTransform()->rect().width; }
    static float Height(const Handle<Graphic>& g) { return g->rectTransform()->rect().height; }

    // An RGBA32 volume of n^3 texels of one byte value in every channel.
    void Activate(int n, std::uint8_t value, TextureFormat format = TextureFormat::RGBA32) {
        auto texture = Texture3D::Create(n, n, n, format);
        // The buffer is sized from byteSize(), so formats of any texel size are filled completely.
        // A failed ASSERT here returns from this helper, not from the calling test.
        ASSERT_TRUE(texture->SetPixelData(std::vector<std::uint8_t>(texture->byteSize(), value)));
        volume_->SetData(texture);
        ASSERT_TRUE(volume_->activate());
    }

    // Polled by StepUntil. It stays true after the first finished build, so it cannot tell when a
    // second one ends.
    bool Built() { return hist_->histTexture() != nullptr; }

    Handle<VolumeComponent> volume_;
    Handle<VolumeHistImage> hist_;
};

// Each voxel has value 0 and gradient 0, so all 64 of them fall into cell (0, 0) and the other 255
// cells must keep the white background.
TEST_F(VolumeHistImageTest, AUniformZeroVolumeShowsOneMagentaCellAtTheLowerLeftOnWhite) {
    Activate(4, 0);
    hist_->triggerGenerateHistImage();
    ASSERT_TRUE(StepUntil([&] { return Built(); }, 100));
    const Texture2D& image = *hist_->histTexture();
    EXPECT_EQ(image.width(), kCells);
    EXPECT_EQ(image.height(), kCells);
    EXPECT_EQ(image.wrapMode(), TextureWrapMode::Clamp);
    // The shown texture must be the very object the component reports, not a copy with equal
    // pixels.
    EXPECT_EQ(hist_->histImage->texture(), hist_->histTexture());
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x)
            EXPECT_EQ(image.GetPixel(x, y), (x == 0 && y == 0) ? Color(1, 0, 1, 1) : Color(1, 1, 1, 1))
                << x << "," << y;
}

// Uses a solid with two flat regions and a soft edge. The flat parts have no gradient, while
// values between the two occur only where the gradient is high.
TEST_F(VolumeHistImageTest, ABallShowsItsTwoValuesAtLowGradientAndItsEdgeAsAnArch) {
    // Alpha 200 inside a ball, 60 outside, a ramp of four voxels between.
    constexpr int n = 32;
    auto texture = Texture3D::Create(n, n, n, TextureFormat::RGBA32);
    std::vector<std::uint8_t> bytes;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float r =
                    std::sqrt(float((x - 16) * (x - 16) + (y - 16) * (y - 16) + (z - 16) * (z - 16)));
                // Full inside radius 8, zero from radius 12 on. At r = 10, t is 0.5 and the alpha
                // byte is 60 + 70 = 130, the mid value looked up below.
                const float t = std::clamp((12.0f - r) / 4.0f, 0.0f, 1.0f);
                bytes.insert(bytes.end(), {0, 0, 0, static_cast<std::uint8_t>(60 + 140 * t)});
            }
    ASSERT_TRUE(texture->SetPixelData(std::move(bytes)));
    volume_->SetData(texture);
    // The colour channels are all zero, so the values 60 to 200 can come from alpha alone.
    volume_->SetDataChannelWeight(Color(0, 0, 0, 1));  // the grayscale is the alpha channel
    ASSERT_TRUE(volume_->activate());
    // Set before the trigger, since the build is expected to use this size; cell() below relies on
    // it through its factor 63.
    hist_->imageDimension = 64;
    hist_->triggerGenerateHistImage();
    ASSERT_TRUE(StepUntil([&] { return Built(); }, 200));
    const Texture2D& image = *hist_->histTexture();
    // Optional output for looking at the picture by eye; no expectation depends on it.
    if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES")) {
        const std::vector<std::uint8_t> png = image.EncodeToPNG();
        std::ofstream(std::filesystem::path(folder) / "histogram-ball.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const Color white(1, 1, 1, 1);
    // Maps a byte to its column, 0 to 63: 60 gives 14.8 and so 15, 130 gives 32.1 and so 32, 200
    // gives 49.4 and so 49.
    const auto cell = [](int byte) { return static_cast<int>(std::lround(byte / 255.0f * 63)); };
    // Both plateaus fill the bottom row (gradient 0) at their values; the mid value lies only on the edge.
    EXPECT_NE(image.GetPixel(cell(60), 0), white);
    EXPECT_NE(image.GetPixel(cell(200), 0), white);
    EXPECT_EQ(image.GetPixel(cell(130), 0), white);
    bool edge = false;
    // Starts at row 2 so that cells next to the flat, low-gradient rows do not count as the edge.
    // One filled cell in column 32 is enough, as the exact height of the arch is not fixed here.
    for (int y = 2; y < 64; ++y)
        edge = edge || image.GetPixel(cell(130), y) != white;
    EXPECT_TRUE(edge);
    // No voxel exceeds 200, so the corner for the top value and top gradient stays empty.
    EXPECT_EQ(image.GetPixel(63, 63), white);
}

// The trigger comes before there is any data, and it is not repeated: the waiting build has to
// notice the activated volume by itself.
TEST_F(VolumeHistImageTest, ABuildWaitsForAnActiveVolumeInStepsOfATenthOfASecond) {
    hist_->triggerGenerateHistImage();
    StepFrames(30);  // half a second at 60 frames a second: nothing to build from
    EXPECT_FALSE(Built());
    // From here the limit is 6 + 15 + 4 = 25 frames, the 6 being a tenth of a second at 60 frames
    // a second.
    Activate(4, 255);
    // At most 0.1 s until the next check, then three stages of four planes and the final frames.
    EXPECT_TRUE(StepUntil([&] { return Built(); }, 6 + 3 * 5 + 4));
    // Every voxel is 1 with no gradient: the top value cell (or the one below it) of the first gradient row.
    const Texture2D& image = *hist_->histTexture();
    EXPECT_NE(image.GetPixel(kCells - 1, 0), Color(1, 1, 1, 1));
    EXPECT_EQ(image.GetPixel(0, 0), Color(1, 1, 1, 1));
}

// A first build succeeds so that there is a picture to keep when the second one meets a format it
// cannot read.
TEST_F(VolumeHistImageTest, AVxlScanLogsItsFormatAndKeepsTheShownImage) {
    Activate(2, 0);
    hist_->triggerGenerateHistImage();
    ASSERT_TRUE(StepUntil([&] { return Built(); }, 100));
    // Holding the pointer keeps the first texture alive, so a new texture could not take its
    // address and pass the comparison below.
    const std::shared_ptr<Texture2D> shown = hist_->histTexture();

    Log::Quiet quiet;
    // Must exist before the frames are stepped, because the message is logged while the build
    // runs.
    Log::Capture log;
    auto vxl = Texture3D::Create(4, 4, 4, TextureFormat::RHalf);
    ASSERT_TRUE(vxl->SetPixelData(std::vector<std::uint8_t>(vxl->byteSize(), 0)));
    volume_->SetData(vxl);
    hist_->triggerGenerateHistImage();
    // A fixed number of frames, since Built() is already true from the first build.
    StepFrames(20);
    EXPECT_TRUE(log.Contains("Error in VolumeHelper.getGrayscaleFromVolume(): RHalf"));
    EXPECT_EQ(hist_->histTexture(), shown);
    EXPECT_EQ(hist_->histImage->texture(), shown);
}

// A low shade covers (cutMin - windowMin) / (windowMax - windowMin) of the panel and a high one
// (windowMax - cutMax) over the same span, both held to 0..1.
TEST_F(VolumeHistImageTest, ShadesCoverWhatLiesOutsideTheCutWithinTheShownWindow) {
    struct Case {
        float cutMin, cutMax, windowMin, windowMax;
        float lowWidth, highWidth;
    };
    // Cut 0.5 to 0.6 in the window 0.25 to 0.75: (0.5 - 0.25) / 0.5 = 0.5 gives 100 of 200, and
    // (0.75 - 0.6) / 0.5 = 0.3 gives 60. In the last case both bounds lie above the window, so the
    // low shade fills the panel and the high one vanishes.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 0, 0},      {0.25f, 0.5f, 0.0f, 1.0f, 50, 100},
        {-0.5f, 1.5f, 0.0f, 1.0f, 0, 0},      // cuts beyond the window: no shade
        {0.5f, 0.6f, 0.25f, 0.75f, 100, 60},  // the window's middle half is shown
        {0.9f, 0.95f, 0.25f, 0.75f, 200, 0},
    };
    // No frame is stepped between setting and reading, so the widths must be right as soon as the
    // setters return.
    for (const Case& c : cases) {
        hist_->SetCutValueRangeMin(c.cutMin);
        hist_->SetCutValueRangeMax(c.cutMax);
        hist_->SetValueRangeMin(c.windowMin);
        hist_->SetValueRangeMax(c.windowMax);
        EXPECT_NEAR(Width(hist_->grayMinImage), c.lowWidth, 1e-3f) << c.cutMin;
        EXPECT_NEAR(Width(hist_->grayMaxImage), c.highWidth, 1e-3f) << c.cutMax;
    }
    // Left from the last case: the window 0.25 to 0.75 picks the same part of the texture in x,
    // while the gradient window was not touched and shows the full height.
    const Rect uv = hist_->histImage->uvRect();
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_FLOAT_EQ(uv.width, 0.5f);
    EXPECT_FLOAT_EQ(uv.y, 0.0f);
    EXPECT_FLOAT_EQ(uv.height, 1.0f);

    // With the full gradient window, 0.2 of 100 is shaded at the bottom and 1 - 0.6 = 0.4 of it at
    // the top.
    hist_->SetCutGradientRangeMin(0.2f);
    hist_->SetCutGradientRangeMax(0.6f);
    EXPECT_NEAR(Height(hist_->gradMinImage), 20, 1e-3f);
    EXPECT_NEAR(Height(hist_->gradMaxImage), 40, 1e-3f);
}

// A window of zero width offers nothing to divide by, so each cut bound becomes 0 below the
// window's value and 1 at or above it. Shades are then either absent or full.
TEST_F(VolumeHistImageTest, AnEmptyGradientWindowIsAThresholdAtItsValue) {
    hist_->SetGradientRangeMin(0.5f);
    hist_->SetGradientRangeMax(0.5f);
    struct Case {
        float cutMin, cutMax, lowHeight, highHeight;
    };
    // Cut 0.2 to 0.4 lies wholly below 0.5, so the upper shade is full. Cut 0.5 to 0.5 shows that
    // a bound equal to the threshold counts as above it: the lower shade is full and the upper one
    // gone.
    for (const Case& c : {Case{0.2f, 0.4f, 0, 100}, Case{0.5f, 0.5f, 100, 0}, Case{0.6f, 0.8f, 100, 0},
                          Case{0.2f, 0.7f, 0, 0}}) {
        hist_->SetCutGradientRangeMin(c.cutMin);
        hist_->SetCutGradientRangeMax(c.cutMax);
        EXPECT_FLOAT_EQ(Height(hist_->gradMinImage), c.lowHeight) << c.cutMin;
        EXPECT_FLOAT_EQ(Height(hist_->gradMaxImage), c.highHeight) << c.cutMax;
    }
}

}  // namespace
}  // namespace Tavrisk
