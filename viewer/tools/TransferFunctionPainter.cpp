/*
 * Edits brush colours and paints with them, two paths that meet in the brush list. A new hue gives
 * the selected colour, from which the selected shade and the shade square are made, and the swatch
 * comes last because it reads the shade; shade and opacity changes enter further down that chain.
 * Painting takes a brush's finished shade and opacity, writes them into an array of texels and
 * uploads the whole array. OnStart has to come first, as it makes the hue stops, textures and
 * brushes, and UpdateTransferFunctionTex has to supply the copy before painting has a target.
 */
#include "viewer/tools/TransferFunctionPainter.h"

#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "viewer/controls/Picker1D.h"
#include "viewer/controls/Picker2D.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::Mathf;
using Engine::Texture2D;
using Engine::TextureFormat;
using Engine::Vector2;

// Blends all four channels, alpha included. The weight is not clamped here, so callers keep it
// within 0 to 1.
Color Blend(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

std::shared_ptr<Texture2D> MakeTexture(int width, int height, TextureFormat format,
                                       Engine::FilterMode filter) {
    auto texture = std::make_shared<Texture2D>(width, height, format);
    texture->SetFilterMode(filter);
    texture->SetWrapMode(Engine::TextureWrapMode::Clamp);
    return texture;
}

void Upload(Texture2D& texture, const std::vector<Color>& pixels) {
    texture.SetPixels(pixels);
    texture.Apply();
}

void Show(const Engine::Handle<Engine::RawImage>& image, const std::shared_ptr<Texture2D>& texture) {
    if (image)
        image->SetTexture(texture);
}

// Exactly the same channels (Color's own comparison allows a little, which could round a texel otherwise).
bool SameColour(const std::optional<Color>& a, const Color& b) {
    // An empty `a` matches nothing, which forces the first shade square to be made.
    return a && a->r == b.r && a->g == b.g && a->b == b.b && a->a == b.a;
}

template <class P>
P* PickerOf(const Engine::Handle<Engine::RawImage>& image) {
    // An unset image gives null, so callers test the result before use.
    return image ? image->sceneObject().GetComponent<P>().Get() : nullptr;
}

}  // namespace

TransferFunctionPainter::BrushColor::BrushColor(const Vector2& iShadeValue, float iColorValue,
                                                float iAlphaValue)
    : colorValue(iColorValue), alphaValue(iAlphaValue), shadeValue(iShadeValue) {
}

// The pointer leads into the brush vector, so it must not be kept across a change to that vector's
// size.
TransferFunctionPainter::BrushColor* TransferFunctionPainter::current() {
    if (selectedColorIndex < 0 || selectedColorIndex >= static_cast<int>(brushColor.size()))
        return nullptr;
    return &brushColor[static_cast<std::size_t>(selectedColorIndex)];
}

