/*
 * Holds a volume of texels and moves it between a CPU buffer and a GL 3D texture. Data arrives
 * whole through `SetPixelData`, to be uploaded by `Apply` or the first draw, or in pieces through
 * `LoadPixelData`, which can write straight into device storage. `dirty_` means the buffer is
 * waiting for upload; `failed_` means the last attempt produced no texture, and stops
 * `PrepareForSampling` from retrying when nothing is waiting. For formats without a CPU copy,
 * `GetPixelData` reads the layers back through a framebuffer.
 */
#include "engine/graphics/Texture3D.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

// Checks nothing itself; `Create` has already tested the sides, the format and the total size.
Texture3D::Texture3D(Key, int width, int height, int depth, TextureFormat format)
    : Texture(width, height), depth_(depth), format_(format) {
}

std::shared_ptr<Texture3D> Texture3D::Create(int width, int height, int depth, TextureFormat format) {
    int limit = 2048;
    if (GraphicsContext::Available())
        limit = GraphicsContext::Require().max3DTextureSize();
    if (!SupportsTextureFormat(format) || width < 1 || height < 1 || depth < 1 || width > limit ||
        height > limit || depth > limit)
        return nullptr;
    // Multiplied in 64 bits so that the product cannot wrap where size_t has 32: 1024 x 1024 x
    // 1024 RGBA32 texels take 2^32 bytes, which would become 0 there and pass the test. `byteSize`
    // can then multiply in size_t unchecked.
    const unsigned long long bytes = static_cast<unsigned long long>(width) *
                                     static_cast<unsigned long long>(height) *
                                     static_cast<unsigned long long>(depth) * BytesPerTexel(format);
    if (bytes > std::numeric_limits<std::size_t>::max() / 2)
        return nullptr;
    return std::make_shared<Texture3D>(Key(), width, height, depth, format);
}

std::size_t Texture3D::byteSize() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
           static_cast<std::size_t>(depth_) * BytesPerTexel(format_);
}

// Only replaces the CPU buffer; a texture already on the device keeps its old texels until `Apply`
// or the next draw.
bool Texture3D::SetPixelData(std::vector<std::uint8_t> bytes) {
    if (bytes.size() != byteSize())
        return false;
    pixels_ = std::move(bytes);
    dirty_ = true;
    return true;
}

bool Texture3D::LoadPixelData(const std::function<bool(std::uint8_t* into, std::size_t size)>& read,
                              std::size_t pieceBytes) {
    // Here the volume is read in one call into a full buffer, so `pieceBytes` plays no part.
    if (KeepsCpuCopy() || !GraphicsContext::Available()) {
        std::vector<std::uint8_t> bytes(byteSize());
        if (!read(bytes.data(), bytes.size()))
            return false;
        return SetPixelData(std::move(bytes));
    }
    // Swapping with an empty vector releases the memory, whereas `clear` would keep the capacity.
    std::vector<std::uint8_t>().swap(pixels_);
    if (!texture_)
        texture_ = GLObject::Make(GLKind::Texture);
    glBindTexture(GL_TEXTURE_3D, texture_.get());
    // GL holds errors until they are asked for, so leftovers from earlier calls are drained first;
    // otherwise the checks below would blame this texture for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLFormat gl = GLFormatOf(format_);
    // With `dirty_` off and `failed_` on, `Apply` reports false and `PrepareForSampling` returns 0
    // without another attempt, as the data is no longer at hand to retry with.
    const auto refuse = [&](const std::string& why) {
        Log::Write("Texture3D(" + std::to_string(width_) + ", " + std::to_string(height_) + ", " +
                   std::to_string(depth_) + ", " + std::string(ToString(format_)) + ") " + why);
        texture_.Reset();
        failed_ = true;
        dirty_ = false;
        return false;
    };
    // A null pointer makes the storage without filling it. Checking for refusal right after means
    // no data is read for a volume the device cannot hold.
    glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(gl.internalFormat), width_, height_, depth_, 0,
                 gl.format, gl.type, nullptr);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        return refuse("upload refused (GL error " + std::to_string(error) + ")");

    const std::size_t layerBytes =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * BytesPerTexel(format_);
    // A 256 x 256 RHalf layer takes 131072 bytes, so the default piece of 1048576 holds 8 layers.
    // A 1024 x 1024 one takes 2097152, the division gives 0, and the clamp raises it to 1.
    const int layersPerPiece = static_cast<int>(
        std::clamp<std::size_t>(pieceBytes / layerBytes, 1, static_cast<std::size_t>(depth_)));
    // Every byte of it is written by `read` before it is used.
    const std::unique_ptr<std::uint8_t[]> piece =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(layersPerPiece) * layerBytes);
    for (int z = 0; z < depth_; z += layersPerPiece) {
        // The last piece may be shorter: 100 layers in pieces of 8 make 12 full pieces and one of
        // 4.
        const int layers = std::min(layersPerPiece, depth_ - z);
        // The storage is only partly filled at this point, so it is dropped instead of being
        // sampled.
        if (!read(piece.get(), static_cast<std::size_t>(layers) * layerBytes)) {
            texture_.Reset();
            failed_ = true;
            dirty_ = false;
            return false;
        }
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, z, width_, height_, layers, gl.format, gl.type, piece.get());
    }
    // One check after the loop is enough, because GL keeps an error flag set until it is read.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        return refuse("upload refused (GL error " + std::to_string(error) + ")");
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    ApplySwizzle(GL_TEXTURE_3D, format_);
    ApplySamplerParameters(GL_TEXTURE_3D);
    dirty_ = false;
    failed_ = false;
    return true;
}

