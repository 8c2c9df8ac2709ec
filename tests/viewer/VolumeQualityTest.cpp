// The 3D view at the default sample count against the same view at one sample per voxel: the head and
// sphere phantoms (128^3) seen as `tavrisk view` shows them (512 x 512), compared in grey levels (0..255).
// The default picture may differ from the reference by at most 3 grey levels on average, and its 96 x 96
// centre patch may be at most twice as grainy (standard deviation) as the reference's, with a floor of one
// grey level (a flat reference patch has a deviation near 0, which no rounding of the blend could keep).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "support/PhantomShapes.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/render/VolumeRayOffsets.h"
#include "viewer/render/VolumeRenderer.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using namespace Engine;
using Support::PhantomShapes;

constexpr int kVoxels = 128;
constexpr int kSide = 512;
constexpr int kPatch = 96;

std::vector<double> Greys(const Texture2D& picture) {
    std::vector<double> greys;
    for (const Color32& c : picture.GetPixels32())
        greys.push_back((c.r + c.g + c.b) / 3.0);
    return greys;
}

double MeanAbsoluteDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

double CentrePatchDeviation(const std::vector<double>& greys) {
    const int from = (kSide - kPatch) / 2;
    double sum = 0, squares = 0;
    for (int y = from; y < from + kPatch; ++y)
        for (int x = from; x < from + kPatch; ++x) {
            const double g = greys[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)];
            sum += g;
            squares += g * g;
        }
    const double n = kPatch * kPatch, mean = sum / n;
    return std::sqrt(std::max(squares / n - mean * mean, 0.0));
}

// The 3D view alone, as `tavrisk view` shows it, 2.6 box sides from the volume at 40 degrees.
ViewerScene QualityView(Engine::Scene& scene) {
    VolumeShaders::Register();
    ViewerScene::Options options;
    options.withLoader = false;
    options.sliceViews = {};
    options.targetWidth = options.targetHeight = kSide;
    ViewerScene viewer = ViewerScene::Build(scene, options);
    viewer.viewObject->transform().SetPosition({0, 0, -2.6f});
    viewer.viewCamera->SetFieldOfView(40);
    viewer.viewCamera->SetBackgroundColor(Color(0.1f, 0.1f, 0.12f, 1));
    return viewer;
}

class VolumeQualityTest : public Engine::Testing::SceneFixture,
                          public ::testing::WithParamInterface<PhantomShapes::Kind> {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        viewer_ = QualityView(scene());
        Step();

        const PhantomShapes::Kind kind = GetParam();
        viewer_.volume->SetDataChannelWeight(Color(1, 0, 0, 0));
        viewer_.volume->SetData(Tavrisk::Testing::MakeVolume(kVoxels, [kind](float x, float y, float z) {
            const auto voxel = [](float f) { return static_cast<int>(f * kVoxels); };
            return PhantomShapes::Value(kind, kVoxels, voxel(x), voxel(y), voxel(z));
        }));
        viewer_.volume->SetRayOffset(VolumeRayOffsets::Texture());
        ASSERT_TRUE(viewer_.volume->activate());
        viewer_.FollowScanOrientation();
    }

    std::vector<double> Picture(int maxSamples, const std::string& name) {
        viewer_.volume->SetMaxSamples(maxSamples);
        Step();
        if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"))
            viewer_.viewTarget->WritePNG(
                std::filesystem::path(folder) /
                (std::string(PhantomShapes::Name(GetParam())) + "-" + name + ".png"));
        return Greys(*viewer_.viewTarget->ReadPixels());
    }

    ViewerScene viewer_;
};

TEST_P(VolumeQualityTest, TheDefaultSampleCountShowsWhatOneSamplePerVoxelShows) {
    const std::vector<double> defaults = Picture(viewer_.volume->maxSamples(), "defaults");
    const std::vector<double> reference =
        Picture(static_cast<int>(std::ceil(std::sqrt(3.0) * kVoxels)), "one-sample-per-voxel");
    const double referenceDeviation = CentrePatchDeviation(reference);
    const double deviation = CentrePatchDeviation(defaults);
    // The phantom must fill the patch for the grain to be measured: not the background's grey.
    EXPECT_GT(reference[static_cast<std::size_t>(kSide / 2) * kSide + kSide / 2], 60.0);
    EXPECT_LE(MeanAbsoluteDifference(defaults, reference), 3.0);
    EXPECT_LE(deviation, std::max(2.0 * referenceDeviation, 1.0)) << "reference: " << referenceDeviation;
}