void TransferFunctionPainter::OnStart() {
    // A resolution of zero or less is raised to 1, so the textures and their arrays have at least
    // one texel.
    const int r = textureResolution < 1 ? 1 : textureResolution;
    colorTex = MakeTexture(r, 1, TextureFormat::RGBA32, Engine::FilterMode::Bilinear);
    colorTexColor.assign(static_cast<std::size_t>(r), Color::clear);
    shadeTex = MakeTexture(r, r, TextureFormat::RGBA32, Engine::FilterMode::Bilinear);
    // The new square has no content yet. Without this reset, a brush of the remembered colour
    // would skip the drawing and show it as it is.
    shadeTexFor_.reset();
    alphaTex = MakeTexture(1, r, TextureFormat::RGBA32, Engine::FilterMode::Bilinear);
    alphaTexColor.assign(static_cast<std::size_t>(r), Color::clear);

    // Seven stops bound six segments, with red at both ends so that the strip closes the hue
    // circle.
    baseColor = {Color(1, 0, 0, 1), Color(1, 1, 0, 1), Color(0, 1, 0, 1), Color(0, 1, 1, 1),
                 Color(0, 0, 1, 1), Color(1, 0, 1, 1), Color(1, 0, 0, 1)};
    // Six segments between the hue stops; the texels past 6 x s stay transparent black.
    const int s = r / 6;
    // At the default 512, s is 85, so texels 0 to 509 are filled and the last two stay clear.
    // Below 6 texels s is 0 and the inner loop does not run, so nothing is divided by zero.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < s; ++j)
            colorTexColor[static_cast<std::size_t>(i * s + j)] =
                Blend(baseColor[i], baseColor[i + 1], static_cast<float>(j) / static_cast<float>(s));
    Upload(*colorTex, colorTexColor);
    Show(colorPickerImage, colorTex);

    numColors = static_cast<int>(colorImage.size());
    brushColor.clear();
    for (int k = 0; k < numColors; ++k) {
        // Brushes start at full-strength, full-brightness red; the first is opaque and the others
        // have zero opacity.
        BrushColor brush(Vector2(1, 1), 0.0f, k == 0 ? 1.0f : 0.0f);
        brush.colorTex = MakeTexture(8, 8, TextureFormat::RGBAFloat, Engine::FilterMode::Point);
        brush.colorTexColor.assign(64, Color::clear);
        brushColor.push_back(std::move(brush));
    }
    // Selecting each brush once computes its colours and fills its swatch, since the update
    // methods work on the current brush alone. The first brush is then made current again.
    for (int k = 0; k < numColors; ++k)
        selectColor(k);
    selectColor(0);
    // The shade colours are only the texture's source, made again at the next change: four times the
    // texture's own bytes are not kept for a picker nobody may touch.
    std::vector<Color>().swap(shadeTexColor);
    if (Picker1D* size = PickerOf<Picker1D>(brushSizePickerImage))
        size->SetValue(static_cast<float>(brushSize));
    updateAlphaTexture();
}

void TransferFunctionPainter::selectColor(int value) {
    if (value < 0 || value >= static_cast<int>(brushColor.size()))
        return;
    // The index must be set before the updates, which find their brush through it.
    selectedColorIndex = value;
    updateSelectedColor();
    updateSelectedShade();
    updateShadeTexture();
    updateColorTexture();
    const BrushColor& b = brushColor[static_cast<std::size_t>(value)];
    if (Picker1D* hue = PickerOf<Picker1D>(colorPickerImage))
        hue->SetNormalizedValue(Mathf::Clamp01(b.colorValue));
    if (Picker2D* shade = PickerOf<Picker2D>(shadePickerImage))
        shade->SetNormalizedValue(b.shadeValue);
    if (Picker1D* alpha = PickerOf<Picker1D>(alphaPickerImage))
        alpha->SetNormalizedValue(Mathf::Clamp01(b.alphaValue));
}

void TransferFunctionPainter::setColorValue(float value) {
    BrushColor* b = current();
    if (!b)
        return;
    b->colorValue = value;
    updateSelectedColor();
    updateSelectedShade();
    updateShadeTexture();
    updateColorTexture();
}

void TransferFunctionPainter::setShadeValue(const Vector2& value) {
    BrushColor* b = current();
    if (!b)
        return;
    // The selected colour depends on the hue alone, so neither it nor the shade square needs
    // making again here.
    b->shadeValue = value;
    updateSelectedShade();
    updateColorTexture();
}

void TransferFunctionPainter::setAlphaValue(float value) {
    BrushColor* b = current();
    if (!b)
        return;
    b->alphaValue = value;
    // Opacity is not part of the selected shade; the swatch and the painting step read it
    // separately.
    updateColorTexture();
}

void TransferFunctionPainter::setBrushSizeValue(float value) {
    brushSize = static_cast<int>(std::trunc(value));
    Picker2D* picker = PickerOf<Picker2D>(transferFunctionImage);
    if (!picker || !picker->handleRect())
        return;
    Engine::RectTransform& handle = *picker->handleRect();
    const Vector2 centre(0.5f, 0.5f);
    handle.SetAnchors(centre, centre);
    // The brush size is a radius, so the side of the handle is twice that: 5 gives 10.
    handle.SetSizeDelta(Vector2(2.0f * static_cast<float>(brushSize), 2.0f * static_cast<float>(brushSize)));
    handle.SetAnchoredPosition(Vector2::zero);
    handle.sceneObject().SetActive(true);
}

