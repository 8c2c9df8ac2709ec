/*
 * Turns the active volume into a two-dimensional histogram picture and lays shades over the parts
 * that the cut ranges leave out. The build is a routine spread over many frames; each stage feeds
 * the next, and a stage that yields nothing ends it with the old picture still shown. The shades
 * and the picture's UV window follow a separate path: they are recomputed from the eight ranges at
 * every setter call and need no finished build.
 */
#include "viewer/tools/VolumeHistImage.h"

#include <cmath>

#include "engine/graphics/Texture2D.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rect.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "viewer/controls/SliderMembers.h"
#include "viewer/render/VolumeUtilities.h"
#include "viewer/tools/VolumeHelper.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::RectTransform;

// 0 below 0 and for a value that is not a number, 1 above 1.
float Clamp01(float v) {
    // Comparisons with NaN are false, so testing v > 0 first sends NaN to the final 0.
    // UpdateImages relies on this when a window is empty and its quotient is 0/0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

void SetSize(const Engine::Handle<Engine::Graphic>& image, RectTransform::Axis axis, float size) {
    if (!image)
        return;
    if (RectTransform* rect = image->rectTransform())
        rect->SetSizeWithCurrentAnchors(axis, size);
}

// The histogram's ranges are slider panels' members too.
const bool kSliderMembers = [] {
    using H = VolumeHistImage;
    SliderMembers::RegisterProperty<H>("cutValueRangeMin", &H::cutValueRangeMin, &H::SetCutValueRangeMin);
    SliderMembers::RegisterProperty<H>("cutValueRangeMax", &H::cutValueRangeMax, &H::SetCutValueRangeMax);
    SliderMembers::RegisterProperty<H>("cutGradientRangeMin", &H::cutGradientRangeMin,
                                       &H::SetCutGradientRangeMin);
    SliderMembers::RegisterProperty<H>("cutGradientRangeMax", &H::cutGradientRangeMax,
                                       &H::SetCutGradientRangeMax);
    SliderMembers::RegisterProperty<H>("valueRangeMin", &H::valueRangeMin, &H::SetValueRangeMin);
    SliderMembers::RegisterProperty<H>("valueRangeMax", &H::valueRangeMax, &H::SetValueRangeMax);
    SliderMembers::RegisterProperty<H>("gradientRangeMin", &H::gradientRangeMin, &H::SetGradientRangeMin);
    SliderMembers::RegisterProperty<H>("gradientRangeMax", &H::gradientRangeMax, &H::SetGradientRangeMax);
    // The value carries nothing; initialising the constant is what runs the registrations, once,
    // before any panel object has to exist.
    return true;
}();

}  // namespace

void VolumeHistImage::triggerGenerateHistImage() {
    StartRoutine(generateHistImage());
}

Engine::Routine VolumeHistImage::generateHistImage() {
    // The flag is process-wide and says nothing about this component's own handle, so the handle
    // is tested separately once the wait is over.
    while (!VolumeComponent::active())
        co_await Engine::WaitForSeconds(0.1);
    if (!volumeComponent)
        co_return;
    const Engine::Vector3 dims = volumeComponent->dataDimensions();
    // Kept in float because the product can pass the 32-bit integer range: 2048 cells on each axis
    // make 8589934592 voxels.
    const float voxels = std::trunc(dims.x) * std::trunc(dims.y) * std::trunc(dims.z);
    // These holders live in the routine's frame, so they survive every co_await, and two
    // overlapping builds do not share them.
    VolumeHelper::VolumeRef gray, grad;
    VolumeHelper::ArrayRef hist;
    Ref<bool> ended;

    co_await VolumeHelper::getGrayscaleFromVolume(volumeComponent->data(), gray,
                                                  volumeComponent->dataChannelWeight(), ended);
    if (!gray.value)
        co_return;
    co_await VolumeHelper::getGradientFromGrayscale(gray.value, grad, ended);
    if (!grad.value)
        co_return;
    co_await VolumeHelper::generateHistogramFromVolume(gray.value, grad.value, imageDimension, imageDimension,
                                                       hist, ended);
    if (!hist.value)
        co_return;

    // A reference into `hist`: capping and normalising work in place, and the colour mapping then
    // reads the changed counts. The waits between the steps spread the work over frames.
    VolumeHelper::Array2D& counts = *hist.value;
    VolumeHelper::capOffHistogram(counts, VolumeHelper::estimateCap(counts, voxels, 0.5f));
    co_await Engine::NextFrame();
    VolumeHelper::normalizeHistogram(counts);
    co_await Engine::NextFrame();
    std::vector<Engine::Color> colours;
    VolumeHelper::mapGrayscaleHistogram2Color(counts, histColorMap, histBGColor, colours);
    co_await Engine::NextFrame();

    auto texture =
        std::make_shared<Engine::Texture2D>(imageDimension, imageDimension, Engine::TextureFormat::RGBA32);
    texture->SetPixels(colours);
    texture->Apply();
    texture->SetWrapMode(Engine::TextureWrapMode::Clamp);
    // Stored even when there is no `histImage`, so histTexture() still gives the result. With
    // overlapping builds, the one that finishes last decides what is kept and shown.
    histTexture_ = texture;
    if (histImage) {
        histImage->SetTexture(texture);
        if (histImage->texture())
            histImage->texture()->SetWrapMode(Engine::TextureWrapMode::Clamp);
    }
}

void VolumeHistImage::UpdateImages() {
    // Without an image or its rectangle the extents stay 0, which shrinks the shades to nothing.
    float width = 0.0f, height = 0.0f;
    if (histImage)
        if (RectTransform* rect = histImage->rectTransform()) {
            width = rect->rect().width;
            height = rect->rect().height;
        }
    // Example: window 0.2 to 0.8, cut 0.35 to 0.65, width 300. The span is 0.6, a is 0.25 and b is
    // 0.75, so each side shade is 75 wide. An empty window makes the span 0; the infinite or NaN
    // quotients become 0 or 1 in Clamp01 before they reach a width.
    const float valueSpan = valueRangeMax_ - valueRangeMin_;
    const float a = Clamp01((cutValueRangeMin_ - valueRangeMin_) / valueSpan);
    const float b = (cutValueRangeMax_ - valueRangeMin_) / valueSpan;
    SetSize(grayMinImage, RectTransform::Axis::Horizontal, a * width);
    SetSize(grayMaxImage, RectTransform::Axis::Horizontal, (1.0f - Clamp01(b)) * width);
    // An empty gradient window is a threshold at its value, as the programs cut by it.
    const float c =
        Clamp01(VolumeUtilities::windowFraction(cutGradientRangeMin_, gradientRangeMin_, gradientRangeMax_));
    const float d =
        VolumeUtilities::windowFraction(cutGradientRangeMax_, gradientRangeMin_, gradientRangeMax_);
    SetSize(gradMinImage, RectTransform::Axis::Vertical, c * height);
    SetSize(gradMaxImage, RectTransform::Axis::Vertical, (1.0f - Clamp01(d)) * height);
    // The rectangle takes an origin and a size, so a value window of 0.2 to 0.8 shows the strip
    // starting at 0.2 and 0.6 wide. The shades are measured against the same window and therefore
    // line up with the zoomed picture.
    if (histImage)
        histImage->SetUvRect(Engine::Rect(valueRangeMin_, gradientRangeMin_, valueSpan,
                                          gradientRangeMax_ - gradientRangeMin_));
}

}  // namespace Tavrisk
