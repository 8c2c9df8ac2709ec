/*
 * Keeps a texture's texels in a CPU byte buffer and mirrors them to a GL texture on demand. The
 * pixel setters change only the buffer; `Apply`, which `Reinitialize` and therefore `LoadImage`
 * call themselves, marks it dirty, and `PrepareForSampling` uploads it at the next draw. Every
 * path that replaces the buffer keeps its length at width x height x texel size, which the
 * unchecked offset arithmetic relies on. Image files run top row first, so both the load and the
 * PNG export flip the rows.
 */
#include "engine/graphics/Texture2D.h"

#include <GLES3/gl32.h>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/graphics/ImageCodec.h"

namespace Engine {
namespace {

bool ValidSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= Texture2D::kMaxSide && height <= Texture2D::kMaxSide;
}

// Maps any index into 0..size-1. C++ `%` keeps the sign of the dividend, so Repeat has to shift
// negative remainders: with size 4, -1 gives -1 and becomes 3, while 5 gives 1. Clamp turns the
// same two into 0 and 3.
int Address(int i, int size, TextureWrapMode mode) {
    if (mode == TextureWrapMode::Repeat) {
        const int r = i % size;
        return r < 0 ? r + size : r;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format) : Texture(width, height), format_(format) {
    // Tested before the buffer is sized, since a negative side cast to size_t would ask for an
    // enormous allocation.
    if (!ValidSize(width, height) || !SupportsTextureFormat(format))
        throw std::invalid_argument("Texture2D: invalid size " + std::to_string(width) + " x " +
                                    std::to_string(height) + " or format " + std::string(ToString(format)));
    pixels_.assign(static_cast<std::size_t>(width) * height * BytesPerTexel(format), 0);
}

Color Texture2D::GetPixel(int x, int y) const {
    x = Address(x, width_, wrapMode());
    y = Address(y, height_, wrapMode());
    return DecodeTexel(format_, pixels_.data() + Offset(x, y));
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    EncodeTexel(format_, color, pixels_.data() + Offset(x, y));
}

std::vector<Color> Texture2D::GetPixels() const {
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    const std::size_t step = BytesPerTexel(format_);
    std::vector<Color> colors(count);
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = DecodeTexel(format_, pixels_.data() + i * step);
    return colors;
}

// The count is checked before the first write, so a mismatch throws with the old pixels intact.
void Texture2D::SetPixels(const std::vector<Color>& colors) {
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    if (colors.size() != count)
        throw std::invalid_argument("Texture2D::SetPixels: " + std::to_string(colors.size()) +
                                    " colours for " + std::to_string(count) + " pixels");
    const std::size_t step = BytesPerTexel(format_);
    for (std::size_t i = 0; i < count; ++i)
        EncodeTexel(format_, colors[i], pixels_.data() + i * step);
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color> colors = GetPixels();
    std::vector<Color32> result;
    result.reserve(colors.size());
    for (const Color& c : colors)
        result.emplace_back(c);
    return result;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    std::vector<Color> converted(colors.begin(), colors.end());
    SetPixels(converted);
}

// Taken by value, so a caller that moves its buffer in hands it over without a copy.
void Texture2D::LoadRawTextureData(std::vector<std::uint8_t> data) {
    if (data.size() != pixels_.size())
        throw std::invalid_argument("Texture2D::LoadRawTextureData: " + std::to_string(data.size()) +
                                    " bytes for " + std::to_string(pixels_.size()));
    pixels_ = std::move(data);
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format) {
    if (!ValidSize(width, height) || !SupportsTextureFormat(format))
        return false;
    // Reached only after both checks pass, which is why a false return leaves the old texture
    // whole. Older pixels are not carried over, even when the size stays the same.
    width_ = width;
    height_ = height;
    format_ = format;
    pixels_.assign(static_cast<std::size_t>(width) * height * BytesPerTexel(format), 0);
    Apply();
    return true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    std::string error;
    std::optional<ImageData> image = ImageCodec::Decode(bytes, kMaxSide, &error);
    if (!image) {
        Log::Write("Texture2D::LoadImage: " + error);
        return false;
    }
    const TextureFormat format = image->channels == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
    // Sizes `pixels_` for the rows copied below and marks them for upload. The upload itself waits
    // for `PrepareForSampling`, so it sees the finished rows and no second `Apply` is needed.
    Reinitialize(image->width, image->height, format);
    // Files keep the top row first, textures the bottom row.
    const std::size_t stride = static_cast<std::size_t>(image->width) * image->channels;
    for (int row = 0; row < image->height; ++row) {
        const std::uint8_t* source = image->pixels.data() + stride * row;
        // In an image 4 rows high, file row 0 lands in texture row 3 and file row 3 in texture row
        // 0.
        std::copy(source, source + stride, pixels_.data() + stride * (image->height - 1 - row));
    }
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    ImageData image;
    image.width = width_;
    image.height = height_;
    image.channels = format_ == TextureFormat::RGB24 ? 3 : 4;
    const std::size_t stride = static_cast<std::size_t>(width_) * image.channels;
    image.pixels.resize(stride * height_);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = image.pixels.data() + stride * (height_ - 1 - y);
        // These two layouts already match the PNG's channel order, so whole rows are copied.
        // ARGB32 has four bytes too but starts with A, so it takes the decoding path below with
        // the remaining formats.
        if (format_ == TextureFormat::RGB24 || format_ == TextureFormat::RGBA32) {
            const std::uint8_t* source = pixels_.data() + Offset(0, y);
            std::copy(source, source + stride, row);
            continue;
        }
        for (int x = 0; x < width_; ++x) {
            const Color32 c(DecodeTexel(format_, pixels_.data() + Offset(x, y)));
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    return ImageCodec::EncodePng(image);
}

// Returns the GL name with the texture left bound to GL_TEXTURE_2D. Without a context it returns 0
// and leaves `dirty_` alone, so pending pixels still go up later.
unsigned int Texture2D::PrepareForSampling() {
    if (!GraphicsContext::Available())
        return 0;
    if (texture_.stale()) {
        // Its context is gone: the pixels go up again into a new one.
        dirty_ = true;
        // A real side is at least 1, so zeros never match and the upload below has to create
        // storage instead of updating it.
        glWidth_ = glHeight_ = 0;
    }
    if (!texture_)
        texture_ = GLObject::Make(GLKind::Texture);
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    if (dirty_) {
        const GLFormat gl = GLFormatOf(format_);
        // Storage is made anew only when size or format changed; otherwise the texels are
        // overwritten in place, and the swizzle and level limit set earlier still hold.
        if (glWidth_ != width_ || glHeight_ != height_ || glFormat_ != format_) {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.internalFormat), width_, height_, 0,
                         gl.format, gl.type, pixels_.data());
            glWidth_ = width_;
            glHeight_ = height_;
            glFormat_ = format_;
            ApplySwizzle(GL_TEXTURE_2D, format_);
            // Only level 0 exists. Without this limit GL would treat the texture as incomplete
            // under a mipmapping minification filter.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, gl.format, gl.type, pixels_.data());
        }
        dirty_ = false;
    }
    // Runs on each call, not just after an upload, so changed sampler settings need no `Apply`.
    ApplySamplerParameters(GL_TEXTURE_2D);
    return texture_.get();
}

}  // namespace Engine