void TransferFunctionPainter::updateSelectedColor() {
    BrushColor* b = current();
    if (!b)
        return;
    // Held to the stops' ends, so that no value indexes past them.
    const float p = b->colorValue * 6.0f;
    // The whole part of p picks the segment and the rest is the weight: 0.25 gives p = 1.5, so
    // segment 1 at 0.5, halfway from yellow to green (0.5, 1, 0). At 1.0 the index is 6, and the
    // last stop is blended with itself.
    const int i = Mathf::Clamp(static_cast<int>(std::trunc(p)), 0, 6);
    const float t = Mathf::Clamp01(p - static_cast<float>(i));
    b->selectedColor = Blend(baseColor[i], baseColor[i < 6 ? i + 1 : 6], t);
}

void TransferFunctionPainter::updateSelectedShade() {
    BrushColor* b = current();
    if (!b)
        return;
    // White is mixed in first and black second. Pure red with a shade of (0.5, 0.5) becomes (1,
    // 0.5, 0.5) and then (0.5, 0.25, 0.25).
    const Color c = Blend(b->selectedColor, Color::white, Mathf::Clamp01(1.0f - b->shadeValue.x));
    b->selectedShade = Blend(c, Color(0, 0, 0, 1), Mathf::Clamp01(1.0f - b->shadeValue.y));
}

void TransferFunctionPainter::updateShadeTexture() {
    BrushColor* b = current();
    if (!b || !shadeTex)
        return;
    // The square depends on the hue colour alone, so a match saves recomputing 262,144 texels at
    // the default resolution.
    if (SameColour(shadeTexFor_, b->selectedColor)) {
        Show(shadePickerImage, shadeTex);
        return;
    }
    const int r = shadeTex->width();
    const float size = static_cast<float>(r);
    // OnStart releases this array once the brushes are set up, so it may be empty here and has to
    // be sized again.
    shadeTexColor.resize(static_cast<std::size_t>(r) * r);
    for (int y = 0; y < r; ++y) {
        // Row 0 is fully black and brightness grows with y, which matches the meaning of
        // shadeValue.y.
        const float dark = Mathf::Clamp01(1.0f - static_cast<float>(y) / size);
        for (int x = 0; x < r; ++x) {
            const Color c =
                Blend(b->selectedColor, Color::white, Mathf::Clamp01(1.0f - static_cast<float>(x) / size));
            shadeTexColor[static_cast<std::size_t>(y) * r + x] = Blend(c, Color(0, 0, 0, 1), dark);
        }
    }
    Upload(*shadeTex, shadeTexColor);
    shadeTexFor_ = b->selectedColor;
    Show(shadePickerImage, shadeTex);
}

void TransferFunctionPainter::updateColorTexture() {
    BrushColor* b = current();
    if (!b || !b->colorTex)
        return;
    const float a = b->alphaValue;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // The shade is laid over a checkerboard of white and 0.8 grey, so a translucent brush
            // shows the pattern through. At an opacity of 0.25 the background adds 0.75 to odd
            // cells and 0.6 to even ones.
            const float w = (row + column) % 2 != 0 ? 1.0f - a : (1.0f - a) * 0.8f;
            const Color& s = b->selectedShade;
            b->colorTexColor[static_cast<std::size_t>(row) * 8 + column] =
                Color(s.r * a + w, s.g * a + w, s.b * a + w, s.a * a + (1.0f - a));
        }
    }
    Upload(*b->colorTex, b->colorTexColor);
    if (selectedColorIndex < static_cast<int>(colorImage.size()))
        Show(colorImage[static_cast<std::size_t>(selectedColorIndex)], b->colorTex);
}

