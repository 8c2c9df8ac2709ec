#include "dicom/VolumeUpload.h"

#include <cstring>

#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"

namespace Tavrisk {

namespace {

bool Finish(Engine::Texture3D& texture, std::vector<std::uint8_t> bytes) {
    if (!texture.SetPixelData(std::move(bytes)))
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
    const std::size_t texels = Texels(texture);
    if (rgba.size() != 4 * texels)
        return false;
    const Engine::TextureFormat format = texture.format();
    const std::size_t size = Engine::BytesPerTexel(format);
    std::vector<std::uint8_t> bytes(texels * size);
    const std::uint8_t* in = rgba.data();
    std::uint8_t* out = bytes.data();
    switch (format) {
        case Engine::TextureFormat::Alpha8:
            for (std::size_t i = 0; i < texels; ++i)
                out[i] = in[4 * i + 3];
            break;
        case Engine::TextureFormat::RGB24:
            for (std::size_t i = 0; i < texels; ++i)
                std::memcpy(out + 3 * i, in + 4 * i, 3);
            break;
        case Engine::TextureFormat::RGBA32:
            std::memcpy(out, in, bytes.size());
            break;
        default:
            for (std::size_t i = 0; i < texels; ++i) {
                const std::uint8_t* c = in + 4 * i;
                Engine::Texture::EncodeTexel(
                    format, Engine::Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f),
                    out + i * size);
            }
            break;
    }
    return Finish(texture, std::move(bytes));
}

bool VolumeUpload::FromGrey(Engine::Texture3D& texture, const std::vector<float>& grey) {
    const std::size_t texels = Texels(texture);
    if (grey.size() != texels)
        return false;
    const Engine::TextureFormat format = texture.format();
    const std::size_t size = Engine::BytesPerTexel(format);
    std::vector<std::uint8_t> bytes(texels * size);
    switch (format) {
        case Engine::TextureFormat::RHalf: {
            std::vector<std::uint16_t> halves(texels);
            Engine::Half::FromFloats(grey, halves);
            std::memcpy(bytes.data(), halves.data(), bytes.size());
            break;
        }
        case Engine::TextureFormat::RFloat:
            std::memcpy(bytes.data(), grey.data(), bytes.size());
            break;
        default:
            for (std::size_t i = 0; i < texels; ++i)
                Engine::Texture::EncodeTexel(format, Engine::Color(grey[i], 0, 0, grey[i]),
                                             bytes.data() + i * size);
            break;
    }
    return Finish(texture, std::move(bytes));
}

}  // namespace Tavrisk
