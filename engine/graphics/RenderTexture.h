// RenderTexture: an off-screen target that cameras and full-screen copies draw into and draws can sample:
// a colour texture of a format, with a depth buffer of 0, 16 or 24 bits (24 comes with 8 stencil bits).
//
// The GL objects are made by `Create()` or on first use. `GetTemporary` / `ReleaseTemporary` keep a pool of
// targets keyed by size, depth bits and format: a released target is handed out again for the same key
// (until it is left untaken), and giving back a target that the pool did not hand out (or one
// already given back) does nothing. A `TemporaryTarget` holds one pooled target and gives it back when it
// goes out of scope, so that a pass that throws leaves nothing checked out. `ReadPixels` reads the target
// back into a Texture2D, bottom row first; `WritePNG` writes it as a PNG with the top row first. Main thread
// only.
#pragma once

#include <filesystem>
#include <memory>
#include <utility>

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture.h"

namespace Engine {

class Texture2D;

class RenderTexture : public Texture {
public:
    // Throws std::invalid_argument for a side below 1, depth bits other than 0, 16 and 24, or format None.
    RenderTexture(int width, int height, int depthBits = 0, TextureFormat format = TextureFormat::ARGB32);

    TextureFormat format() const override { return format_; }
    int depthBits() const { return depthBits_; }

    // Makes the GL objects; true when the target is usable (false with a log line when the device refuses
    // it). Throws GraphicsError when there is no graphics context.
    bool Create();
    bool IsCreated() const { return static_cast<bool>(framebuffer_); }
    // Frees the GL objects (made again on next use).
    void Release();

    // ---- Pool of temporary targets ----
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                       TextureFormat format = TextureFormat::ARGB32);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target);
    // Frees the GL objects of the free targets that nobody took since the last call (or since the pool was
    // made), and lets them go: the targets of a pass that no longer runs stay resident no longer, while those
    // that the passes keep taking stay made for them.
    static void ReleaseUntakenTemporaries();

    // ---- Read-back (throw GraphicsError without a context) ----
    // The target's pixels: RGBA32 for 8-bit formats (Alpha8 for Alpha8), RGBAFloat for float formats;
    // nullptr when the target cannot be made.
    std::shared_ptr<Texture2D> ReadPixels();
    // Writes the target as an 8-bit RGBA PNG, top row first; false when it cannot be read or written.
    bool WritePNG(const std::filesystem::path& path);

    bool is3D() const override { return false; }
    unsigned int PrepareForSampling() override;
    // Binds the framebuffer for drawing (viewport left to the caller); false when the target is unusable.
    bool BindAsTarget();

private:
    TextureFormat format_;
    int depthBits_;
    GLObject color_;
    GLObject depth_;
    GLObject framebuffer_;
    bool failed_ = false;
};

// Owns one target taken from the pool of temporary targets and gives it back when it goes out of scope (or
// at Release()). Move-only; an empty owner (default-made or moved from) holds nothing and gives back nothing.
class TemporaryTarget {
public:
    TemporaryTarget() = default;
    // Takes a target of this key from the pool (RenderTexture::GetTemporary).
    TemporaryTarget(int width, int height, int depthBits = 0, TextureFormat format = TextureFormat::ARGB32);
    ~TemporaryTarget() { Release(); }
    TemporaryTarget(TemporaryTarget&& other) noexcept : target_(std::move(other.target_)) {}
    TemporaryTarget& operator=(TemporaryTarget&& other) noexcept;
    TemporaryTarget(const TemporaryTarget&) = delete;
    TemporaryTarget& operator=(const TemporaryTarget&) = delete;

    const std::shared_ptr<RenderTexture>& get() const { return target_; }
    RenderTexture* operator->() const { return target_.get(); }
    explicit operator bool() const { return static_cast<bool>(target_); }
    // Gives the target back now; the owner is empty afterwards.
    void Release();

private:
    std::shared_ptr<RenderTexture> target_;
};

}  // namespace Engine
