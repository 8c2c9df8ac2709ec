#include "dicom/VolumeUpload.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"

namespace Tavrisk {

namespace {

// Writes every texel through `convert(first, count, out)`, a piece of whole layers at a time, so that no
// copy of the volume in the texture's layout is held beside the device's.
template <class Convert>
bool Stream(Engine::Texture3D& texture, Convert convert) {
    const std::size_t size = Engine::BytesPerTexel(texture.format());
    std::size_t next = 0;
    const bool loaded = texture.LoadPixelData([&](std::uint8_t* into, std::size_t bytes) {
        const std::size_t count = bytes / size;
        convert(next, count, into);
        next += count;
        return true;
    });
    if (!loaded)
        return false;
    texture.SetFilterMode(Engine::FilterMode::Trilinear);
    texture.SetWrapMode(Engine::TextureWrapMode::Clamp);
    return texture.Apply();
}

std::size_t Texels(const Engine::Texture3D& texture) {
    return static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) *
           static_cast<std::size_t>(texture.depth());
}

}  // namespace

Engine::TextureFormat VolumeUpload::EngineFormat(VolumeTextureFormat format) {
    switch (format) {
        case VolumeTextureFormat::Alpha8:
            return Engine::TextureFormat::Alpha8;
        case VolumeTextureFormat::RHalf:
            return Engine::TextureFormat::RHalf;
        case VolumeTextureFormat::RFloat:
            return Engine::TextureFormat::RFloat;
        case VolumeTextureFormat::RGB24:
            return Engine::TextureFormat::RGB24;
        case VolumeTextureFormat::RGBA32:
            return Engine::TextureFormat::RGBA32;
        case VolumeTextureFormat::ARGB32:
            return Engine::TextureFormat::ARGB32;
        case VolumeTextureFormat::RGBAHalf:
            return Engine::TextureFormat::RGBAHalf;
        case VolumeTextureFormat::RGBAFloat:
            return Engine::TextureFormat::RGBAFloat;
        case VolumeTextureFormat::Native:
            break;
    }
    return Engine::TextureFormat::None;
}

bool VolumeUpload::FromColours(Engine::Texture3D& texture, const std::vector<std::uint8_t>& rgba) {
    if (rgba.size() != 4 * Texels(texture))
        return false;
    const Engine::TextureFormat format = texture.format();
    const std::size_t size = Engine::BytesPerTexel(format);
    return Stream(texture, [&](std::size_t first, std::size_t count, std::uint8_t* out) {
        const std::uint8_t* in = rgba.data() + 4 * first;
        switch (format) {
            case Engine::TextureFormat::Alpha8:
                for (std::size_t i = 0; i < count; ++i)
                    out[i] = in[4 * i + 3];
                break;
            case Engine::TextureFormat::RGB24:
                for (std::size_t i = 0; i < count; ++i)
                    std::memcpy(out + 3 * i, in + 4 * i, 3);
                break;
            case Engine::TextureFormat::RGBA32:
                std::memcpy(out, in, 4 * count);
                break;
            default:
                for (std::size_t i = 0; i < count; ++i) {
                    const std::uint8_t* c = in + 4 * i;
                    Engine::Texture::EncodeTexel(
                        format, Engine::Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f),
                        out + i * size);
                }
                break;
        }
    });
}

bool VolumeUpload::FromGrey(Engine::Texture3D& texture, std::span<const float> grey, GreySpread spread) {
    if (grey.size() != Texels(texture))
        return false;
    const Engine::TextureFormat format = texture.format();
    const std::size_t size = Engine::BytesPerTexel(format);
    // A volume of one value has no range to spread over: it is all 0, never 0 / 0.
    const bool flat = !(spread.range > 0.0f);
    const auto spreadOut = [&](const float* in, std::size_t count, float* out) {
        if (flat) {
            std::fill(out, out + count, 0.0f);
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            out[i] = (in[i] - spread.low) / spread.range;
    };
    const bool identity = spread.low == 0.0f && spread.range == 1.0f;
    return Stream(texture, [&](std::size_t first, std::size_t count, std::uint8_t* out) {
        const float* in = grey.data() + first;
        switch (format) {
            case Engine::TextureFormat::RHalf: {
                auto* halves = reinterpret_cast<std::uint16_t*>(out);
                if (identity) {
                    Engine::Half::FromFloats({in, count}, {halves, count});
                    break;
                }
                // Spread through a small buffer that stays in the cache, then converted.
                std::array<float, 4096> chunk;
                for (std::size_t done = 0; done < count; done += chunk.size()) {
                    const std::size_t n = std::min(chunk.size(), count - done);
                    spreadOut(in + done, n, chunk.data());
                    Engine::Half::FromFloats({chunk.data(), n}, {halves + done, n});
                }
                break;
            }
            case Engine::TextureFormat::RFloat:
                if (identity)
                    std::memcpy(out, in, count * sizeof(float));
                else
                    spreadOut(in, count, reinterpret_cast<float*>(out));
                break;
            default:
                for (std::size_t i = 0; i < count; ++i) {
                    float v = in[i];
                    if (!identity)
                        spreadOut(in + i, 1, &v);
                    Engine::Texture::EncodeTexel(format, Engine::Color(v, 0, 0, v), out + i * size);
                }
                break;
        }
    });
}

}  // namespace Tavrisk
