// Texture3D: a volume texture of width x height x depth texels of one format, filled from a byte buffer in
// the format's layout (x fastest, then y, then z) and uploaded to the device without conversion (RHalf is
// uploaded from the caller's half floats as they are).
//
// After upload, a CPU copy is kept only for the formats whose readers need colours from it (Alpha8, RGB24,
// RGBA32, ARGB32, RGBAHalf, RGBAFloat); for RHalf and RFloat the buffer is let go and `GetPixelData()` reads
// the texels back from the device layer by layer. `Create` refuses (returns nullptr) sizes below 1 or above
// the device's limit and the format None. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture.h"
#include "engine/math/Color.h"

namespace Engine {

class Texture3D : public Texture {
public:
    // Only Create makes 3D textures.
    class Key {
        friend class Texture3D;
        Key() = default;
    };
    Texture3D(Key, int width, int height, int depth, TextureFormat format);

    // None when a side is below 1 or above the device's 3D limit (2048 when there is no context to ask), the
    // byte size does not fit in memory, or the format is None.
    static std::shared_ptr<Texture3D> Create(int width, int height, int depth, TextureFormat format);

    int depth() const { return depth_; }
    TextureFormat format() const override { return format_; }
    std::size_t byteSize() const;

    // Takes the texel bytes of the whole volume (moved in, no copy); false, and nothing taken, unless it
    // holds exactly byteSize() bytes.
    bool SetPixelData(std::vector<std::uint8_t> bytes);
    // Fills the whole volume from `read`, which is called in order for consecutive whole layers (x fastest,
    // then y, then z) and must fill each piece it is given completely, or return false to stop the load.
    // With a context, the device's storage is made first and each piece goes to it as it is read, through one
    // buffer of at most `pieceBytes` (at least one layer) whose memory is never cleared first, so the volume
    // is never held in memory beside the device's copy; the formats that keep a CPU copy, and a texture
    // without a context, read into that copy instead (uploaded by Apply or at first use). False when `read`
    // stopped or the device refused the texture; then the texture holds nothing. The default piece is small:
    // it is resident beside the device's copy while the load runs, and longer pieces load no faster.
    static constexpr std::size_t kDefaultPieceBytes = 1u << 20;
    bool LoadPixelData(const std::function<bool(std::uint8_t* into, std::size_t size)>& read,
                       std::size_t pieceBytes = kDefaultPieceBytes);
    // Uploads the data to the device now when a context exists (else at first use) and then lets the CPU copy
    // go for RHalf and RFloat. False when the device refuses the upload (out of memory).
    bool Apply();

    // The texels in the format's layout: the CPU copy when kept, else read back from the device; empty when
    // neither is possible.
    std::vector<std::uint8_t> GetPixelData();
    // The texels as colours (see Texture::DecodeTexel), x fastest, then y, then z; empty as above.
    std::vector<Color> GetPixels();
    // True while a CPU copy of the texels is held.
    bool hasCpuCopy() const { return !pixels_.empty(); }

    bool is3D() const override { return true; }
    unsigned int PrepareForSampling() override;

private:
    bool Upload();
    bool KeepsCpuCopy() const { return format_ != TextureFormat::RHalf && format_ != TextureFormat::RFloat; }

    int depth_;
    TextureFormat format_;
    std::vector<std::uint8_t> pixels_;
    GLObject texture_;
    bool dirty_ = false;
    bool failed_ = false;
};

}  // namespace Engine
