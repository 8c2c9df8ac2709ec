#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/graphics/Texture2D.h"
#include "engine/math/Half.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/render/VolumeBrickMap.h"
#include "viewer/render/VolumeRayOffsets.h"
#include "viewer/render/VolumeRenderer.h"
#include "viewer/render/VolumeSampleTables.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using namespace Engine;
using Inputs = VolumeSampleTables::Inputs;

// The table texel that a raw value falls on.
int Texel(const VolumeSampleTables& tables, int size, float raw) {
    return static_cast<int>(std::floor((raw * tables.valueScale(size) + tables.valueBias(size)) * size));
}

TEST(VolumeSampleTablesTest, ValuesFallOnTheirTexelsAndValuesOutsideTheCutOnTheTransparentBorder) {
    Inputs in;
    in.valueRangeMin = 100;
    in.valueRangeMax = 300;
    in.cutMin = 0.25f;  // raw 150
    in.cutMax = 0.75f;  // raw 250
    VolumeSampleTables tables;
    tables.UpdateValueTables(in);
    constexpr int n = VolumeSampleTables::kSampleTableSize;
    EXPECT_EQ(Texel(tables, n, 150), 1);
    EXPECT_EQ(Texel(tables, n, 250), n - 2);
    EXPECT_EQ(Texel(tables, n, 200), n / 2);
    const Texture2D& table = *tables.sampleTable();
    EXPECT_EQ(table.GetPixel(Texel(tables, n, 120), 0).a, 0.0f);  // cut, though in the window
    EXPECT_EQ(table.GetPixel(Texel(tables, n, 280), 0).a, 0.0f);
    // Grey: the value's own grey and opacity (0.5 at the middle of the window), premultiplied.
    const Color middle = table.GetPixel(n / 2, 0);
    EXPECT_NEAR(middle.a, 0.5f, 0.01f);
    EXPECT_NEAR(middle.r, 0.25f, 0.01f);
}

TEST(VolumeSampleTablesTest, StepOpacityFollowsTheStepLength) {
    Inputs in;
    in.transferFunction = Testing::FlatTransferFunction(Color(1, 0, 0, 0.2f));
    in.blendMode = 1;  // replace
    const auto alphaAt = [&in](float voxels) {
        in.voxelsPerStep = voxels;
        VolumeSampleTables tables;
        tables.UpdateValueTables(in);
        return std::pair(tables.sampleTable()->GetPixel(VolumeSampleTables::kSampleTableSize / 2, 0).a,
                         tables.preIntegrated()->GetPixel(100, 100).a);
    };
    // Half a voxel per step: 1 - 0.8^0.5 in the sample table; three voxels: 1 - 0.8^3 in both.
    EXPECT_NEAR(alphaAt(0.5f).first, 1 - std::sqrt(0.8f), 2e-3);
    const auto [sample, pair] = alphaAt(3.0f);
    EXPECT_NEAR(pair, 1 - std::pow(0.8f, 3.0f), 2e-3);
    EXPECT_NEAR(sample, 1 - std::pow(0.8f, 1.0f), 2e-3);  // a long step is refined into single voxels
}

TEST(VolumeSampleTablesTest, APairCountsWhatLiesBetweenItsValues) {
    // Opaque only in the middle tenth of the window: a step from below it to above it crosses it.
    auto tf = std::make_shared<Texture2D>(10, 1);
    tf->SetPixel(5, 0, Color(0, 1, 0, 1));
    tf->SetFilterMode(FilterMode::Point);
    tf->Apply();
    Inputs in;
    in.transferFunction = tf;
    in.blendMode = 1;
    in.voxelsPerStep = 4;
    VolumeSampleTables tables;
    tables.UpdateValueTables(in);
    constexpr int n = VolumeSampleTables::kPreIntegratedSize;
    const Texture2D& pairs = *tables.preIntegrated();
    const int below = Texel(tables, n, 0.3f), above = Texel(tables, n, 0.8f);
    EXPECT_EQ(pairs.GetPixel(below, below).a, 0.0f);
    EXPECT_EQ(pairs.GetPixel(above, above).a, 0.0f);
    const Color across = pairs.GetPixel(below, above);
    EXPECT_GT(across.a, 0.5f);
    EXPECT_NEAR(across.g, across.a, 0.01f);  // all of it the green of the band
    EXPECT_EQ(across, pairs.GetPixel(above, below));
}

