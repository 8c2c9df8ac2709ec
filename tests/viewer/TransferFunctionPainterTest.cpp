/*
 * Checks the path from colour pickers to a painted transfer function and on to the rendered
 * volume. Picker values set the hue, shade and opacity of the selected brush, and paintToTexture
 * stamps a disc of the paint brush's colour into the painter's texture. UpdateTransferFunctionTex
 * has to run before the first stroke: it copies the volume's texture and gives the copy to the
 * volume, so later strokes show without another hand-over. The mouse button pressed last picks the
 * brush that paints, apart from the one selected for editing. The final test needs GL and reads
 * the result from rendered pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/ui/RawImage.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/UiFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/controls/Picker1D.h"
#include "viewer/controls/Picker2D.h"
#include "viewer/render/VolumeRenderer.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/tools/TransferFunctionPainter.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::Handle;
using Engine::RawImage;
using Engine::SceneObject;
using Engine::Texture2D;
using Engine::Vector2;

// A painter with its pickers and two swatches as a panel would hold them, over a volume whose transfer
// function is a grey `tfWidth` x `tfHeight` texture.
class TransferFunctionPainterTest : public Engine::Testing::UiFixture {
protected:
    // Called by each test before it uses the painter, since sizes differ: resolution sets the
    // picker textures, tfWidth and tfHeight the texture to be painted. Step comes last, so the
    // first frame finds the pickers, swatches and brush handle in place.
    void Build(int resolution, int tfWidth = 256, int tfHeight = 256) {
        volume = ViewerScene::BuildVolume(scene(), "volume");
        // One even grey with opacity 0.25, so an untouched texel is easy to tell from a painted
        // one.
        auto tf = std::make_shared<Texture2D>(tfWidth, tfHeight);
        for (int y = 0; y < tfHeight; ++y)
            for (int x = 0; x < tfWidth; ++x)
                tf->SetPixel(x, y, Color(0.5f, 0.5f, 0.5f, 0.25f));
        volume->SetTfData(tf);

        Handle<SceneObject> panel = MakeRect("painter", Vector2(0, 0), Vector2(800, 600));
        painter = panel->AddComponent<TransferFunctionPainter>();
        painter->volumeComponent = volume;
        painter->textureResolution = resolution;
        painter->colorPickerImage = PickerImage<Picker1D>("hue", Vector2(10, 10));
        painter->shadePickerImage = PickerImage<Picker2D>("shade", Vector2(100, 10));
        painter->alphaPickerImage = PickerImage<Picker1D>("alpha", Vector2(200, 10));
        painter->brushSizePickerImage = PickerImage<Picker1D>("size", Vector2(300, 10));
        // A range up to 20 leaves room for the brush size of 5 that the picker is expected to
        // show.
        painter->brushSizePickerImage->sceneObject().GetComponent<Picker1D>()->SetMaxValue(20);
        painter->transferFunctionImage = PickerImage<Picker2D>("tf", Vector2(400, 10));
        // Two swatches go with two brushes: numColors is expected to be 2.
        painter->colorImage = {PickerImage<Picker1D>("swatch0", Vector2(10, 300)),
                               PickerImage<Picker1D>("swatch1", Vector2(100, 300))};
        Handle<SceneObject> brush = MakeRect("brush", Vector2(0, 0), Vector2(1, 1),
                                             painter->transferFunctionImage->sceneObject().GetHandle());
        // Hidden at first; the painting test expects it to be active once a brush size has been
        // set.
        brush->SetActive(false);
        painter->transferFunctionImage->sceneObject().GetComponent<Picker2D>()->SetHandleRect(
            brush->transform().GetHandle<Engine::RectTransform>());
        Step();
    }

    // Puts the picker and its image on the same object, so tests can go from the image to the
    // picker through sceneObject().
    template <class P>
    Handle<RawImage> PickerImage(const std::string& name, const Vector2& at) {
        Handle<SceneObject> object = MakeRect(name, at, Vector2(80, 80));
        object->AddComponent<P>();
        return object->AddComponent<RawImage>();
    }

    // The brush being edited, which can differ from the one that paints. selectedColorIndex must
    // be a valid index.
    const TransferFunctionPainter::BrushColor& brush() const {
        return painter->brushColor[static_cast<std::size_t>(painter->selectedColorIndex)];
    }

    Handle<VolumeComponent> volume;
    Handle<TransferFunctionPainter> painter;
};

struct HueCase {
    float colorValue;
    Color hue;
};

TEST_F(TransferFunctionPainterTest, HueStopsAndShades) {
    Build(64);
    // The hue stops lie a sixth apart, so 1/12 is halfway from red to yellow and gives a green of
    // 0.5.
    const HueCase hues[] = {
        {0.0f, Color::red}, {1.0f / 6.0f, Color(1, 1, 0, 1)},     {0.5f, Color(0, 1, 1, 1)},
        {1.0f, Color::red}, {1.0f / 12.0f, Color(1, 0.5f, 0, 1)}, {-0.5f, Color::red},
        {1.5f, Color::red},  // outside 0..1: the nearer end, never past the stops
    };
    for (const HueCase& c : hues) {
        painter->setColorValue(c.colorValue);
        EXPECT_COLOR_NEAR(brush().selectedColor, c.hue) << c.colorValue;
    }

    painter->setColorValue(0.5f);  // cyan
    // shade.x goes from white to the full hue and shade.y scales the brightness: (1, 0.5) on cyan
    // gives (0, 0.5, 0.5), and y = 0 gives black whatever x is.
    struct ShadeCase {
        Vector2 shade;
        Color colour;
    } shades[] = {{{1, 1}, Color(0, 1, 1, 1)}, {{0, 1}, Color::white},
                  {{0, 0}, Color::black},      {{1, 0}, Color::black},
                  {{0.5f, 0}, Color::black},   {{1, 0.5f}, Color(0, 0.5f, 0.5f, 1)}};
    for (const ShadeCase& c : shades) {
        painter->setShadeValue(c.shade);
        EXPECT_COLOR_NEAR(brush().selectedShade, c.colour) << c.shade.x << ", " << c.shade.y;
    }

    // The square shows every shade of the hue: full hue at the upper right, black along the bottom row.
    EXPECT_COLOR_NEAR(painter->shadeTex->GetPixel(63, 63), Color(0, 1, 1, 1));
    EXPECT_COLOR_NEAR(painter->shadeTex->GetPixel(0, 0), Color::black);
    // The top row is row 63 of 64, and 63 / 64 is about 0.98, so the corner falls just short of
    // white.
    EXPECT_COLOR_NEAR(painter->shadeTex->GetPixel(0, 63), Color(0.98f, 0.98f, 0.98f, 1));
    // The opacity strip runs from black at the bottom to almost white at the top.
    EXPECT_COLOR_NEAR(painter->alphaTex->GetPixel(0, 0), Color::black);
    EXPECT_GT(painter->alphaTex->GetPixel(0, 63).r, 0.97f);

    // The square follows the selected brush: the second is still red, and the first cyan again.
    painter->selectColor(1);
    EXPECT_COLOR_NEAR(painter->shadeTex->GetPixel(63, 63), Color::red);
    painter->selectColor(0);
    EXPECT_COLOR_NEAR(painter->shadeTex->GetPixel(63, 63), Color(0, 1, 1, 1));
}

// 512 texels hold six hue segments of 85, which fill 0 to 509 and leave two over. Texel 85
// therefore starts the second segment at yellow, and texel 509 is step 84 of the last one, where
// blue has dropped to 1 - 84/85 = 1/85.
TEST_F(TransferFunctionPainterTest, TheHueStripEndsInTwoTransparentTexels) {
    Build(512);
    EXPECT_COLOR_NEAR(painter->colorTex->GetPixel(0, 0), Color::red);
    EXPECT_COLOR_NEAR(painter->colorTex->GetPixel(85, 0), Color(1, 1, 0, 1));
    EXPECT_COLOR_NEAR(painter->colorTex->GetPixel(509, 0), Color(1, 0, 1.0f / 85.0f, 1));
    EXPECT_EQ(painter->colorTex->GetPixel(510, 0), Color::clear);
    EXPECT_EQ(painter->colorTex->GetPixel(511, 0), Color::clear);
    EXPECT_EQ(painter->colorPickerImage->texture(), painter->colorTex);
}

TEST_F(TransferFunctionPainterTest, BrushesStartOpaqueRedAndTransparent) {
    Build(64);
    ASSERT_EQ(painter->numColors, 2);
    EXPECT_EQ(painter->selectedColorIndex, 0);
    EXPECT_EQ(painter->brushColor[0].alphaValue, 1.0f);
    // A stroke with this brush would be fully transparent, so the secondary button test gives it
    // an opacity before painting.
    EXPECT_EQ(painter->brushColor[1].alphaValue, 0.0f);
    // The size picker shows the brush size.
    EXPECT_EQ(painter->brushSizePickerImage->sceneObject().GetComponent<Picker1D>()->value(), 5.0f);

    // Swatches: opacity 1 shows the brush colour alone, opacity 0 a checkerboard of white and 0.8 grey.
    const auto& opaque = painter->brushColor[0].colorTexColor;
    EXPECT_COLOR_NEAR(opaque[0], Color::red);
    EXPECT_COLOR_NEAR(opaque[1], Color::red);
    const auto& clear = painter->brushColor[1].colorTexColor;
    EXPECT_COLOR_NEAR(clear[0], Color(0.8f, 0.8f, 0.8f, 1));  // row 0 + column 0: even
    EXPECT_COLOR_NEAR(clear[1], Color(1, 1, 1, 1));
    // Counted in rows of eight, index 9 is row 1, column 1: the sum is even, so it is grey again.
    EXPECT_COLOR_NEAR(clear[9], Color(0.8f, 0.8f, 0.8f, 1));
    EXPECT_EQ(painter->colorImage[1]->texture(), painter->brushColor[1].colorTex);

    // Selecting a brush shows it in the pickers.
    painter->selectColor(1);
    painter->setColorValue(0.5f);
    painter->setShadeValue(Vector2(0.25f, 0.75f));
    // Leaving the brush and coming back makes the pickers load its stored values; without the
    // detour they could simply still hold the last ones set.
    painter->selectColor(0);
    painter->selectColor(1);
    EXPECT_FLOAT_EQ(painter->colorPickerImage->sceneObject().GetComponent<Picker1D>()->value(), 0.5f);
    EXPECT_EQ(painter->shadePickerImage->sceneObject().GetComponent<Picker2D>()->value(),
              Vector2(0.25f, 0.75f));
    // An index with no brush is ignored and the selection stays at 1.
    painter->selectColor(7);  // no such brush
    EXPECT_EQ(painter->selectedColorIndex, 1);
}

TEST_F(TransferFunctionPainterTest, PaintsADiscIntoItsOwnCopyOfTheVolumesTexture) {
    Build(64);
    Engine::Log::Capture log;
    // Painting before UpdateTransferFunctionTex has no texture to write to, so the call logs a
    // message.
    painter->paintToTexture(Vector2(0.5f, 0.5f));
    EXPECT_TRUE(log.Contains("transferFunctionTex is null"));

    // Holding the first texture keeps it alive after the volume has moved to the copy, so it can
    // be compared at the end.
    const std::shared_ptr<Texture2D> original = volume->tfData();
    int changes = 0;
    volume->tfDataChanged().AddListener([&] { ++changes; });
    painter->UpdateTransferFunctionTex();
    ASSERT_TRUE(painter->transferFunctionTex);
    EXPECT_EQ(volume->tfData(), painter->transferFunctionTex);
    EXPECT_NE(volume->tfData(), original);
    EXPECT_EQ(painter->transferFunctionTex->format(), Engine::TextureFormat::ARGB32);
    EXPECT_EQ(changes, 1);

    // A stroke replaces texels and does not blend with them, so a second one on the same spot
    // leaves the same exact red.
    painter->paintToTexture(Vector2(0.5f, 0.5f));
    painter->paintToTexture(Vector2(0.5f, 0.5f));
    EXPECT_EQ(changes, 1);  // the same texture, changed in place
    EXPECT_EQ(painter->transferFunctionTex->filterMode(), Engine::FilterMode::Point);
    EXPECT_EQ(painter->transferFunctionImage->texture(), painter->transferFunctionTex);
    // 0.5 of 256 puts the centre at 128, and the loop goes a few texels past the radius of 5 on
    // each side.
    for (int y = 118; y < 138; ++y) {
        for (int x = 118; x < 138; ++x) {
            // The covered square runs from 123 up to but not including 133. So (123, 128), at
            // distance 5, is painted, while (133, 128), equally far away, is not.
            const bool inside = x >= 123 && x <= 132 && y >= 123 && y <= 132 &&
                                (x - 128) * (x - 128) + (y - 128) * (y - 128) <= 25;
            const Color c = painter->transferFunctionTex->GetPixel(x, y);
            EXPECT_EQ(c == Color(1, 0, 0, 1), inside) << x << ", " << y;
        }
    }
    // The original stays as it was.
    EXPECT_COLOR_NEAR(original->GetPixel(128, 128), Color(0.5f, 0.5f, 0.5f, 0.25f));

    // At the corner the disc is clipped to the texture.
    painter->paintToTexture(Vector2(1, 1));
    EXPECT_EQ(painter->transferFunctionTex->GetPixel(255, 255), Color(1, 0, 0, 1));
    EXPECT_EQ(painter->transferFunctionTex->GetPixel(252, 253), Color(1, 0, 0, 1));  // 5 from (256, 256)
    // 5 texels off in both directions: 25 + 25 = 50 is more than 25, so the grey stays.
    EXPECT_COLOR_NEAR(painter->transferFunctionTex->GetPixel(251, 251), Color(0.5f, 0.5f, 0.5f, 0.25f));

    // The brush size moves the handle to a centred square of twice the radius.
    painter->setBrushSizeValue(7.9f);
    // The fraction is cut off, not rounded: 7.9 becomes 7, and the handle is 14 wide.
    EXPECT_EQ(painter->brushSize, 7);
    const auto& handle = painter->transferFunctionImage->sceneObject().GetComponent<Picker2D>()->handleRect();
    EXPECT_EQ(handle->sizeDelta(), Vector2(14, 14));
    EXPECT_EQ(handle->anchorMin(), Vector2(0.5f, 0.5f));
    EXPECT_TRUE(handle->sceneObject().activeSelf());
}

TEST_F(TransferFunctionPainterTest, TheSecondaryButtonPaintsWithTheSecondBrush) {
    // On a 64 x 1 texture the strokes at 0.25, 0.5 and 0.75 are centred on 16, 32 and 48. With a
    // radius of 5 they don't overlap, so each keeps its own colour.
    Build(64, 64, 1);
    Engine::Input::Attach(scene());
    painter->UpdateTransferFunctionTex();
    painter->selectColor(1);
    painter->setColorValue(4.0f / 6.0f);  // blue
    painter->setAlphaValue(0.5f);
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 0.5f);
    auto at = [&](int x) { return painter->transferFunctionTex->GetPixel(x, 0); };

    Engine::Input::PressMouseButton(1);
    // The press is noticed during a frame, so Step has to come between the button change and the
    // stroke.
    Step();
    painter->paintToTexture(Vector2(0.25f, 0.5f));
    EXPECT_EQ(painter->paintColorIndex, 1);
    EXPECT_COLOR_NEAR(at(16), blue);
    Step();  // still held, no new press: the brush stays
    painter->paintToTexture(Vector2(0.5f, 0.5f));
    EXPECT_COLOR_NEAR(at(32), blue);

    Engine::Input::ReleaseMouseButton(1);
    Engine::Input::PressMouseButton(0);
    Step();
    painter->paintToTexture(Vector2(0.75f, 0.5f));
    // Brush 1 is still the selected one; the primary button alone brings back brush 0.
    EXPECT_EQ(painter->paintColorIndex, 0);
    EXPECT_COLOR_NEAR(at(48), red);
    // Input state is shared by the whole program, so the button is released before the test ends.
    Engine::Input::ReleaseMouseButton(0);
    Step();
}

TEST_F(TransferFunctionPainterTest, APaintedRedBandMakesTheSphereRed) {
    TAVRISK_REQUIRE_GL();
    VolumeShaders::Register();
    Build(64, 256, 1);
    auto target = std::make_shared<Engine::RenderTexture>(128, 128, 24);
    Handle<SceneObject> view = scene().CreateObject("view");
    view->transform().SetPosition({0, 0, -2});
    Handle<Engine::Camera> camera = view->AddComponent<Engine::Camera>();
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor(Color(0, 0, 1, 1));
    view->AddComponent<VolumeRenderer>()->SetVolumeObjects({volume});
    // Every value transparent to begin with: the transfer function alone decides what shows.
    volume->SetTfData(std::make_shared<Texture2D>(256, 1));
    volume->SetTfDataBlendMode(VolumeBlendMode::Replace);
    volume->SetDataChannelWeight(Color(1, 0, 0, 0));
    volume->SetData(Testing::SphereVolume());
    ASSERT_TRUE(volume->activate());
    Step();
    // Runs one frame and returns the target's pixels. The name is used just for the picture
    // written when TAVRISK_TEST_PICTURES names a folder.
    auto frame = [&](const std::string& name) {
        Step();
        if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"))
            target->WritePNG(std::filesystem::path(folder) / (name + ".png"));
        return target->ReadPixels();
    };
    EXPECT_COLOR_NEAR(frame("painter-before")->GetPixel(64, 64), Color(0, 0, 1, 1));

    // The sphere's value is 1: a red band over the top quarter of the value range (its rim is sampled
    // between 0 and 1, so a narrower band would leave the rim's low values out).
    painter->UpdateTransferFunctionTex();
    // Centred on x = 256 with a radius of 64, the disc covers texels 192 to 255, a quarter of the
    // 256.
    painter->setBrushSizeValue(64);
    painter->paintToTexture(Vector2(1.0f, 0.5f));
    const auto after = frame("painter-red-band");
    const Color centre = after->GetPixel(64, 64);
    EXPECT_GT(centre.r, 0.6f);
    EXPECT_LT(centre.g, 0.05f);
    EXPECT_LT(centre.b, 0.05f);
    // Near the corner the view misses the sphere, so the background must still be there.
    EXPECT_COLOR_NEAR(after->GetPixel(2, 2), Color(0, 0, 1, 1));

    // A later stroke changes the same texture in place: what the renderers derive from it follows.
    painter->setColorValue(1.0f / 3.0f);  // green
    // No second UpdateTransferFunctionTex: the new green has to reach the picture through the
    // texture the volume already holds.
    painter->paintToTexture(Vector2(1.0f, 0.5f));
    const Color green = frame("painter-green-band")->GetPixel(64, 64);
    EXPECT_LT(green.r, 0.05f);
    EXPECT_GT(green.g, 0.6f);
}

}  // namespace
}  // namespace Tavrisk