void TransferFunctionPainter::updateAlphaTexture() {
    if (!alphaTex)
        return;
    const int r = alphaTex->height();
    for (int i = 0; i < r; ++i) {
        const float a = Mathf::Clamp01(1.0f - static_cast<float>(i) / static_cast<float>(r));
        // Row i gets the grey i / r: black at row 0, 511/512 at the top row of a 512 texture.
        // Alpha stays 1 so the strip itself is opaque.
        alphaTexColor[static_cast<std::size_t>(i)] = Color(1.0f - a, 1.0f - a, 1.0f - a, 1.0f);
    }
    Upload(*alphaTex, alphaTexColor);
    Show(alphaPickerImage, alphaTex);
}

void TransferFunctionPainter::UpdateTransferFunctionTex() {
    if (!volumeComponent || !volumeComponent->tfData()) {
        Engine::Log::Write("TransferFunctionPainter: the volume has no transfer function to copy");
        return;
    }
    const std::shared_ptr<Texture2D>& source = volumeComponent->tfData();
    auto copy = MakeTexture(source->width(), source->height(), TextureFormat::ARGB32, source->filterMode());
    Upload(*copy, source->GetPixels());
    transferFunctionTex = copy;
    volumeComponent->SetTfData(copy);
    // Reading back from the copy gives the colours as that texture holds them, one per texel,
    // which is the layout the painting step indexes.
    transferFunctionColor = copy->GetPixels();
    Show(transferFunctionImage, copy);
}

void TransferFunctionPainter::paintToTexture(const Vector2& value) {
    if (!transferFunctionTex) {
        Engine::Log::Write("transferFunctionTex is null");
        return;
    }
    // The choice is stored, so it lasts through the drag after the press. If both buttons go down
    // together, the second test wins and brush 0 paints.
    if (paintColorIndex != 1 && Engine::Input::GetMouseButtonDown(1) && brushColor.size() >= 2)
        paintColorIndex = 1;
    if (paintColorIndex != 0 && Engine::Input::GetMouseButtonDown(0))
        paintColorIndex = 0;
    if (paintColorIndex < 0 || paintColorIndex >= static_cast<int>(brushColor.size()))
        return;

    const int w = transferFunctionTex->width();
    const int h = transferFunctionTex->height();
    const int x = static_cast<int>(std::trunc(value.x * static_cast<float>(w)));
    const int y = static_cast<int>(std::trunc(value.y * static_cast<float>(h)));
    const int r = brushSize;
    const BrushColor& brush = brushColor[static_cast<std::size_t>(paintColorIndex)];
    const Color paint(brush.selectedShade.r, brush.selectedShade.g, brush.selectedShade.b, brush.alphaValue);
    // The bounds clip the brush's square to the texture: x = 2 with radius 5 covers columns 0 to
    // 6. A position of 1.0 gives x = w, which is past the last column, but no index goes beyond
    // it. A radius of 0 paints nothing.
    for (int i = Mathf::Max(x - r, 0); i < Mathf::Min(w, x + r); ++i) {
        for (int j = Mathf::Max(y - r, 0); j < Mathf::Min(h, y + r); ++j) {
            const float dx = static_cast<float>(x - i), dy = static_cast<float>(y - j);
            // The distance test cuts the square to a disc: at radius 5 an offset of (3, 4) lies at
            // exactly 5 and is painted, while (4, 4) at about 5.66 is not.
            if (std::sqrt(dx * dx + dy * dy) <= static_cast<float>(r))
                transferFunctionColor[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * w] = paint;
        }
    }
    // Point filtering keeps painted texels from blending with their neighbours when the texture is
    // sampled.
    transferFunctionTex->SetFilterMode(Engine::FilterMode::Point);
    Upload(*transferFunctionTex, transferFunctionColor);
    Show(transferFunctionImage, transferFunctionTex);
    if (volumeComponent)
        volumeComponent->SetTfData(transferFunctionTex);
}

}  // namespace Tavrisk
