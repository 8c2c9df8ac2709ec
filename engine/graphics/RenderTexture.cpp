/*
 * Makes off-screen colour targets with optional depth, reads them back and recycles them through
 * one shared pool. Binding, sampling and read-back all pass through Create, so GL objects appear
 * on first use and a refusal by the device is remembered until Release. In the pool a target moves
 * from free to taken and back, and a periodic trim drops the free ones that went unused.
 * TemporaryTarget ties the taking and giving back to a scope.
 */
#include "engine/graphics/RenderTexture.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/Texture2D.h"

namespace Engine {
namespace {

using PoolKey = std::tuple<int, int, int, TextureFormat>;

// A pooled target is either in free under its key or in taken, and that list shares its ownership.
// The bare addresses in takenSinceTrim are only compared, and the pool keeps their targets alive
// until the set is cleared.
struct Pool {
    std::map<PoolKey, std::vector<std::shared_ptr<RenderTexture>>> free;
    std::vector<std::shared_ptr<RenderTexture>> taken;
    // Targets handed out since the last ReleaseUntakenTemporaries.
    std::set<const RenderTexture*> takenSinceTrim;
};

Pool& ThePool() {
    static Pool pool;
    // The initialiser runs once, on the first call, so the clean-up callback is registered a
    // single time.
    static const bool registered = [] {
        StaticState::Register([] {
            ThePool().free.clear();
            ThePool().taken.clear();
            ThePool().takenSinceTrim.clear();
        });
        return true;
    }();
    (void)registered;
    return pool;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format)
    : Texture(width, height), format_(format), depthBits_(depthBits) {
    // Only what can be judged without a graphics context is checked here; the device's size limit
    // waits for Create.
    if (width < 1 || height < 1 || (depthBits != 0 && depthBits != 16 && depthBits != 24) ||
        !SupportsTextureFormat(format))
        throw std::invalid_argument("RenderTexture: invalid size " + std::to_string(width) + " x " +
                                    std::to_string(height) + ", depth " + std::to_string(depthBits) +
                                    " or format " + std::string(ToString(format)));
}

bool RenderTexture::Create() {
    GraphicsContext& context = GraphicsContext::Require();
    if (framebuffer_)
        return true;
    if (failed_)
        return false;
    // Dropping the half-made objects keeps IsCreated false, and failed_ stops later calls from
    // trying and logging again on every use.
    const auto refuse = [&](const std::string& why) {
        failed_ = true;
        color_.Reset();
        depth_.Reset();
        framebuffer_.Reset();
        Log::Write("RenderTexture(" + std::to_string(width_) + ", " + std::to_string(height_) + ", " +
                   std::to_string(depthBits_) + ", " + std::string(ToString(format_)) +
                   ") cannot be made: " + why);
        return false;
    };
    if (width_ > context.maxTextureSize() || height_ > context.maxTextureSize())
        return refuse("larger than the device's " + std::to_string(context.maxTextureSize()));

    // Errors left by earlier GL calls are drained, so that the check below reports only this
    // creation.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLFormat gl = GLFormatOf(format_);
    color_ = GLObject::Make(GLKind::Texture);
    glBindTexture(GL_TEXTURE_2D, color_.get());
    glTexStorage2D(GL_TEXTURE_2D, 1, gl.internalFormat, width_, height_);
    ApplySwizzle(GL_TEXTURE_2D, format_ == TextureFormat::Alpha8 ? format_ : TextureFormat::RGBA32);
    ApplySamplerParameters(GL_TEXTURE_2D);
    framebuffer_ = GLObject::Make(GLKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.get(), 0);
    if (depthBits_ > 0) {
        depth_ = GLObject::Make(GLKind::Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_.get());
        // Storage and attachment point must agree: the 16-bit format has depth alone, while the
        // 24-bit one also carries stencil and goes to the combined point.
        glRenderbufferStorage(GL_RENDERBUFFER, depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                              width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  depthBits_ == 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                  GL_RENDERBUFFER, depth_.get());
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const GLenum error = glGetError();
    // Both results count, since running out of memory is reported as a GL error rather than by the
    // framebuffer status.
    if (status != GL_FRAMEBUFFER_COMPLETE || error != GL_NO_ERROR) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return refuse(error == GL_OUT_OF_MEMORY ? "out of memory" : "incomplete framebuffer");
    }
    // A new target starts cleared, so that reading it before any draw gives zeros on every device.
    glViewport(0, 0, width_, height_);
    // glClear obeys the scissor and write masks, so settings left by an earlier pass could keep
    // part of the target uncleared.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | (depthBits_ > 0 ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0u));
    return true;
}

// The pixels are lost, but size and format stay. Resetting failed_ lets the next Create try again
// after a refusal.
void RenderTexture::Release() {
    color_.Reset();
    depth_.Reset();
    framebuffer_.Reset();
    failed_ = false;
}

bool RenderTexture::BindAsTarget() {
    if (!Create())
        return false;
    // Create returns early without binding when the objects already exist, so the bind is needed
    // here.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    return true;
}

unsigned int RenderTexture::PrepareForSampling() {
    // Availability is tested first because Create throws without a context, while sampling should
    // just get 0.
    if (!GraphicsContext::Available() || !Create())
        return 0;
    glBindTexture(GL_TEXTURE_2D, color_.get());
    ApplySamplerParameters(GL_TEXTURE_2D);
    return color_.get();
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits,
                                                           TextureFormat format) {
    Pool& pool = ThePool();
    // Looking up a new key adds an empty list, which the next trim removes. A reused target still
    // holds its old pixels, as only creation clears them, so a pass must clear or overwrite it.
    auto& free = pool.free[PoolKey(width, height, depthBits, format)];
    std::shared_ptr<RenderTexture> target;
    if (!free.empty()) {
        target = std::move(free.back());
        free.pop_back();
    } else {
        target = std::make_shared<RenderTexture>(width, height, depthBits, format);
    }
    pool.taken.push_back(target);
    pool.takenSinceTrim.insert(target.get());
    return target;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
    if (!target)
        return;
    Pool& pool = ThePool();
    auto found = std::find(pool.taken.begin(), pool.taken.end(), target);
    // This keeps a target from entering free twice, which would hand it to two passes at once.
    if (found == pool.taken.end())
        return;
    pool.taken.erase(found);
    pool.free[PoolKey(target->width_, target->height_, target->depthBits_, target->format_)].push_back(
        target);
}

void RenderTexture::ReleaseUntakenTemporaries() {
    Pool& pool = ThePool();
    // A target taken and given back before one trim survives it, and is freed by the next trim if
    // nobody takes it in between. Targets still in taken are not touched.
    for (auto& [key, targets] : pool.free)
        std::erase_if(targets, [&pool](const std::shared_ptr<RenderTexture>& target) {
            if (pool.takenSinceTrim.contains(target.get()))
                return false;
            // A material may still name it; it is made again, cleared, should anything sample it later.
            target->Release();
            return true;
        });
    // Empty keys go in a second step, because erasing map entries inside the loop above would
    // invalidate its iterator.
    std::erase_if(pool.free, [](const auto& entry) { return entry.second.empty(); });
    pool.takenSinceTrim.clear();
}

TemporaryTarget::TemporaryTarget(int width, int height, int depthBits, TextureFormat format)
    : target_(RenderTexture::GetTemporary(width, height, depthBits, format)) {
}

TemporaryTarget& TemporaryTarget::operator=(TemporaryTarget&& other) noexcept {
    if (this != &other) {
        // The current target goes back first; merely overwriting it would leave it in the pool's
        // taken list. The self-assignment test keeps an owner from giving away its own target.
        Release();
        target_ = std::move(other.target_);
    }
    return *this;
}

void TemporaryTarget::Release() {
    // The exchange empties the owner, so the destructor after an explicit Release finds nothing to
    // give back.
    if (target_)
        RenderTexture::ReleaseTemporary(std::exchange(target_, nullptr));
}

std::shared_ptr<Texture2D> RenderTexture::ReadPixels() {
    if (!BindAsTarget())
        return nullptr;
    const bool isFloat = IsFloatFormat(format_);
    const TextureFormat outFormat = isFloat                            ? TextureFormat::RGBAFloat
                                    : format_ == TextureFormat::Alpha8 ? TextureFormat::Alpha8
                                                                       : TextureFormat::RGBA32;
    auto result = std::make_shared<Texture2D>(width_, height_, outFormat);
    const std::size_t texels = static_cast<std::size_t>(width_) * height_;
    // A texel takes four floats (16 bytes) or four bytes: a 2 x 2 target needs 64 or 16 bytes.
    // Alpha8 is also read as four channels and reduced below.
    std::vector<std::uint8_t> data(texels * (isFloat ? 16 : 4));
    glReadPixels(0, 0, width_, height_, GL_RGBA, isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, data.data());
    if (outFormat == TextureFormat::Alpha8) {
        // The one channel sits in red in the framebuffer.
        std::vector<std::uint8_t> alpha(texels);
        for (std::size_t i = 0; i < texels; ++i)
            alpha[i] = data[i * 4];
        data = std::move(alpha);
    }
    result->LoadRawTextureData(std::move(data));
    result->Apply();
    return result;
}

bool RenderTexture::WritePNG(const std::filesystem::path& path) {
    std::shared_ptr<Texture2D> pixels = ReadPixels();
    if (!pixels)
        return false;
    const std::vector<std::uint8_t> png = pixels->EncodeToPNG();
    // An empty encoding counts as failure, and then no file is written.
    return !png.empty() && ImageCodec::WriteFile(path, png);
}

}  // namespace Engine
