// Texture2D: a 2D texture whose pixels live in memory, in the layout of its format, bottom row first.
//
// Pixels are read and written on the CPU at any time; `Apply()` hands the current pixels to the GL texture,
// which is made (or refreshed) the next time a draw samples the texture. `LoadImage` decodes PNG or JPEG
// bytes into it, `EncodeToPNG` writes it out with the top row first, as image files keep it. A new texture
// holds zeros (transparent black). Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture.h"
#include "engine/math/Color.h"

namespace Engine {

class Texture2D : public Texture {
public:
    // Throws std::invalid_argument for a side below 1 or above kMaxSide, or the format None.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);

    // The largest side a texture (and a decoded image) may have.
    static constexpr int kMaxSide = 8192;

    TextureFormat format() const override { return format_; }

    // ---- Pixels (x to the right, y up from the bottom row) ----
    // Outside the texture, x and y are addressed by the wrap mode (clamped to the edge, or repeated).
    Color GetPixel(int x, int y) const;
    // Ignored outside the texture.
    void SetPixel(int x, int y, const Color& color);
    // Row by row from the bottom, x fastest.
    std::vector<Color> GetPixels() const;
    // Throws std::invalid_argument unless there is exactly one colour per pixel.
    void SetPixels(const std::vector<Color>& colors);
    std::vector<Color32> GetPixels32() const;
    void SetPixels32(const std::vector<Color32>& colors);
    // The pixels in the format's own layout.
    const std::vector<std::uint8_t>& GetRawTextureData() const { return pixels_; }
    // Throws std::invalid_argument unless `data` holds exactly width x height texels of the format.
    void LoadRawTextureData(std::vector<std::uint8_t> data);
    // New size and format, all pixels zero; false (and nothing changed) for an invalid size or format.
    bool Reinitialize(int width, int height, TextureFormat format);
    // Hands the current pixels to the GL texture at its next use.
    void Apply() {
        dirty_ = true;
        ++revision_;
    }
    // Counts the changes handed over (Apply, and the calls that replace the pixels and apply them), so that
    // tables made from the pixels know when to follow.
    std::uint64_t revision() const { return revision_; }

    // ---- Image files ----
    // Decodes PNG (into RGBA32) or JPEG (into RGB24) bytes, replacing size, format and pixels. False, with
    // the texture unchanged and a log line, for bytes that cannot be decoded or a side above kMaxSide.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // A PNG of the pixels, top row first: RGB for RGB24, RGBA for every other format (8 bits per channel).
    std::vector<std::uint8_t> EncodeToPNG() const;

    bool is3D() const override { return false; }
    unsigned int PrepareForSampling() override;

private:
    std::size_t Offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * width_ + x) * BytesPerTexel(format_);
    }

    TextureFormat format_;
    std::vector<std::uint8_t> pixels_;
    GLObject texture_;
    bool dirty_ = true;
    std::uint64_t revision_ = 0;
    // Size and format of the GL texture's storage, to know when it must be made anew.
    int glWidth_ = 0;
    int glHeight_ = 0;
    TextureFormat glFormat_ = TextureFormat::None;
};

}  // namespace Engine
