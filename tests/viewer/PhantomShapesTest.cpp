// The phantom shapes of support/, read back through the viewer's VXL reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"
#include "support/PhantomShapes.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VxlTestFiles.h"
#include "viewer/volume/VXL2Volume.h"

namespace {

using Tavrisk::Support::PhantomShapes;
using Kind = PhantomShapes::Kind;

class Host : public Engine::Component {};

struct Probe {
    int x, y, z;
    float value;
};

struct ShapeCase {
    Kind kind;
    int size;
    float voxelSize;
    std::vector<Probe> probes;
};

class PhantomShapesTest : public Engine::Testing::SceneFixture {};

TEST_F(PhantomShapesTest, EachShapeLoadsWithItsValuesWhereExpected) {
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    const ShapeCase cases[] = {
        // Centre, corner, a voxel centred on the surface (radius 10 around 12.5), and voxels 2.5 inside and
        // outside it, past the blur.
        {Kind::Sphere,
         25,
         1.0f,
         {{12, 12, 12, 1.0f}, {0, 0, 0, 0.0f}, {12, 12, 2, 0.5f}, {12, 12, 5, 1.0f}, {12, 12, 0, 0.0f}}},
        {Kind::Ramp, 16, 1.0f, {{0, 3, 9, 0.0f}, {15, 0, 0, 1.0f}, {5, 7, 2, 5.0f / 15.0f}}},
        // Brain, a ventricle left of centre, the bead on +x near the top, air.
        {Kind::Head,
         64,
         3.75f,
         {{32, 32, 20, 0.4f}, {28, 33, 35, 0.1f}, {46, 32, 50, 0.8f}, {0, 0, 0, 0.0f}}},
    };
    Tavrisk::Testing::TempFolder folder;
    auto host = scene().CreateObject("Reader")->AddComponent<Host>();
    scene().Begin();
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::string(PhantomShapes::Name(c.kind)));
        const auto file = folder / (std::string(PhantomShapes::Name(c.kind)) + ".vxl");
        PhantomShapes::Write(file, c.kind, c.size);
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(written, PhantomShapes::Bytes(c.kind, c.size));

        Tavrisk::VXL2Volume reader;
        Tavrisk::Ref<bool> completed;
        Tavrisk::Ref<int> returned;
        host->StartRoutine(reader.LoadFile(file.string(), Tavrisk::VolumeTextureFormat::Native, nullptr,
                                           Tavrisk::PlanarConfiguration::Native, completed, returned));
        ASSERT_EQ(returned.value, 1);
        EXPECT_EQ(reader.DcmInfo.nx, c.size);
        EXPECT_EQ(reader.DcmInfo.nz, c.size);
        EXPECT_EQ(reader.DcmInfo.dy, c.voxelSize);

        const std::vector<std::uint8_t> texels = reader.Volume.texture->GetPixelData();
        ASSERT_EQ(texels.size(), written.size() - Tavrisk::VXL2Volume::HeaderSize);
        for (const Probe& p : c.probes) {
            const std::size_t i =
                (static_cast<std::size_t>(p.z) * c.size + static_cast<std::size_t>(p.y)) * c.size + p.x;
            const auto bits = static_cast<std::uint16_t>(texels[2 * i] | texels[2 * i + 1] << 8);
            const float value = PhantomShapes::Value(c.kind, c.size, p.x, p.y, p.z);
            EXPECT_NEAR(value, p.value, 0.01) << p.x << ", " << p.y << ", " << p.z;
            EXPECT_EQ(Engine::Half::ToFloat(bits), Engine::Half::ToFloat(Engine::Half::FromFloat(value)));
        }
    }
}

// A scanner blurs every edge over a voxel or two: across the sphere's surface the values fall steadily, half
// way on the surface, and the blur moves no material (the mean is the ball's share of the grid).
TEST(PhantomEdges, TheSphereFadesOverAVoxelOrTwoAndKeepsItsVolume) {
    constexpr int n = 64;  // radius 25.6 around 32
    std::vector<float> profile;
    for (int z = n / 2; z < n; ++z)
        profile.push_back(PhantomShapes::Value(Kind::Sphere, n, n / 2, n / 2, z));
    int partial = 0;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(profile[i], profile[i - 1]) << i;
        }
        partial += profile[i] > 0.05f && profile[i] < 0.95f;
    }
    EXPECT_GE(partial, 1);
    EXPECT_LE(partial, 4);
    // Voxel 57 is centred 0.1 voxel inside the surface at 57.6.
    EXPECT_NEAR(profile[57 - n / 2], 0.5f, 0.1f);

    double sum = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                sum += PhantomShapes::Value(Kind::Sphere, n, x, y, z);
    const double ball = 4.0 / 3.0 * std::numbers::pi * std::pow(0.4, 3);
    EXPECT_NEAR(sum / (n * n * n), ball, 0.005 * ball);
}

// The head's parts keep their values through the blur at the sizes it is made in, so that a value window
// over bone alone still shows the skull; the bead marks +x only.
TEST(PhantomEdges, TheHeadsSkullKeepsTheValueOfBoneAtEverySize) {
    for (int n : {64, 96, 128, 512}) {
        float bone = 0;
        for (int x = 0; x < n / 2; ++x)
            bone = std::max(bone, PhantomShapes::Value(Kind::Head, n, x, n / 2, n / 2));
        EXPECT_GE(bone, 0.9f) << n;
        EXPECT_LE(bone, 1.0f) << n;
    }
    // The bead's voxel on +x near the top, and the voxel mirrored across x.
    EXPECT_NEAR(PhantomShapes::Value(Kind::Head, 128, 93, 64, 101), 0.8f, 0.01f);
    EXPECT_GT(std::abs(PhantomShapes::Value(Kind::Head, 128, 34, 64, 101) - 0.8f), 0.1f);
}

TEST_F(PhantomShapesTest, KindsAndSizesOutsideTheRangeAreRefused) {
    EXPECT_EQ(PhantomShapes::ParseKind("head"), Kind::Head);
    EXPECT_FALSE(PhantomShapes::ParseKind("Head"));
    EXPECT_FALSE(PhantomShapes::ParseKind(""));
    EXPECT_THROW(PhantomShapes::Bytes(Kind::Ramp, 0), std::invalid_argument);
    EXPECT_THROW(PhantomShapes::Bytes(Kind::Ramp, PhantomShapes::MaxSize + 1), std::invalid_argument);
    // A one-voxel ramp has no slope to divide by.
    EXPECT_EQ(PhantomShapes::Value(Kind::Ramp, 1, 0, 0, 0), 0.0f);
}

}  // namespace
