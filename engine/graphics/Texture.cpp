/*
 * Describes each texture format in three ways that have to agree: how its bytes are uploaded to
 * GL, how the sampled channels are rearranged, and how one texel in memory converts to and from a
 * Color. ARGB32 shows the link: it is uploaded as if it were RGBA, the swizzle puts the channels
 * right for shaders, and the texel functions use the same byte order on the CPU. A new format
 * therefore needs matching cases in each of them. The sampler and swizzle functions act on the
 * texture currently bound to the target.
 */
#include "engine/graphics/Texture.h"

#include <GLES3/gl32.h>

#include <cmath>
#include <cstring>

#include "engine/graphics/GraphicsContext.h"
#include "engine/math/Half.h"
#include "engine/math/Mathf.h"

namespace Engine {
namespace {

// Clamps before the cast so that values outside 0..1 saturate instead of wrapping: 1.5 gives 255,
// -1 gives 0, and 0.25 gives 63.75, rounded to 64.
std::uint8_t ToByte(float c) {
    return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(c) * 255.0f));
}

// Copies the bytes instead of casting the pointer, since a texel in a byte buffer need not be
// aligned for a float. The bytes are in the machine's own order, as GL expects for GL_FLOAT data.
float ReadFloat(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

void WriteFloat(std::uint8_t* p, float f) {
    std::memcpy(p, &f, sizeof f);
}

float ReadHalf(const std::uint8_t* p) {
    std::uint16_t h;
    std::memcpy(&h, p, sizeof h);
    return Half::ToFloat(h);
}

void WriteHalf(std::uint8_t* p, float f) {
    const std::uint16_t h = Half::FromFloat(f);
    std::memcpy(p, &h, sizeof h);
}

}  // namespace

void Texture::ApplySamplerParameters(unsigned int target) const {
    const bool fullFloat = format() == TextureFormat::RFloat || format() == TextureFormat::RGBAFloat;
    // OpenGL ES filters 32-bit float textures linearly only with an extension; without it a linear
    // filter would make them incomplete, so they drop to nearest. Half floats need no such check.
    // Available() is asked first, so Require() is not called without a context.
    const bool linear =
        filterMode_ != FilterMode::Point &&
        !(fullFloat && GraphicsContext::Available() && !GraphicsContext::Require().floatLinearFiltering());
    // Neither filter uses mipmaps, so a texture with only level 0 is complete.
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = wrapMode_ == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    // The third wrap direction matters only for 3D textures.
    if (target == GL_TEXTURE_3D)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
}

// Both 32-bit layouts share one entry because the bytes are uploaded in memory order and
// ApplySwizzle makes the difference. None gives all zeros, which a caller can tell by
// internalFormat being 0.
Texture::GLFormat Texture::GLFormatOf(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case TextureFormat::RHalf:
            return {GL_R16F, GL_RED, GL_HALF_FLOAT};
        case TextureFormat::RFloat:
            return {GL_R32F, GL_RED, GL_FLOAT};
        case TextureFormat::RGB24:
            return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case TextureFormat::RGBAHalf:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case TextureFormat::RGBAFloat:
            return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        case TextureFormat::None:
            break;
    }
    return {};
}

void Texture::ApplySwizzle(unsigned int target, TextureFormat format) {
    // Starts from the plain order and is written for each format, so a swizzle set earlier on the
    // same texture does not linger.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (format == TextureFormat::Alpha8) {
        swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO;
        swizzle[3] = GL_RED;
    } else if (format == TextureFormat::ARGB32) {
        // The bytes A, R, G, B arrive as GL's red, green, blue and alpha, so a shader's red has to
        // come from GL's green. Bytes {255, 200, 100, 0} are then sampled as red 200, green 100,
        // blue 0, alpha 255.
        swizzle[0] = GL_GREEN;
        swizzle[1] = GL_BLUE;
        swizzle[2] = GL_ALPHA;
        swizzle[3] = GL_RED;
    }
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
}

// Reads a whole texel, from 1 byte for Alpha8 to 16 for RGBAFloat, so that many must be readable
// at t. Channels lie 2 bytes apart for halves and 4 for full floats.
Color Texture::DecodeTexel(TextureFormat format, const std::uint8_t* t) {
    switch (format) {
        case TextureFormat::Alpha8:
            return {0, 0, 0, t[0] / 255.0f};
        case TextureFormat::RHalf:
            return {ReadHalf(t), 0, 0, 1};
        case TextureFormat::RFloat:
            return {ReadFloat(t), 0, 0, 1};
        case TextureFormat::RGB24:
            return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, 1};
        case TextureFormat::RGBA32:
            return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f};
        case TextureFormat::ARGB32:
            return {t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f, t[0] / 255.0f};
        case TextureFormat::RGBAHalf:
            return {ReadHalf(t), ReadHalf(t + 2), ReadHalf(t + 4), ReadHalf(t + 6)};
        case TextureFormat::RGBAFloat:
            return {ReadFloat(t), ReadFloat(t + 4), ReadFloat(t + 8), ReadFloat(t + 12)};
        case TextureFormat::None:
            break;
    }
    return {};
}

// Channels without a place in the format are lost: RGB24 drops alpha, so (1, 0.25, 0, 0.5) is
// stored as 255, 64, 0 and decodes with alpha 1. The float formats are not clamped here and can
// hold values above 1. None writes nothing.
void Texture::EncodeTexel(TextureFormat format, const Color& c, std::uint8_t* t) {
    switch (format) {
        case TextureFormat::Alpha8:
            t[0] = ToByte(c.a);
            return;
        case TextureFormat::RHalf:
            WriteHalf(t, c.r);
            return;
        case TextureFormat::RFloat:
            WriteFloat(t, c.r);
            return;
        case TextureFormat::RGB24:
            t[0] = ToByte(c.r);
            t[1] = ToByte(c.g);
            t[2] = ToByte(c.b);
            return;
        case TextureFormat::RGBA32:
            t[0] = ToByte(c.r);
            t[1] = ToByte(c.g);
            t[2] = ToByte(c.b);
            t[3] = ToByte(c.a);
            return;
        case TextureFormat::ARGB32:
            t[0] = ToByte(c.a);
            t[1] = ToByte(c.r);
            t[2] = ToByte(c.g);
            t[3] = ToByte(c.b);
            return;
        case TextureFormat::RGBAHalf:
            WriteHalf(t, c.r);
            WriteHalf(t + 2, c.g);
            WriteHalf(t + 4, c.b);
            WriteHalf(t + 6, c.a);
            return;
        case TextureFormat::RGBAFloat:
            WriteFloat(t, c.r);
            WriteFloat(t + 4, c.g);
            WriteFloat(t + 8, c.b);
            WriteFloat(t + 12, c.a);
            return;
        case TextureFormat::None:
            return;
    }
}

}  // namespace Engine
