// Texture: what 2D textures, 3D textures and render targets have in common: a size, a sampling filter and a
// wrap mode, and the GL texture behind them that a draw samples.
//
// The GL object is made on first use by a draw (never by the constructor), so textures can be built and
// filled where no graphics context exists. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/TextureFormat.h"
#include "engine/math/Color.h"

namespace Engine {

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    virtual TextureFormat format() const = 0;

    // Bilinear and Clamp unless set.
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }

    // ---- For the engine's draws ----
    // True for a 3D texture (sampled by sampler3D), false for 2D ones.
    virtual bool is3D() const { return false; }
    // Makes or brings up to date the GL texture, sets its filter and wrap parameters and returns its name;
    // 0 when it cannot be made. Needs the graphics context.
    virtual unsigned int PrepareForSampling() = 0;

    // ---- Texel conversions of the CPU layouts ----
    // One texel of `format` as a colour: 8-bit channels / 255, half and full floats as they are; a single
    // channel R format gives (r, 0, 0, 1), Alpha8 gives (0, 0, 0, a) as a sampler would.
    static Color DecodeTexel(TextureFormat format, const std::uint8_t* texel);
    // A colour into one texel of `format` (8-bit channels rounded from the clamped value).
    static void EncodeTexel(TextureFormat format, const Color& color, std::uint8_t* texel);

protected:
    Texture(int width, int height) : width_(width), height_(height) {}
    // Applies filter and wrap parameters to the bound texture of `target` (a GL texture target).
    void ApplySamplerParameters(unsigned int target) const;

    // The GL internal format, pixel format and type of a texture format, and how its channels are sampled.
    struct GLFormat {
        unsigned int internalFormat = 0;
        unsigned int format = 0;
        unsigned int type = 0;
    };
    static GLFormat GLFormatOf(TextureFormat format);
    // Sets the channel swizzle of the bound texture of `target`: Alpha8 samples its one channel as alpha,
    // ARGB32 reorders A, R, G, B into R, G, B, A.
    static void ApplySwizzle(unsigned int target, TextureFormat format);

    int width_;
    int height_;

private:
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Clamp;
};

}  // namespace Engine
