// TextureFormat: the pixel formats of textures and render targets, named as the viewer names them, with their
// sampling and addressing modes.
//
// Each format has a fixed CPU layout (bytes per texel, channel order as named: ARGB32 stores A, R, G, B) and
// a GL ES 3.2 internal format: Alpha8 R8 (sampled as alpha), RHalf R16F (uploaded from half floats as they
// are), RFloat R32F, RGB24 RGB8, RGBA32 and ARGB32 RGBA8 (ARGB32 reordered when sampled), RGBAHalf RGBA16F,
// RGBAFloat RGBA32F. Plain values and pure functions: any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace Engine {

enum class TextureFormat { None = 0, Alpha8, RHalf, RFloat, RGB24, RGBA32, ARGB32, RGBAHalf, RGBAFloat };

// How texels are sampled. Textures have no mipmaps, so Trilinear samples as Bilinear does.
enum class FilterMode { Point, Bilinear, Trilinear };

// How coordinates outside 0..1 are addressed.
enum class TextureWrapMode { Repeat, Clamp };

// The format's name as written above ("RHalf"); "None" for None and for values outside the enumeration.
inline std::string_view ToString(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
            return "Alpha8";
        case TextureFormat::RHalf:
            return "RHalf";
        case TextureFormat::RFloat:
            return "RFloat";
        case TextureFormat::RGB24:
            return "RGB24";
        case TextureFormat::RGBA32:
            return "RGBA32";
        case TextureFormat::ARGB32:
            return "ARGB32";
        case TextureFormat::RGBAHalf:
            return "RGBAHalf";
        case TextureFormat::RGBAFloat:
            return "RGBAFloat";
        case TextureFormat::None:
            break;
    }
    return "None";
}

// Bytes of one texel in the CPU layout; 0 for None.
inline std::size_t BytesPerTexel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
            return 1;
        case TextureFormat::RHalf:
            return 2;
        case TextureFormat::RFloat:
            return 4;
        case TextureFormat::RGB24:
            return 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
            return 4;
        case TextureFormat::RGBAHalf:
            return 8;
        case TextureFormat::RGBAFloat:
            return 16;
        case TextureFormat::None:
            break;
    }
    return 0;
}

// True for the formats whose channels are half or full floats.
inline bool IsFloatFormat(TextureFormat format) {
    return format == TextureFormat::RHalf || format == TextureFormat::RFloat ||
           format == TextureFormat::RGBAHalf || format == TextureFormat::RGBAFloat;
}

// Whether textures of this format can be made and sampled: every named format but None (all are core in
// OpenGL ES 3.2, also as render targets).
inline bool SupportsTextureFormat(TextureFormat format) {
    return BytesPerTexel(format) != 0;
}

}  // namespace Engine
