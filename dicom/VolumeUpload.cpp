/*
 * Fills 3D textures from colours or grey values, given either as a whole volume or layer by layer
 * through a reader. Each entry point wraps its source in a function that Stream calls for
 * successive runs of texels. WriteColours or UploadGrey converts a run to the texture's format,
 * and ByLayers cuts it at layer borders. Stream then sets filtering and wrapping and applies the
 * texture. A false from a source or a reader stops the upload and is returned.
 */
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
// copy of the volume in the texture's layout is held beside the device's. `convert` returns false to stop.
template <class Convert>
bool Stream(Engine::Texture3D& texture, Convert convert) {
    const std::size_t size = Engine::BytesPerTexel(texture.format());
    // Kept across the calls below, as each piece carries on where the one before ended. The
    // sources get their position from it.
    std::size_t next = 0;
    const bool loaded = texture.LoadPixelData([&](std::uint8_t* into, std::size_t bytes) {
        const std::size_t count = bytes / size;
        if (!convert(next, count, into))
            return false;
        next += count;
        return true;
    });
    // A stopped load returns before Apply, so a partly written volume is not applied.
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

// Native names no layout of its own and gives None, so the caller settles on a real format before
// creating a texture.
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

namespace {

// Colours (r, g, b, a a texel) in the texture's layout.
void WriteColours(Engine::TextureFormat format, const std::uint8_t* in, std::size_t count,
                  std::uint8_t* out) {
    const std::size_t size = Engine::BytesPerTexel(format);
    switch (format) {
        case Engine::TextureFormat::Alpha8:
            // Alpha is the fourth byte of each texel, hence the 3; red, green and blue are
            // dropped.
            for (std::size_t i = 0; i < count; ++i)
                out[i] = in[4 * i + 3];
            break;
        case Engine::TextureFormat::RGB24:
            // Copies red, green and blue and skips alpha: texel 2 goes from byte 8 to byte 6.
            for (std::size_t i = 0; i < count; ++i)
                std::memcpy(out + 3 * i, in + 4 * i, 3);
            break;
        case Engine::TextureFormat::RGBA32:
            // The layout is the same on both sides, so one copy does for the whole run.
            std::memcpy(out, in, 4 * count);
            break;
        default:
            // Remaining formats go through the general encoder, which takes channels from 0 to 1:
            // byte 255 becomes 1 and byte 51 becomes 0.2.
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* c = in + 4 * i;
                Engine::Texture::EncodeTexel(
                    format, Engine::Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f),
                    out + i * size);
            }
            break;
    }
}

// Walks `count` texels from `first` layer by layer, reading each layer into `layer` through `readLayer`
// once, and hands each run within a layer to `use(from, n)`; false when a layer could not be read.
template <class T, class Reader, class Use>
bool ByLayers(std::size_t plane, std::size_t first, std::size_t count, std::vector<T>& layer,
              std::size_t& held, std::size_t perTexel, const Reader& readLayer, Use use) {
    while (count > 0) {
        // With a plane of 100 texels, first 250 and count 120, the first round takes 50 texels
        // from place 50 of layer 2, and the second takes 70 from the start of layer 3.
        const std::size_t z = first / plane, at = first % plane;
        // `held` belongs to the caller and outlives this call, so a layer asked for in many small
        // runs is read once. It is updated only after a successful read.
        if (z != held) {
            if (!readLayer(static_cast<int>(z), std::span<T>(layer)))
                return false;
            held = z;
        }
        const std::size_t n = std::min(count, plane - at);
        use(layer.data() + perTexel * at, n);
        first += n;
        count -= n;
    }
    return true;
}

std::size_t PlaneOf(const Engine::Texture3D& texture) {
    return static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height());
}

}  // namespace

bool VolumeUpload::FromColours(Engine::Texture3D& texture, const std::vector<std::uint8_t>& rgba) {
    // The conversion reads four bytes for each texel of the texture without further checks, so a
    // buffer of another size is refused here.
    if (rgba.size() != 4 * Texels(texture))
        return false;
    const Engine::TextureFormat format = texture.format();
    return Stream(texture, [&](std::size_t first, std::size_t count, std::uint8_t* out) {
        WriteColours(format, rgba.data() + 4 * first, count, out);
        return true;
    });
}