INSTANTIATE_TEST_SUITE_P(Phantoms, VolumeQualityTest,
                         ::testing::Values(PhantomShapes::Kind::Head, PhantomShapes::Kind::Sphere),
                         [](const auto& info) { return std::string(PhantomShapes::Name(info.param)); });

// The renderer's defaults against one sample per voxel without leaping on 256^3 scenes: the render
// benchmark's two (a thin slab behind a sphere, a soft-edged sphere, both through a transfer function that
// hides the box) and the head phantom in grey. Compared where the reference shows the volume (it differs
// from the background), in grey levels: on average within 2, and 99 % of those pixels within 16, so that
// neither a slab's grain nor a stair-stepped silhouette passes.
struct DefaultsScene {
    const char* name;
    std::function<float(float, float, float)> value;
    bool throughTransferFunction;
};

class VolumeDefaultsPictureTest : public Engine::Testing::SceneFixture,
                                  public ::testing::WithParamInterface<DefaultsScene> {
protected:
    static constexpr int kSceneVoxels = 256;

    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        viewer_ = QualityView(scene());
        Step();

        VolumeComponent& volume = *viewer_.volume;
        volume.SetDataChannelWeight(Color(1, 0, 0, 0));
        volume.SetData(Tavrisk::Testing::MakeVolume(kSceneVoxels, GetParam().value));
        if (GetParam().throughTransferFunction) {
            volume.SetValueRangeMin(Tavrisk::Testing::kSceneWindowMin);
            volume.SetValueRangeMax(Tavrisk::Testing::kSceneWindowMax);
            volume.SetCutValueRangeMin(Tavrisk::Testing::kSceneWindowMin);
            volume.SetCutValueRangeMax(Tavrisk::Testing::kSceneWindowMax);
            volume.SetTfData(Tavrisk::Testing::SceneTransferFunction());
            volume.SetTfDataBlendMode(VolumeBlendMode::Replace);
        }
        volume.SetRayOffset(VolumeRayOffsets::Texture());
        ASSERT_TRUE(volume.activate());
        viewer_.FollowScanOrientation();
    }

    std::vector<double> Picture(int maxSamples, float leap, const std::string& name) {
        viewer_.volume->SetMaxSamples(maxSamples);
        viewer_.volumeRenderer->SetLeap(leap);
        Step();
        if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"))
            viewer_.viewTarget->WritePNG(std::filesystem::path(folder) /
                                         (std::string(GetParam().name) + "-" + name + ".png"));
        return Greys(*viewer_.viewTarget->ReadPixels());
    }

    ViewerScene viewer_;
};

TEST_P(VolumeDefaultsPictureTest, TheDefaultsShowWhatOneSamplePerVoxelShowsInsideTheObject) {
    const int defaultSamples = viewer_.volume->maxSamples();
    const float defaultLeap = viewer_.volumeRenderer->leap();
    const std::vector<double> defaults = Picture(defaultSamples, defaultLeap, "defaults");
    const std::vector<double> reference =
        Picture(static_cast<int>(std::ceil(std::sqrt(3.0) * kSceneVoxels)), 1, "one-sample-per-voxel");
    const double background = reference.front();  // a corner, outside the box
    std::vector<double> differences;
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (std::abs(reference[i] - background) > 1.0)
            differences.push_back(std::abs(defaults[i] - reference[i]));
    ASSERT_GT(differences.size(), reference.size() / 16) << "the object must cover part of the picture";
    double sum = 0;
    for (double d : differences)
        sum += d;
    std::sort(differences.begin(), differences.end());
    const double mean = sum / static_cast<double>(differences.size());
    const double p99 = differences[differences.size() * 99 / 100];
    std::printf("%s inside the object (%zu pixels): mean difference %.2f, p99 %.1f\n", GetParam().name,
                differences.size(), mean, p99);
    EXPECT_LE(mean, 2.0);
    EXPECT_LE(p99, 16.0);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, VolumeDefaultsPictureTest,
    ::testing::Values(DefaultsScene{"SphereInBox", Tavrisk::Testing::SphereInBoxValue, true},
                      DefaultsScene{"SoftSphere", Tavrisk::Testing::SoftSphereValue, true},
                      DefaultsScene{"Head",
                                    [](float x, float y, float z) {
                                        const auto voxel = [](float f) { return static_cast<int>(f * 256); };
                                        return PhantomShapes::Value(PhantomShapes::Kind::Head, 256, voxel(x),
                                                                    voxel(y), voxel(z));
                                    },
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tavrisk
