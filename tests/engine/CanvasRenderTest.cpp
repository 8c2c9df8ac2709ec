// The canvas pass: what canvases look like when drawn into a render texture and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "foundation/CutoutMaskUI.h"
#include "support/SampleCanvas.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/UiFixture.h"

namespace Engine::Testing {
namespace {

using Tavrisk::Support::SampleCanvas;

// Where two pictures differ by more than `tolerance` in a channel.
PixelExtent Compare(const Texture2D& a, const Texture2D& b, float tolerance = 0.02f) {
    return PixelExtent::Where(
        a, [&](int x, int y) { return !Near(a.GetPixel(x, y), b.GetPixel(x, y), tolerance); });
}

Color At(const Texture2D& t, const Vector2& p) {
    return t.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

// ---- The sample canvas ----

class SampleCanvasRender : public UiFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Canvas::SetScreenSize(Vector2(SampleCanvas::kWidth, SampleCanvas::kHeight));
        sample_ = SampleCanvas::Build(scene());
        scene().Begin();
    }
    SampleCanvas sample_;
};

TEST_F(SampleCanvasRender, TheButtonDiffersFromThePanelWhereItIsAndNowhereElse) {
    TAVRISK_REQUIRE_GL();
    const auto with = DrawCanvases();
    SavePicture("sample");
    sample_.button->sceneObject().SetActive(false);
    const auto without = DrawCanvases();
    const PixelExtent d = Compare(*with, *without);
    EXPECT_TRUE(d.Inside(SampleCanvas::kButton, 0));
    // Nearly every pixel of the button differs (the label's ink may come close to the panel's colour).
    EXPECT_GT(d.count, static_cast<int>(SampleCanvas::kButton.width * SampleCanvas::kButton.height * 0.9f));
    EXPECT_COLOR_NEAR(At(*without, SampleCanvas::kButton.center()), SampleCanvas::kPanelColor);
    EXPECT_COLOR_NEAR(At(*with, SampleCanvas::kButton.position() + Vector2(4, 4)),
                      SampleCanvas::kButtonColor);
}

TEST_F(SampleCanvasRender, ALabelsInkLiesInsideItsRectangle) {
    TAVRISK_REQUIRE_GL();
    for (int i = 0; i < 3; ++i) {
        const auto with = DrawCanvases();
        sample_.labels[i]->SetEnabled(false);
        const auto without = DrawCanvases();
        const PixelExtent d = Compare(*with, *without);
        EXPECT_GT(d.count, 20) << "label " << i;
        // A glyph's ink may stand a pixel beyond its pen position (the font's own bearing).
        EXPECT_TRUE(d.Inside(SampleCanvas::kLabels[i], 1))
            << "label " << i << ": ink from (" << d.xMin << ", " << d.yMin << ") to (" << d.xMax << ", "
            << d.yMax << ")";
    }
}

TEST_F(SampleCanvasRender, AHiddenObjectAndADisabledCanvasDrawNothing) {
    TAVRISK_REQUIRE_GL();
    sample_.image->sceneObject().SetActive(false);
    const auto hidden = DrawCanvases();
    EXPECT_COLOR_NEAR(At(*hidden, SampleCanvas::kImage.center()), SampleCanvas::kPanelColor);
    sample_.canvas->SetEnabled(false);
    sample_.canvas->SetTargetTexture(target());
    // With no enabled canvas the pass draws nothing, not even the clearing of the canvas's own target.
    const auto before = target()->ReadPixels();
    CanvasRenderer::RenderAll();
    EXPECT_EQ(CanvasRenderer::lastStats().graphics, 0);
    EXPECT_TRUE(Compare(*before, *target()->ReadPixels()).empty());
}

TEST_F(SampleCanvasRender, ThePopupCoversWhatIsBelowIt) {
    TAVRISK_REQUIRE_GL();
    const Vector2 buttonCentre = SampleCanvas::kButton.center();
    ASSERT_TRUE(sample_.OpenPopup("Something went wrong."));
    Step();
    const auto picture = DrawCanvases();
    SavePicture("sample-popup");
    // The window's panel lies over the button: white where the button was.
    EXPECT_COLOR_NEAR(At(*picture, buttonCentre), Color::white);
    // And the backdrop dims the rest of the sample.
    const Color dimmed = At(*picture, Vector2(SampleCanvas::kImage.x + 4, SampleCanvas::kImage.yMax() - 4));
    EXPECT_COLOR_NEAR(dimmed, Color(0.0f, 0.0f, 0.4f, 1.0f));
    // What is seen on top is what a tap finds.
    const RaycastResult hit = EventSystem::current().Raycast(buttonCentre);
    ASSERT_TRUE(hit.isValid());
    EXPECT_NE(hit.gameObject, sample_.button->sceneObject().GetHandle());
}

TEST_F(SampleCanvasRender, TheAsymmetricSpriteIsTheRightWayUpAndRound) {
    TAVRISK_REQUIRE_GL();
    const auto picture = DrawCanvases();
    const Rect r = SampleCanvas::kImage;
    const Vector2 quarters[4] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (int q = 0; q < 4; ++q)
        EXPECT_COLOR_NEAR(At(*picture, Rect::NormalizedToPoint(r, quarters[q])),
                          SampleCanvas::kSpriteQuarters[q]);
    // The PNG file holds the top row first: its first rows show the upper quarters.
    Texture2D png(1, 1);
    ASSERT_TRUE(png.LoadImage(picture->EncodeToPNG()));
    EXPECT_COLOR_NEAR(png.GetPixel(static_cast<int>(r.x + 8), static_cast<int>(r.y + 8)),
                      SampleCanvas::kSpriteQuarters[0]);
}

// ---- Small canvases ----

class CanvasPicture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Canvas::SetScreenSize(Vector2(64.0f, 64.0f));
    }
    Handle<Image> Box(const std::string& name, const Rect& r, const Color& color,
                      Handle<SceneObject> parent = {}) {
        Handle<Image> image = MakeImage(name, r.position(), r.size(), parent)->GetComponent<Image>();
        image->SetColor(color);
        return image;
    }
};