bool VolumeUpload::FromColourLayers(Engine::Texture3D& texture, const ColourLayerReader& readLayer) {
    const Engine::TextureFormat format = texture.format();
    const std::size_t size = Engine::BytesPerTexel(format);
    const std::size_t plane = PlaneOf(texture);
    // Zeros once: a reader of 8-bit data writes only red and alpha.
    std::vector<std::uint8_t> layer(4 * plane, 0);
    // The largest possible value matches no layer number, which forces a read the first time.
    std::size_t held = static_cast<std::size_t>(-1);
    return Stream(texture, [&](std::size_t first, std::size_t count, std::uint8_t* out) {
        return ByLayers(plane, first, count, layer, held, 4, readLayer,
                        [&](const std::uint8_t* in, std::size_t n) {
                            WriteColours(format, in, n, out);
                            // ByLayers may deliver one piece in several runs, so the output
                            // position moves on by the bytes just written.
                            out += n * size;
                        });
    });
}

namespace {

// Grey values from `source(first, count, out)` (false to stop), spread and written in the texture's layout a
// chunk at a time, so the spread values stay in the cache between the two steps.
template <class Source>
bool UploadGrey(Engine::Texture3D& texture, GreySpread spread, Source source) {
    const Engine::TextureFormat format = texture.format();
    const std::size_t size = Engine::BytesPerTexel(format);
    // A volume of one value has no range to spread over: it is all 0, never 0 / 0.
    const bool flat = !(spread.range > 0.0f);
    // Values already in their final range skip the subtraction and division.
    const bool identity = spread.low == 0.0f && spread.range == 1.0f;
    return Stream(texture, [&](std::size_t first, std::size_t count, std::uint8_t* out) {
        std::array<float, 4096> chunk;
        for (std::size_t done = 0; done < count; done += chunk.size()) {
            // The last chunk may be shorter: 10000 texels go as 4096, 4096 and 1808.
            const std::size_t n = std::min(chunk.size(), count - done);
            float* values = chunk.data();
            if (flat) {
                // The source is not asked at all for a flat volume, so no layer is read.
                std::fill(values, values + n, 0.0f);
            } else {
                if (!source(first + done, n, values))
                    return false;
                // Moves `low` to 0 and `low + range` to 1: with low -1000 and range 4000, a value
                // of 1000 becomes 2000 / 4000 = 0.5. Values outside the range are not clamped
                // here.
                if (!identity)
                    for (std::size_t i = 0; i < n; ++i)
                        values[i] = (values[i] - spread.low) / spread.range;
            }
            std::uint8_t* to = out + done * size;
            switch (format) {
                case Engine::TextureFormat::RHalf:
                    Engine::Half::FromFloats({values, n}, {reinterpret_cast<std::uint16_t*>(to), n});
                    break;
                case Engine::TextureFormat::RFloat:
                    std::memcpy(to, values, n * sizeof(float));
                    break;
                default:
                    // Grey goes into both red and alpha, so formats holding either channel carry
                    // the value.
                    for (std::size_t i = 0; i < n; ++i)
                        Engine::Texture::EncodeTexel(format, Engine::Color(values[i], 0, 0, values[i]),
                                                     to + i * size);
                    break;
            }
        }
        return true;
    });
}

}  // namespace

bool VolumeUpload::FromGrey(Engine::Texture3D& texture, std::span<const float> grey, GreySpread spread) {
    // The copy below trusts the texture's texel count, so the span must match it exactly.
    if (grey.size() != Texels(texture))
        return false;
    return UploadGrey(texture, spread, [&](std::size_t first, std::size_t count, float* out) {
        std::memcpy(out, grey.data() + first, count * sizeof(float));
        return true;
    });
}

bool VolumeUpload::FromLayers(Engine::Texture3D& texture, const LayerReader& readLayer, GreySpread spread) {
    const std::size_t plane = PlaneOf(texture);
    // One layer of floats is the only part of the volume held here, which lets a scan be uploaded
    // without having all its grey values in memory at once.
    std::vector<float> layer(plane);
    std::size_t held = static_cast<std::size_t>(-1);
    // UploadGrey asks for at most 4096 values at a time. A 512 by 512 layer is thus fetched in 64
    // requests, and `layer` and `held` live outside this function so that they share one read.
    return UploadGrey(texture, spread, [&](std::size_t first, std::size_t count, float* out) {
        return ByLayers(plane, first, count, layer, held, 1, readLayer, [&](const float* in, std::size_t n) {
            std::memcpy(out, in, n * sizeof(float));
            out += n;
        });
    });
}

}  // namespace Tavrisk
