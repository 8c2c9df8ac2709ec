// The 3D view of the phantoms as `tavrisk view` first shows them (512 x 512, default sample count, jittered
// ray starts, framed on the volume): a phantom sampled as a scanner would see it has no voxel terraces, so
// the view's 96 x 96 centre patch, which lies on the surface facing the camera, stays smooth (a standard
// deviation of at most 6 grey levels). Hard steps between voxels draw every voxel layer as a ring there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "support/PhantomScan.h"
#include "support/PhantomShapes.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "viewer/render/VolumeRayOffsets.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/scene/ViewerTools.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using namespace Engine;
using Support::PhantomShapes;

constexpr int kSide = 512;
constexpr int kPatch = 96;

struct PictureCase {
    PhantomShapes::Kind kind;
    int voxels;
};

std::string CaseName(const PictureCase& c) {
    return std::string(PhantomShapes::Name(c.kind)) + std::to_string(c.voxels);
}

// Mean and standard deviation of the grey levels (0..255) of the centre patch.
std::pair<double, double> CentrePatch(const Texture2D& picture) {
    const std::vector<Color32> pixels = picture.GetPixels32();
    const int from = (kSide - kPatch) / 2;
    double sum = 0, squares = 0;
    for (int y = from; y < from + kPatch; ++y)
        for (int x = from; x < from + kPatch; ++x) {
            const Color32& c = pixels[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)];
            const double g = (c.r + c.g + c.b) / 3.0;
            sum += g;
            squares += g * g;
        }
    const double n = kPatch * kPatch, mean = sum / n;
    return {mean, std::sqrt(std::max(squares / n - mean * mean, 0.0))};
}

class PhantomPictureTest : public Engine::Testing::SceneFixture,
                           public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PhantomPictureTest, TheFirstViewOfAPhantomShowsNoVoxelTerraces) {
    TAVRISK_REQUIRE_GL();
    const PictureCase c = GetParam();
    VolumeShaders::Register();
    ViewerScene::Options options;
    options.withLoader = false;
    options.sliceViews = {};
    options.targetWidth = options.targetHeight = kSide;
    const ViewerScene viewer = ViewerScene::Build(scene(), options);
    // Where the gestures put the camera at the start: 2 in front of the volume's centre.
    viewer.viewObject->transform().SetPosition({0, 0, -2.0f});
    viewer.viewCamera->SetBackgroundColor(Color(0.1f, 0.1f, 0.12f, 1));
    viewer.volume->SetRayOffset(VolumeRayOffsets::Texture());
    Step();

    // The voxels as the file holds them, handed over as the loader hands over a VXL scan's.
    {
        std::vector<std::uint8_t> bytes = PhantomShapes::Bytes(c.kind, c.voxels);
        bytes.erase(bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(Support::PhantomScan::HeaderSize));
        auto texture = Texture3D::Create(c.voxels, c.voxels, c.voxels, TextureFormat::RHalf);
        texture->SetPixelData(std::move(bytes));
        texture->Apply();
        viewer.volume->SetDataChannelWeight(Color(1, 0, 0, 0));
        viewer.volume->SetData(texture);
    }
    const float voxel = PhantomShapes::VoxelSize(c.kind, c.voxels);
    viewer.volume->SetVoxelDimensions(Vector3(voxel, voxel, voxel));
    ASSERT_TRUE(viewer.volume->activate());
    viewer.FollowScanOrientation();
    const Vector3 scale = viewer.volumeObject->transform().localScale();
    viewer.viewCamera->SetFieldOfView(
        ViewerTools::FieldOfView(std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)})));
    Step();

    if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"))
        viewer.viewTarget->WritePNG(std::filesystem::path(folder) / ("phantom-" + CaseName(c) + ".png"));
    const auto [mean, deviation] = CentrePatch(*viewer.viewTarget->ReadPixels());
    // The patch must lie on the phantom, not on the background's grey (about 28).
    EXPECT_GT(mean, 60.0);
    EXPECT_LE(deviation, 6.0) << "mean " << mean;
}

INSTANTIATE_TEST_SUITE_P(Phantoms, PhantomPictureTest,
                         ::testing::Values(PictureCase{PhantomShapes::Kind::Head, 128},
                                           PictureCase{PhantomShapes::Kind::Sphere, 128},
                                           PictureCase{PhantomShapes::Kind::Head, 512},
                                           PictureCase{PhantomShapes::Kind::Sphere, 512}),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace Tavrisk
