// GraphicsContext: the process's one headless EGL context with OpenGL ES 3.2, and the RAII owner of GL
// objects.
//
// The context is made on first need (`Available()` or `Require()`), on Mesa's surfaceless platform, so it
// works with no display and, on a machine without a GPU, on llvmpipe. It stays current on the thread that
// made it, which must be the main thread: every draw, upload and read-back happens there. When no context can
// be made, `Available()` is false and `Require()` throws GraphicsError with the reason; CPU-side textures,
// materials and meshes work regardless.
//
// A window (engine/window) brings its own context instead: opened before anything has drawn, it hands its
// current context to `AdoptCurrent`, and every texture, program and target then lives in it; when the window
// closes it calls `Lose`, after which no context is made until StaticState::ResetAll. A window opened after
// the headless context was made first lets that one go with `Lose` and a reset.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace Engine {

// A rendering call that cannot be carried out (no context, a target that cannot be made).
class GraphicsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GraphicsContext {
public:
    // Makes the context when not tried yet; true when it exists. A failed attempt is not repeated.
    static bool Available();
    // The context; throws GraphicsError naming the reason when there is none.
    static GraphicsContext& Require();
    // The reason the context could not be made; empty when it exists or was not tried.
    static std::string FailureReason();
    // True while the context lives (false before it is made and during process exit, when GL objects that
    // outlive it are let go without GL calls).
    static bool Alive();
    // Takes the EGL context current on this thread (a window's) as the engine's. Throws GraphicsError when
    // a context was already made or tried, or the current one is not OpenGL ES 3.2.
    static void AdoptCurrent();
    // The context is gone (its window closed) or let go (a window takes over from the headless one): GL
    // objects are let go without GL calls, and drawing fails with `reason` until StaticState::ResetAll, after
    // which a context is made on demand or adopted.
    static void Lose(const std::string& reason);
    // Counts the contexts the engine has had; a GL object made in an earlier one is stale (its name means
    // nothing, or something else, in the current one).
    static unsigned Generation();

    // The GL renderer and version strings ("llvmpipe (...)", "OpenGL ES 3.2 Mesa ...").
    const std::string& renderer() const { return renderer_; }
    const std::string& version() const { return version_; }
    int maxTextureSize() const { return maxTextureSize_; }
    int max3DTextureSize() const { return max3DTextureSize_; }
    // Whether 32-bit float textures may be sampled with linear filtering (OES_texture_float_linear); where
    // not, they are sampled with point filtering, since a linear filter would leave them incomplete.
    bool floatLinearFiltering() const { return floatLinearFiltering_; }

    // Only this class makes the context.
    class Key {
        friend class GraphicsContext;
        Key() = default;
    };
    explicit GraphicsContext(Key) {}
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

private:
    // Sets up EGL and the context; on failure returns the reason (and leaves nothing behind).
    std::string Initialise();
    // Reads the version and limits of the current context; the reason when it is below OpenGL ES 3.2.
    std::string ReadCapabilities();
    void Teardown();

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    // A window's context: the window owns and ends it.
    bool adopted_ = false;
    std::string renderer_;
    std::string version_;
    int maxTextureSize_ = 0;
    int max3DTextureSize_ = 0;
    bool floatLinearFiltering_ = false;
};

// The kinds of GL object that GLObject owns.
enum class GLKind { Texture, Buffer, Framebuffer, Renderbuffer, VertexArray, Program, Shader };

// Owns one GL object name and deletes it when destroyed (nothing when the context is gone). Move-only.
class GLObject {
public:
    GLObject() = default;
    GLObject(GLKind kind, unsigned int name)
        : kind_(kind), name_(name), generation_(GraphicsContext::Generation()) {}
    // Generates a fresh name of `kind` (needs the context).
    static GLObject Make(GLKind kind);
    ~GLObject() { Reset(); }
    GLObject(GLObject&& other) noexcept
        : kind_(other.kind_), name_(std::exchange(other.name_, 0u)), generation_(other.generation_) {}
    GLObject& operator=(GLObject&& other) noexcept {
        if (this != &other) {
            Reset();
            kind_ = other.kind_;
            name_ = std::exchange(other.name_, 0u);
            generation_ = other.generation_;
        }
        return *this;
    }
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;

    // 0 when there is none or it is stale.
    unsigned int get() const { return stale() ? 0u : name_; }
    explicit operator bool() const { return name_ != 0 && !stale(); }
    // Made in a context that is gone: whoever keeps it makes it again.
    bool stale() const { return name_ != 0 && generation_ != GraphicsContext::Generation(); }
    void Reset();

private:
    GLKind kind_ = GLKind::Texture;
    unsigned int name_ = 0;
    unsigned generation_ = 0;
};

}  // namespace Engine