TEST_F(CanvasPicture, LaterSiblingsAndHigherCanvasesAreOnTopAsHitTestsFindThem) {
    TAVRISK_REQUIRE_GL();
    Box("Below", Rect(0, 0, 40, 40), Color::red);
    Handle<Image> above = Box("Above", Rect(20, 20, 40, 40), Color::blue);
    // A second root canvas with a higher sorting order lies over the first.
    Handle<SceneObject> top = scene().CreateObject<RectTransform>("Top Canvas");
    top->AddComponent<Canvas>()->SetSortingOrder(1);
    Handle<Image> overlay = Box("Overlay", Rect(0, 44, 20, 20), Color::green, top);
    const auto picture = DrawCanvases();
    SavePicture("order");
    EXPECT_COLOR_NEAR(picture->GetPixel(30, 30), Color::blue);
    EXPECT_COLOR_NEAR(picture->GetPixel(10, 10), Color::red);
    EXPECT_COLOR_NEAR(picture->GetPixel(10, 50), Color::green);
    EXPECT_EQ(EventSystem::current().Raycast(Vector2(30, 30)).graphic, Handle<Graphic>(above));
    above->transform().SetAsFirstSibling();
    EXPECT_COLOR_NEAR(DrawCanvases()->GetPixel(30, 30), Color::red);
    EXPECT_EQ(EventSystem::current().Raycast(Vector2(10, 50)).graphic, Handle<Graphic>(overlay));
}