TEST(VolumeSampleTablesTest, TheTablesFollowTheTransferFunctionThroughApplyAlone) {
    auto tf = Testing::FlatTransferFunction(Color(1, 0, 0, 1));
    Inputs in;
    in.transferFunction = tf;
    in.blendMode = 1;
    VolumeSampleTables tables;
    tables.UpdateValueTables(in);
    const int middle = VolumeSampleTables::kSampleTableSize / 2;
    ASSERT_GT(tables.sampleTable()->GetPixel(middle, 0).r, 0.9f);

    tf->SetPixel(0, 0, Color(0, 0, 1, 1));
    tf->SetPixel(1, 0, Color(0, 0, 1, 1));
    tables.UpdateValueTables(in);  // not applied yet: what a draw would sample is still red
    EXPECT_GT(tables.sampleTable()->GetPixel(middle, 0).r, 0.9f);
    tf->Apply();
    tables.UpdateValueTables(in);
    EXPECT_LT(tables.sampleTable()->GetPixel(middle, 0).r, 0.01f);
    EXPECT_GT(tables.sampleTable()->GetPixel(middle, 0).b, 0.9f);
    EXPECT_GT(tables.preIntegrated()->GetPixel(100, 120).b, 0.9f);
}

TEST(VolumeSampleTablesTest, ZerosShowOnlyInsideTheCutWithAnOpacity) {
    Inputs grey;  // the value is its own opacity: 0 at zero
    EXPECT_FALSE(VolumeSampleTables::ZeroShows(grey));
    Inputs painted = grey;
    painted.transferFunction = Testing::FlatTransferFunction(Color(1, 1, 1, 0.5f));
    painted.blendMode = 1;
    EXPECT_TRUE(VolumeSampleTables::ZeroShows(painted));
    painted.valueRangeMin = 400;  // zero lies below the window, which the cut range leaves out
    painted.valueRangeMax = 4000;
    EXPECT_FALSE(VolumeSampleTables::ZeroShows(painted));
}

// Chessboard steps to the nearest visible brick, against a search over all pairs: two visible bricks in
// opposite corners of a 5 x 4 x 3 grid, and a grid with none (the largest distance everywhere).
TEST(VolumeBrickMapTest, DistancesAreChessboardStepsToTheNearestVisibleBrick) {
    const int gx = 5, gy = 4, gz = 3;
    const auto at = [&](int x, int y, int z) { return static_cast<std::size_t>((z * gy + y) * gx + x); };
    std::vector<bool> visible(static_cast<std::size_t>(gx * gy * gz), false);
    visible[at(1, 0, 0)] = true;
    visible[at(4, 3, 2)] = true;
    const std::vector<std::uint8_t> d = VolumeBrickMap::Distances(visible, gx, gy, gz);
    for (int z = 0; z < gz; ++z)
        for (int y = 0; y < gy; ++y)
            for (int x = 0; x < gx; ++x) {
                int nearest = VolumeBrickMap::kMaxDistance;
                for (int vz = 0; vz < gz; ++vz)
                    for (int vy = 0; vy < gy; ++vy)
                        for (int vx = 0; vx < gx; ++vx)
                            if (visible[at(vx, vy, vz)])
                                nearest = std::min(nearest, std::max({std::abs(x - vx), std::abs(y - vy),
                                                                      std::abs(z - vz)}));
                EXPECT_EQ(d[at(x, y, z)], nearest) << x << ", " << y << ", " << z;
            }
    const std::vector<std::uint8_t> none = VolumeBrickMap::Distances(std::vector<bool>(8, false), 2, 2, 2);
    EXPECT_EQ(none, std::vector<std::uint8_t>(8, VolumeBrickMap::kMaxDistance));
}

