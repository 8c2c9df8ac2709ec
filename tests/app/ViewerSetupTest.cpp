// The viewer page and `tavrisk view` show a scan the same way: on a coordinate phantom (each octant of the
// volume its own value: x high adds 4 steps, y high 2, z high 1), written as a VXL scan and as a coronal
// DICOM series of the same object, every slice view shows the same corners of the volume at its corners
// (read by their brightness) through the page's own set-up as through `tavrisk view`, and no view is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/ViewerPage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/Half.h"
#include "support/DicomFileMaker.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiFixture.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::ScanView;
using Tavrisk::Support::DicomFileMaker;

// Odd, so that the slices through the centre run through the middle of a voxel row.
constexpr int kSize = 33;
constexpr int kHalf = kSize / 2;
constexpr int kPicture = 96;

float Value(int x, int y, int z) {
    const int code = 4 * (x >= kHalf) + 2 * (y >= kHalf) + (z >= kHalf);
    return 0.2f + 0.1f * static_cast<float>(code);
}

void WriteVxl(const fs::path& file) {
    std::vector<std::uint8_t> bytes(23, 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    for (int i = 0; i < 3; ++i) {
        put(5 + 4 * i, std::bit_cast<std::uint32_t>(1.0f), 4);
        put(17 + 2 * i, kSize, 2);
    }
    for (int z = 0; z < kSize; ++z)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const std::uint16_t h = Engine::Half::FromFloat(Value(x, y, z));
                bytes.push_back(static_cast<std::uint8_t>(h));
                bytes.push_back(static_cast<std::uint8_t>(h >> 8));
            }
    DicomFileMaker::Write(file, bytes);
}

// The same object as coronal slices: rows run along x, columns down the patient (-z), slices along y.
fs::path WriteCoronalSeries(const fs::path& folder) {
    fs::create_directories(folder);
    for (int k = 0; k < kSize; ++k) {
        DicomFileMaker file;
        file.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2")
            .Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.9.7433.2.1." + std::to_string(k + 1))
            .Text(0x0008, 0x0060, "CS", "CT")
            .Text(0x0018, 0x0050, "DS", "1")
            .Text(0x0018, 0x5100, "CS", "HFS")
            .Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.9.7433.2")
            .Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.9.7433.2.1")
            .Text(0x0020, 0x0011, "IS", "1")
            .Text(0x0020, 0x0013, "IS", std::to_string(k + 1))
            .Text(0x0020, 0x0032, "DS", "0\\" + std::to_string(k) + "\\" + std::to_string(kSize - 1))
            .Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\0\\-1")
            .Text(0x0020, 0x1041, "DS", std::to_string(k))
            .US(0x0028, 0x0002, {1})
            .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
            .US(0x0028, 0x0010, {static_cast<std::uint16_t>(kSize)})
            .US(0x0028, 0x0011, {static_cast<std::uint16_t>(kSize)})
            .Text(0x0028, 0x0030, "DS", "1\\1")
            .US(0x0028, 0x0100, {16})
            .US(0x0028, 0x0101, {12})
            .US(0x0028, 0x0102, {11})
            .US(0x0028, 0x0103, {1})
            .Text(0x0028, 0x1050, "DS", "0")
            .Text(0x0028, 0x1051, "DS", "2000")
            .Text(0x0028, 0x1052, "DS", "0")
            .Text(0x0028, 0x1053, "DS", "1");
        std::vector<std::uint8_t> pixels;
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) {
                const auto v =
                    static_cast<std::uint16_t>(DicomFileMaker::StoredValue(Value(c, k, kSize - 1 - r)));
                pixels.push_back(static_cast<std::uint8_t>(v));
                pixels.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        file.Bytes(0x7FE0, 0x0010, "OW", std::move(pixels));
        DicomFileMaker::Write(folder / ("IM" + std::to_string(1000 + k) + ".dcm"),
                              file.Part10(DicomFileMaker::Encoding::ExplicitLittle));
    }
    return folder / "IM1000.dcm";
}

// A picture as grey levels, its top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<float> grey;
    float At(float fx, float fy) const {
        const int x = std::clamp(static_cast<int>(fx * width), 0, width - 1);
        const int y = std::clamp(static_cast<int>(fy * height), 0, height - 1);
        return grey[static_cast<std::size_t>(y * width + x)];
    }
};

// What a slice view shows: the grey levels near its four corners, inside the volume (the view frames the
// volume with a margin of a tenth of its extent), top left, top right, bottom left, bottom right.
struct Corners {
    std::array<float, 4> grey{};
    // The corners by brightness: the octant codes rise with the value, so the order names the corners.
    std::string Order() const {
        std::array<int, 4> index{0, 1, 2, 3};
        std::sort(index.begin(), index.end(), [&](int a, int b) { return grey[a] < grey[b]; });
        const char* names[] = {"TL", "TR", "BL", "BR"};
        std::string order;
        for (int i : index)
            order += std::string(order.empty() ? "" : "<") + names[i];
        return order;
    }
    // Four levels apart: the view shows the volume and its four octants.
    bool Shown() const {
        std::array<float, 4> sorted = grey;
        std::sort(sorted.begin(), sorted.end());
        return sorted[0] > 0.02f && sorted[1] - sorted[0] > 0.02f && sorted[2] - sorted[1] > 0.02f &&
               sorted[3] - sorted[2] > 0.02f;
    }
};