TEST_F(CanvasPicture, ColourGraphicAlphaAndGroupAlphaMultiply) {
    TAVRISK_REQUIRE_GL();
    Handle<SceneObject> group = MakeRect("Group", Vector2::zero, Vector2(64, 64));
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Handle<Image> image = Box("Half", Rect(0, 0, 32, 64), Color(1.0f, 1.0f, 1.0f, 1.0f), group);
    Handle<Image> faded = Box("Quarter", Rect(32, 0, 32, 64), Color(0.0f, 1.0f, 0.0f, 1.0f), group);
    faded->SetCanvasAlpha(0.5f);
    const auto picture = DrawCanvases();
    // Over a transparent target the colour stays and the coverage is the product of the alphas.
    EXPECT_COLOR_NEAR(picture->GetPixel(10, 10), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_COLOR_NEAR(picture->GetPixel(50, 10), Color(0.0f, 0.25f, 0.0f, 0.25f));
    image->SetColor(Color(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(CanvasRenderer::lastStats().graphics, 2);
    DrawCanvases();
    // A fully transparent graphic is left out.
    EXPECT_EQ(CanvasRenderer::lastStats().graphics, 1);
}

// Plain colours take a program without a texture and, when opaque, no blending: over a red base each must
// come out as blending it would give, the textured image beside them as well.
TEST_F(CanvasPicture, PlainOpaqueAndTexturedGraphicsComposeAlike) {
    TAVRISK_REQUIRE_GL();
    Box("Base", Rect(0, 0, 64, 64), Color::red);
    Box("Translucent", Rect(0, 0, 16, 64), Color(0.0f, 0.0f, 1.0f, 0.5f));
    Box("Opaque", Rect(16, 0, 16, 64), Color::green);
    Handle<SceneObject> group = MakeRect("Group", Vector2(32, 0), Vector2(16, 64));
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Box("Faded", Rect(0, 0, 16, 64), Color::green, group);
    auto white = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            white->SetPixel(x, y, Color::white);
    white->Apply();
    Handle<RawImage> raw = MakeRect("Textured", Vector2(48, 0), Vector2(16, 64))->AddComponent<RawImage>();
    raw->SetTexture(white);
    raw->SetColor(Color(0.0f, 0.0f, 1.0f, 0.5f));
    const auto picture = DrawCanvases();
    EXPECT_COLOR_NEAR(picture->GetPixel(8, 32), Color(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_COLOR_NEAR(picture->GetPixel(24, 32), Color::green);
    EXPECT_COLOR_NEAR(picture->GetPixel(40, 32), Color(0.5f, 0.5f, 0.0f, 1.0f));
    EXPECT_COLOR_NEAR(picture->GetPixel(56, 32), Color(0.5f, 0.0f, 0.5f, 1.0f));
}

TEST_F(CanvasPicture, ARawImageShowsACamerasPicture) {
    TAVRISK_REQUIRE_GL();
    auto view = std::make_shared<RenderTexture>(32, 32, 24, TextureFormat::RGBA32);
    Handle<Camera> wide = scene().CreateObject("Wide")->AddComponent<Camera>();
    wide->SetTargetTexture(view);
    wide->SetBackgroundColor(Color::green);
    // A second camera clears only the upper-right quarter of the same target.
    Handle<Camera> corner = scene().CreateObject("Corner")->AddComponent<Camera>();
    corner->SetTargetTexture(view);
    corner->SetRect(Rect(0.5f, 0.5f, 0.5f, 0.5f));
    corner->SetBackgroundColor(Color::red);
    corner->SetDepth(1.0f);
    Handle<RawImage> raw = MakeRect("Raw", Vector2(0, 0), Vector2(64, 64))->AddComponent<RawImage>();
    raw->SetTexture(view);
    CanvasRenderer::Attach(scene());
    canvasObject()->GetComponent<Canvas>()->SetTargetTexture(std::make_shared<RenderTexture>(64, 64, 24));
    Step();  // cameras, then the canvas
    const auto picture = canvasObject()->GetComponent<Canvas>()->targetTexture()->ReadPixels();
    EXPECT_COLOR_NEAR(picture->GetPixel(48, 48), Color::red);
    EXPECT_COLOR_NEAR(picture->GetPixel(16, 48), Color::green);
    EXPECT_COLOR_NEAR(picture->GetPixel(48, 16), Color::green);
    // A window of the texture: its upper-right quarter fills the image.
    raw->SetUvRect(Rect(0.5f, 0.5f, 0.5f, 0.5f));
    Step();
    EXPECT_COLOR_NEAR(canvasObject()->GetComponent<Canvas>()->targetTexture()->ReadPixels()->GetPixel(8, 8),
                      Color::red);
}

TEST_F(CanvasPicture, AMaskClipsItsChildrenAndACutoutDrawsOnlyWhereTheMaskIsNot) {
    TAVRISK_REQUIRE_GL();
    Handle<Image> window = Box("Mask", Rect(16, 16, 32, 32), Color::white);
    window->sceneObject().AddComponent<Mask>()->SetShowMaskGraphic(false);
    Handle<Image> clipped =
        Box("Clipped", Rect(-16, -16, 64, 64), Color::blue, window->sceneObject().GetHandle());
    // A cutout under the same mask, drawn after the clipped image: everywhere but the mask's shape.
    Handle<SceneObject> cutoutObject =
        MakeRect("Cutout", Vector2(-16, -16), Vector2(64, 64), window->sceneObject().GetHandle());
    Handle<Tavrisk::CutoutMaskUI> cutout = cutoutObject->AddComponent<Tavrisk::CutoutMaskUI>();
    cutout->SetColor(Color::red);
    // A plain image after the mask's tree is not clipped.
    Box("After", Rect(0, 0, 8, 8), Color::green);
    const auto picture = DrawCanvases();
    SavePicture("mask");
    EXPECT_COLOR_NEAR(picture->GetPixel(32, 32), Color::blue);  // inside the mask
    EXPECT_COLOR_NEAR(picture->GetPixel(20, 44), Color::blue);
    EXPECT_COLOR_NEAR(picture->GetPixel(8, 32), Color::red);  // the cutout outside the mask's shape
    EXPECT_COLOR_NEAR(picture->GetPixel(56, 56), Color::red);
    EXPECT_COLOR_NEAR(picture->GetPixel(4, 4), Color::green);
    // Nothing of the hidden mask graphic shows, and nothing of the blue outside it.
    for (int x = 0; x < 64; x += 3) {
        const Color c = picture->GetPixel(x, 10);
        EXPECT_LT(c.b, 0.05f) << x;
    }
    // With the mask shown its own colour fills its shape beneath the children.
    window->sceneObject().GetComponent<Mask>()->SetShowMaskGraphic(true);
    clipped->SetEnabled(false);
    EXPECT_COLOR_NEAR(DrawCanvases()->GetPixel(32, 32), Color::white);
    (void)cutout;
}

TEST_F(CanvasPicture, ImageTypes) {
    TAVRISK_REQUIRE_GL();
    const auto sprite = SampleCanvas::AsymmetricSprite();
    Handle<Image> image = Box("Image", Rect(0, 0, 64, 64), Color::white);
    image->SetSprite(sprite);
    struct Case {
        const char* name;
        Image::Type type;
        Image::FillMethod method;
        float amount;
        int origin;
        // Expected colours at four points; clear where nothing is drawn.
        Vector2 points[2];
        Color colors[2];
    };
    const Color red = SampleCanvas::kSpriteQuarters[0], green = SampleCanvas::kSpriteQuarters[1];
    const Color blue = SampleCanvas::kSpriteQuarters[2], yellow = SampleCanvas::kSpriteQuarters[3];
    const Case cases[] = {
        {"simple",
         Image::Type::Simple,
         Image::FillMethod::Horizontal,
         1,
         0,
         {{8, 8}, {56, 56}},
         {red, yellow}},
        {"tiled",
         Image::Type::Tiled,
         Image::FillMethod::Horizontal,
         1,
         0,
         {{40, 8}, {24, 56}},
         {red, yellow}},
        {"horizontal half",
         Image::Type::Filled,
         Image::FillMethod::Horizontal,
         0.5f,
         0,
         {{8, 8}, {40, 8}},
         {red, Color::clear}},
        {"horizontal from the right",
         Image::Type::Filled,
         Image::FillMethod::Horizontal,
         0.5f,
         1,
         {{8, 8}, {40, 8}},
         {Color::clear, green}},
        {"vertical",
         Image::Type::Filled,
         Image::FillMethod::Vertical,
         0.25f,
         0,
         {{8, 8}, {8, 24}},
         {red, Color::clear}},
        {"radial quarter from the bottom",
         Image::Type::Filled,
         Image::FillMethod::Radial360,
         0.25f,
         0,
         {{16, 16}, {48, 16}},
         {red, Color::clear}},
        {"radial three quarters",
         Image::Type::Filled,
         Image::FillMethod::Radial360,
         0.75f,
         0,
         {{16, 48}, {48, 16}},
         {blue, Color::clear}},
        {"radial 90 half",
         Image::Type::Filled,
         Image::FillMethod::Radial90,
         0.5f,
         0,
         {{8, 40}, {40, 8}},
         {blue, Color::clear}},
    };
    for (const Case& c : cases) {
        image->SetType(c.type);
        image->SetFillMethod(c.method);
        image->SetFillAmount(c.amount);
        image->SetFillOrigin(c.origin);
        // Tiles of the sprite's own size: 32 units at 100 pixels per unit.
        const auto picture = DrawCanvases();
        SavePicture(std::string("image-") + c.name);
        for (int i = 0; i < 2; ++i)
            EXPECT_COLOR_NEAR(At(*picture, c.points[i]), c.colors[i]) << c.name << " point " << i;
    }
}

TEST_F(CanvasPicture, ASlicedImageKeepsItsBorder) {
    TAVRISK_REQUIRE_GL();
    // A 4 x 4 texture: a one-pixel red frame round a white middle.
    auto texture = std::make_shared<Texture2D>(4, 4);
    texture->SetFilterMode(FilterMode::Point);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(x, y, x == 0 || y == 0 || x == 3 || y == 3 ? Color::red : Color::white);
    texture->Apply();
    auto sprite = Sprite::Create(texture, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 25.0f);  // 4 units a pixel
    sprite->SetBorder(Vector4(1, 1, 1, 1));
    Handle<Image> image = Box("Sliced", Rect(0, 0, 64, 64), Color::white);
    image->SetSprite(sprite);
    image->SetType(Image::Type::Sliced);
    const auto picture = DrawCanvases();
    // The frame stays 4 units wide however large the image is.
    EXPECT_COLOR_NEAR(picture->GetPixel(2, 32), Color::red);
    EXPECT_COLOR_NEAR(picture->GetPixel(61, 32), Color::red);
    EXPECT_COLOR_NEAR(picture->GetPixel(6, 32), Color::white);
    EXPECT_COLOR_NEAR(picture->GetPixel(32, 32), Color::white);
}

TEST_F(CanvasPicture, ConsecutiveGraphicsOnOneTextureGoOutInOneDraw) {
    TAVRISK_REQUIRE_GL();
    const auto sprite = SampleCanvas::AsymmetricSprite();
    for (int i = 0; i < 4; ++i)
        Box("Plain " + std::to_string(i), Rect(i * 8.0f, 0, 8, 8), Color::white);
    for (int i = 0; i < 3; ++i)
        Box("Sprite " + std::to_string(i), Rect(i * 8.0f, 16, 8, 8), Color::white)->SetSprite(sprite);
    Box("Plain again", Rect(0, 32, 8, 8), Color::white);
    const auto batched = DrawCanvases();
    EXPECT_EQ(CanvasRenderer::lastStats().graphics, 8);
    EXPECT_EQ(CanvasRenderer::lastStats().drawCalls, 3);  // plain run, sprite run, plain again
    CanvasRenderer::SetBatching(false);
    const auto unbatched = DrawCanvases();
    EXPECT_EQ(CanvasRenderer::lastStats().drawCalls, 8);
    EXPECT_TRUE(Compare(*batched, *unbatched, 0.0f).empty());
}

// ---- Fades ----

TEST_F(CanvasPicture, CrossFadesRunOverTheirDurationAndEndAtTheTarget) {
    Handle<Image> image = Box("Fading", Rect(0, 0, 8, 8), Color::white);
    image->CrossFadeAlpha(0.0f, 0.1f, true);
    image->CrossFadeColor(Color(0.0f, 0.0f, 1.0f, 0.2f), 0.1f, false, false);  // replaces the alpha fade
    EXPECT_FLOAT_EQ(image->canvasAlpha(), 1.0f);
    EXPECT_EQ(image->color(), Color::white);
    Step(0.05);
    EXPECT_NEAR(image->color().r, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(image->color().a, 1.0f);  // the colour's alpha is kept without useAlpha
    Step(0.05);
    EXPECT_EQ(image->color(), Color(0.0f, 0.0f, 1.0f, 1.0f));
    image->CrossFadeAlpha(0.25f, 0.1f, false);
    StepFrames(2, 0.03);
    EXPECT_NEAR(image->canvasAlpha(), 1.0f - 0.75f * 0.6f, 1e-4f);
    StepFrames(3, 0.03);  // past the duration: exactly the target
    EXPECT_EQ(image->canvasAlpha(), 0.25f);
    // A fade of no duration, or on an inactive object, lands at once.
    image->CrossFadeAlpha(1.0f, 0.0f, true);
    EXPECT_EQ(image->canvasAlpha(), 1.0f);
    image->sceneObject().SetActive(false);
    image->CrossFadeAlpha(0.5f, 1.0f, true);
    EXPECT_EQ(image->canvasAlpha(), 0.5f);
}

}  // namespace
}  // namespace Engine::Testing