// Under a grey ramp every entry above zero shows: a brick of zeros is empty all the same, and a brick whose
// border reaches the values that show is not.
TEST(VolumeBrickMapTest, ABrickOfZerosIsEmptyWhereTheEntryNextToZeroShows) {
    TAVRISK_REQUIRE_GL();
    VolumeShaders::Register();
    // 32 voxels: 4 bricks along x; x < 16 holds zeros, the rest 0.5.
    auto data =
        Tavrisk::Testing::MakeVolume(32, [](float x, float, float) { return x < 0.5f ? 0.0f : 0.5f; });
    constexpr int entries = VolumeSampleTables::kSampleTableSize;
    Engine::Texture2D table(entries, 1, Engine::TextureFormat::RGBAFloat);
    for (int i = 0; i < entries; ++i) {
        const float a = static_cast<float>(i) / (entries - 1);
        table.SetPixel(i, 0, Engine::Color(a, a, a, a));
    }
    VolumeBrickMap map;
    // One-channel data reads as red + alpha (alpha 1): 1 is the value 0, at the table's first entry.
    ASSERT_TRUE(map.Update(data, table, 1, 1.0f, -1.0f));
    ASSERT_EQ(map.brickVoxels(), 8);
    const std::vector<std::uint8_t> bytes = map.distances()->GetPixelData();
    ASSERT_EQ(bytes.size(), 2u * 4 * 4 * 4);
    const auto distance = [&](int x) {
        return Engine::Half::ToFloat(static_cast<std::uint16_t>(bytes[2 * x] | bytes[2 * x + 1] << 8));
    };
    // Brick 0 (voxels 0-7 and the border voxel 8) is all zeros, one brick from brick 1, whose border voxel
    // 16 holds 0.5.
    EXPECT_EQ(distance(0), 1.0f);
    EXPECT_EQ(distance(1), 0.0f);
    EXPECT_EQ(distance(2), 0.0f);
}

TEST(VolumeRayOffsetsTest, BlueNoiseRanksEveryPixelOnceAndSpreadsEachShareEvenly) {
    constexpr int side = VolumeRayOffsets::kSide;
    const std::vector<int> ranks = VolumeRayOffsets::BlueNoiseRanks(side);
    std::vector<int> seen(ranks.size(), 0);
    for (int r : ranks)
        ++seen.at(static_cast<std::size_t>(r));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), side * side);
    // Every tenth of the ranks is spread out: hardly any two of its pixels touch (white noise makes some 140
    // such pairs a tenth), so neighbouring rays seldom start at nearly the same offset.
    for (int tenth = 0; tenth < 10; ++tenth) {
        std::vector<char> in(ranks.size(), 0);
        for (std::size_t i = 0; i < ranks.size(); ++i)
            in[i] = ranks[i] * 10 / (side * side) == tenth;
        int touching = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const auto at = [&](int dx, int dy) {
                    return in[static_cast<std::size_t>((y + dy + side) % side * side +
                                                       (x + dx + side) % side)];
                };
                touching += at(0, 0) && (at(1, 0) || at(0, 1) || at(1, 1) || at(1, -1));
            }
        EXPECT_LE(touching, side * side / 100) << "tenth " << tenth;
    }
}

// The 3D view of a volume at 64 x 64, one frame at a time.
class VolumeSampledViewTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        VolumeShaders::Register();
        target_ = std::make_shared<RenderTexture>(64, 64, 24);
        auto viewObject = scene().CreateObject("view");
        viewObject->transform().SetPosition({0, 0, -2});
        auto view = viewObject->AddComponent<Camera>();
        view->SetTargetTexture(target_);
        renderer_ = viewObject->AddComponent<VolumeRenderer>();
        volume_ = Testing::MakeVolumeObject(scene(), "volume");
        renderer_->SetVolumeObjects({volume_});
        Step();
    }

    void Show(std::shared_ptr<Texture3D> data) {
        volume_->SetDataChannelWeight(Color(1, 0, 0, 0));
        volume_->SetData(std::move(data));
        volume_->SetRayOffset(VolumeRayOffsets::Texture());
        ASSERT_TRUE(volume_->activate());
    }

    // The mean of the red channel over the centre 16 x 16 pixels of the next frame.
    float CentreRed() {
        Step();
        const auto picture = target_->ReadPixels();
        float sum = 0;
        for (int y = 24; y < 40; ++y)
            for (int x = 24; x < 40; ++x)
                sum += picture->GetPixel(x, y).r;
        return sum / 256;
    }

    std::shared_ptr<RenderTexture> target_;
    Handle<VolumeRenderer> renderer_;
    Handle<VolumeComponent> volume_;
};