bool Texture3D::Apply() {
    // With nothing waiting, the answer is the outcome of the last attempt; a texture that has
    // never been given data reports true.
    if (!dirty_)
        return !failed_;
    if (!GraphicsContext::Available())
        return true;  // uploaded at first use
    return Upload();
}

// Sends the whole volume in one call; with an empty buffer only the storage is made. Needs a
// context, which both callers check first.
bool Texture3D::Upload() {
    if (!texture_)
        texture_ = GLObject::Make(GLKind::Texture);
    glBindTexture(GL_TEXTURE_3D, texture_.get());
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLFormat gl = GLFormatOf(format_);
    glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(gl.internalFormat), width_, height_, depth_, 0,
                 gl.format, gl.type, pixels_.empty() ? nullptr : pixels_.data());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        Log::Write("Texture3D(" + std::to_string(width_) + ", " + std::to_string(height_) + ", " +
                   std::to_string(depth_) + ", " + std::string(ToString(format_)) +
                   ") upload refused (GL error " + std::to_string(error) + ")");
        // `dirty_` and `pixels_` stay as they are, so waiting data is tried again at the next
        // `Apply` or draw.
        texture_.Reset();
        failed_ = true;
        return false;
    }
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    ApplySwizzle(GL_TEXTURE_3D, format_);
    ApplySamplerParameters(GL_TEXTURE_3D);
    dirty_ = false;
    failed_ = false;
    // Freed only after the device has accepted the data, since until then this is the sole copy.
    if (!KeepsCpuCopy())
        std::vector<std::uint8_t>().swap(pixels_);
    return true;
}

unsigned int Texture3D::PrepareForSampling() {
    if (!GraphicsContext::Available())
        return 0;
    // Uploads when data is waiting, or when there is no texture yet and none was refused.
    if (dirty_ || (!texture_ && !failed_)) {
        if (!Upload())
            return 0;
    }
    if (!texture_)
        return 0;
    glBindTexture(GL_TEXTURE_3D, texture_.get());
    ApplySamplerParameters(GL_TEXTURE_3D);
    return texture_.get();
}

// Goes through `PrepareForSampling` so that the texture exists before it is read. The read-back
// binds its own framebuffer and leaves framebuffer 0 bound, on the failure path too, so a caller
// drawing into another one must bind it again.
std::vector<std::uint8_t> Texture3D::GetPixelData() {
    if (!pixels_.empty())
        return pixels_;
    if (!GraphicsContext::Available() || PrepareForSampling() == 0)
        return {};

    // Each layer is attached to a framebuffer and read as RGBA (floats for float formats, which every
    // ES 3.2 device can read), then put back into the format's layout.
    const bool isFloat = IsFloatFormat(format_);
    const std::size_t layerTexels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    const std::size_t step = BytesPerTexel(format_);
    std::vector<std::uint8_t> result(byteSize());
    // One RGBA texel as read: four floats make 16 bytes, four unsigned bytes make 4.
    std::vector<std::uint8_t> layer(layerTexels * (isFloat ? 16 : 4));
    GLObject framebuffer = GLObject::Make(GLKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    for (int z = 0; z < depth_; ++z) {
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture_.get(), 0, z);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Write("Texture3D read-back: layer " + std::to_string(z) + " of format " +
                       std::string(ToString(format_)) + " cannot be read");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return {};
        }
        glReadPixels(0, 0, width_, height_, GL_RGBA, isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, layer.data());
        std::uint8_t* out = result.data() + static_cast<std::size_t>(z) * layerTexels * step;
        for (std::size_t i = 0; i < layerTexels; ++i) {
            if (isFloat) {
                float rgba[4];
                std::memcpy(rgba, layer.data() + i * 16, sizeof rgba);
                // Packs the four floats back into the format's own layout, so the result has the
                // same shape as an uploaded buffer.
                EncodeTexel(format_, Color(rgba[0], rgba[1], rgba[2], rgba[3]), out + i * step);
                continue;
            }
            // The framebuffer holds the texture's own channels (no swizzle applies to reads).
            const std::uint8_t* t = layer.data() + i * 4;
            switch (format_) {
                case TextureFormat::Alpha8:
                    // Alpha8 lives in a red-only texture, so its value comes back in the first
                    // byte, not the fourth.
                    out[i] = t[0];
                    break;
                case TextureFormat::RGB24:
                    std::memcpy(out + i * 3, t, 3);
                    break;
                default:
                    // ARGB32 bytes went up unconverted, A in the red channel, so a plain copy
                    // returns them in their original order.
                    std::memcpy(out + i * 4, t, 4);
                    break;
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
}

std::vector<Color> Texture3D::GetPixels() {
    const std::vector<std::uint8_t> data = GetPixelData();
    if (data.empty())
        return {};
    const std::size_t step = BytesPerTexel(format_);
    std::vector<Color> colors(data.size() / step);
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = DecodeTexel(format_, data.data() + i * step);
    return colors;
}

}  // namespace Engine
