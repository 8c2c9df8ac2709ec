// The phantom shapes of support/, read back through the viewer's VXL reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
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
        {Kind::Sphere, 16, 1.0f, {{8, 8, 8, 1.0f}, {0, 0, 0, 0.0f}, {8, 8, 2, 1.0f}, {8, 8, 1, 0.0f}}},
        {Kind::Ramp, 16, 1.0f, {{0, 3, 9, 0.0f}, {15, 0, 0, 1.0f}, {5, 7, 2, 5.0f / 15.0f}}},
        // Centre: brain; a ventricle left of centre; the bead on +x near the top, and plain brain where the
        // bead would be if the image were mirrored.
        {Kind::Head,
         64,
         3.75f,
         {{32, 32, 32, 0.4f}, {28, 33, 35, 0.1f}, {46, 32, 50, 0.8f}, {17, 32, 50, 0.4f}, {0, 0, 0, 0.0f}}},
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
            EXPECT_NEAR(Engine::Half::ToFloat(bits), p.value, 1e-3) << p.x << ", " << p.y << ", " << p.z;
            EXPECT_EQ(PhantomShapes::Value(c.kind, c.size, p.x, p.y, p.z), p.value);
        }
    }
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