// The painter writes into the transfer function's texture and applies it; the next frame shows it, through
// pre-integrated steps (no leaping) and where leaping skips the bricks that showed nothing before.
TEST_F(VolumeSampledViewTest, APaintedTransferFunctionShowsInTheNextFrame) {
    for (const bool leaping : {false, true}) {
        SCOPED_TRACE(leaping ? "skipping empty bricks" : "pre-integrated steps");
        auto tf = Testing::FlatTransferFunction(Color(1, 0, 0, 1));
        volume_->SetTfData(tf);
        volume_->SetTfDataBlendMode(VolumeBlendMode::Replace);
        volume_->SetMaxSamples(16);  // steps of 3.5 voxels
        renderer_->SetLeap(leaping ? 3.0f : 1.0f);
        Show(Testing::SphereVolume());
        Step();
        const auto& m = *renderer_->rayCastMaterial();
        EXPECT_EQ(m.IsKeywordEnabled(VolumeShaders::PREINTEGRATED), !leaping);
        EXPECT_EQ(m.IsKeywordEnabled(VolumeShaders::LEAP), leaping);
        const Color red = target_->ReadPixels()->GetPixel(32, 32);
        EXPECT_GT(red.r, 0.9f);
        EXPECT_LT(red.g, 0.05f);

        const auto paint = [&](const Color& colour) {
            tf->SetPixel(0, 0, colour);
            tf->SetPixel(1, 0, colour);
            tf->Apply();
            Step();
            return target_->ReadPixels()->GetPixel(32, 32);
        };
        // Transparent: the centre shows the background, as the corner does.
        const Color background = target_->ReadPixels()->GetPixel(0, 0);
        const Color hidden = paint(Color(0, 1, 0, 0));
        EXPECT_NEAR(hidden.r, background.r, 0.01f);
        EXPECT_NEAR(hidden.g, background.g, 0.01f);
        const Color green = paint(Color(0, 1, 0, 1));
        EXPECT_LT(green.r, 0.05f);
        EXPECT_GT(green.g, 0.9f);
    }
}

// A plane one voxel thick on the first voxel of a brick, in empty space: the samples of the brick before it
// that reach into its voxel show it, so skipping the bricks that show nothing leaves the picture as it is.
TEST_F(VolumeSampledViewTest, SkippingEmptyBricksKeepsAPlaneOneVoxelThickOnABrickBorder) {
    Show(Testing::MakeVolume(
        64, [](float, float, float z) { return std::abs(z * 64 - 8.5f) < 0.1f ? 1.0f : 0.0f; }));
    renderer_->SetLeap(1);
    volume_->SetMaxSamples(111);  // one sample per voxel
    const float reference = CentreRed();
    ASSERT_GT(reference, 0.2f);
    renderer_->SetLeap(3);
    volume_->SetMaxSamples(16);
    EXPECT_NEAR(CentreRed(), reference, 0.01f);
    EXPECT_TRUE(renderer_->rayCastMaterial()->IsKeywordEnabled(VolumeShaders::LEAP));
}

// A layer two voxels thick against the back face of the box, behind empty space: steps of seven voxels
// must not pass over it (the last, shorter step up to the back face counts).
TEST_F(VolumeSampledViewTest, WhatLiesWithinAStepOfTheBackFaceShowsAsAtOneSamplePerVoxel) {
    Show(Testing::MakeVolume(64, [](float, float, float z) { return z > 62.0f / 64 ? 1.0f : 0.0f; }));
    volume_->SetMaxSamples(111);  // one sample per voxel
    const float reference = CentreRed();
    ASSERT_GT(reference, 0.5f);
    volume_->SetMaxSamples(16);
    EXPECT_NEAR(CentreRed(), reference, 0.1f);
}

}  // namespace
}  // namespace Tavrisk