Corners Read(const Picture& p) {
    return {{p.At(0.18f, 0.18f), p.At(0.82f, 0.18f), p.At(0.18f, 0.82f), p.At(0.82f, 0.82f)}};
}

class ViewerSetupTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
        Tavrisk::VolumeShaders::Register();
    }

    // Through the viewer page's own set-up: the scan opened by its loader, as the library opens one.
    std::map<ScanView, Corners> ThroughThePage(const fs::path& file) {
        Engine::Handle<Engine::SceneObject> holder =
            scene().CreateObject<Engine::RectTransform>("Page", canvasObject());
        Tavrisk::ViewerPage page = Tavrisk::ViewerPage::Build(scene(), holder, kPicture);
        StepFrames(2);
        page.viewer.loader->OpenScan(file.string());
        EXPECT_TRUE(StepUntilReal([] { return Tavrisk::VolumeComponent::active(); }, 30));
        StepFrames(3);
        std::map<ScanView, Corners> corners;
        for (const Tavrisk::ViewerScene::Slice& slice : page.viewer.slices) {
            const auto texture = slice.target->ReadPixels();
            Picture p{texture->width(), texture->height(), {}};
            for (int row = 0; row < p.height; ++row)  // bottom row first in the texture
                for (int x = 0; x < p.width; ++x)
                    p.grey.push_back(texture->GetPixel(x, p.height - 1 - row).r);
            corners[slice.view] = Read(p);
        }
        scene().Destroy(holder);
        StepFrames(1);
        return corners;
    }

    // Through `tavrisk view`.
    std::map<ScanView, Corners> ThroughView(const fs::path& file, const std::string& name) {
        const fs::path out = folder_.path() / ("views-" + name);
        const std::string command = std::string("'") + TAVRISK_EXECUTABLE + "' view '" + file.string() +
                                    "' --out '" + out.string() + "' --size " + std::to_string(kPicture) +
                                    "x" + std::to_string(kPicture) + " > /dev/null 2> '" +
                                    (folder_.path() / (name + ".err")).string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0)
            << Tavrisk::Testing::ReadAll(folder_.path() / (name + ".err"));
        std::map<ScanView, Corners> corners;
        for (const auto& [view, png] :
             {std::pair{ScanView::Transverse, "transverse.png"},
              std::pair{ScanView::Sagittal, "sagittal.png"}, std::pair{ScanView::Coronal, "coronal.png"}}) {
            const std::string bytes = Tavrisk::Testing::ReadAll(out / png);
            const auto image = Engine::ImageCodec::Decode(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            if (!image)
                continue;
            Picture p{image->width, image->height, {}};
            for (int i = 0; i < image->width * image->height; ++i)
                p.grey.push_back(image->pixels[static_cast<std::size_t>(i * image->channels)] / 255.0f);
            corners[view] = Read(p);
        }
        return corners;
    }

    Tavrisk::Testing::TempFolder folder_;
};

const char* NameOf(ScanView view) {
    return view == ScanView::Transverse ? "transverse" : view == ScanView::Sagittal ? "sagittal" : "coronal";
}

// The corners by brightness in each view, dimmest first: the same object shows the same way whether it
// was scanned as a VXL volume or as coronal slices.
const std::map<ScanView, std::string> kExpected = {
    {ScanView::Transverse, "TL<BL<TR<BR"},
    {ScanView::Sagittal, "BR<TR<BL<TL"},
    {ScanView::Coronal, "BL<TL<BR<TR"},
};

class ViewerSetupTable : public ViewerSetupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ViewerSetupTable, ThePageShowsEachViewAsTavriskViewDoes) {
    const std::string name = GetParam();
    fs::path file = folder_.path() / "coord.vxl";
    if (name == "vxl")
        WriteVxl(file);
    else
        file = WriteCoronalSeries(folder_.path() / "coronal");
    // The page's loader opens the library's scans, which are VXL; a DICOM series reaches only `tavrisk view`.
    const bool onThePage = name == "vxl";
    const auto page = onThePage ? ThroughThePage(file) : std::map<ScanView, Corners>{};
    const auto view = ThroughView(file, name);
    for (ScanView v : {ScanView::Transverse, ScanView::Sagittal, ScanView::Coronal}) {
        ASSERT_TRUE(view.contains(v)) << NameOf(v);
        EXPECT_TRUE(view.at(v).Shown()) << NameOf(v) << " is empty in tavrisk view";
        EXPECT_EQ(view.at(v).Order(), kExpected.at(v)) << NameOf(v) << " in tavrisk view";
        if (!onThePage)
            continue;
        ASSERT_TRUE(page.contains(v)) << NameOf(v);
        EXPECT_TRUE(page.at(v).Shown()) << NameOf(v) << " is empty on the page";
        EXPECT_EQ(page.at(v).Order(), kExpected.at(v)) << NameOf(v) << " on the page";
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, ViewerSetupTable, ::testing::Values("vxl", "coronal"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
