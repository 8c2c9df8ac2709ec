/*
 * Keeps one EGL/OpenGL ES 3.2 context for the process and frees GL object names against it. A
 * static holder records whether a context exists, was tried or was lost, and the first `Available`
 * or `Require` fills it through `Initialise`, unless `AdoptCurrent` put a window's context there
 * before. Both routes end in `ReadCapabilities`, which checks the version and sets the GL state
 * that the rest of the engine relies on. `Lose` empties the holder and raises a generation number,
 * and `GLObject::Reset` reads that number and the alive flag to decide whether a name may still be
 * deleted.
 */
#include "engine/graphics/GraphicsContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl32.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"

namespace Engine {
namespace {

// Kept outside ContextHolder as a plain bool: it has no destructor, so a GLObject destroyed after
// the holder at exit can still read it.
bool gAlive = false;
// Raised by `Lose`, not when a context is made, so objects of the first context carry 0 and those
// made after one `Lose` carry 1.
unsigned gGeneration = 0;

struct ContextHolder {
    std::unique_ptr<GraphicsContext> context;
    std::string failure;
    // Set by success and failure alike; with a null `context` it means that `failure` holds the
    // reason.
    bool tried = false;
    // The adopted context went with its window; a reset of the process state lets a new one be made.
    bool lost = false;
    ~ContextHolder() {
        // GL objects held by statics that outlive this one must not call into a dead context.
        gAlive = false;
        context.reset();
    }
};

ContextHolder& Holder() {
    static ContextHolder holder;
    return holder;
}

// Matches whole words of a space-separated list, since one extension name can be the start of
// another. Looking for "EGL_a" in "EGL_a_b EGL_a", the first hit is followed by '_' and skipped,
// the second ends the string and counts. A null list, which eglQueryString returns on error, holds
// nothing.
bool HasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// eglGetError also clears the stored code, so this must run straight after the failed call, before
// any other EGL call.
std::string EglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

}  // namespace

bool GraphicsContext::Available() {
    ContextHolder& holder = Holder();
    if (!holder.tried) {
        // Marked before the attempt, so a failure is remembered and later calls return false at
        // once.
        holder.tried = true;
        auto context = std::make_unique<GraphicsContext>(Key());
        std::string failure = context->Initialise();
        if (failure.empty()) {
            holder.context = std::move(context);
            gAlive = true;
        } else {
            holder.failure = "No OpenGL ES 3.2 context: " + failure;
            Log::Write(holder.failure);
        }
    }
    return holder.context != nullptr;
}

GraphicsContext& GraphicsContext::Require() {
    if (!Available())
        throw GraphicsError(Holder().failure);
    return *Holder().context;
}

std::string GraphicsContext::FailureReason() {
    return Holder().failure;
}

bool GraphicsContext::Alive() {
    return gAlive;
}

void GraphicsContext::AdoptCurrent() {
    ContextHolder& holder = Holder();
    // `tried` covers three cases: a context exists (first message), making one failed, or one was
    // lost (both give the stored reason).
    if (holder.tried)
        throw GraphicsError(holder.context ? "the engine's graphics context was made before the window"
                                           : holder.failure);
    auto context = std::make_unique<GraphicsContext>(Key());
    context->display_ = eglGetCurrentDisplay();
    context->context_ = eglGetCurrentContext();
    // Set before the checks below, so that when one throws, the destructor leaves the window's
    // context alone.
    context->adopted_ = true;
    if (context->context_ == EGL_NO_CONTEXT)
        throw GraphicsError("no EGL context is current");
    if (std::string failure = context->ReadCapabilities(); !failure.empty())
        throw GraphicsError("No OpenGL ES 3.2 context: " + failure);
    // The holder changes only after every check has passed; a refused adoption leaves it untried,
    // and another attempt is possible.
    holder.tried = true;
    holder.context = std::move(context);
    gAlive = true;
}

void GraphicsContext::Lose(const std::string& reason) {
    ContextHolder& holder = Holder();
    gAlive = false;
    // Objects still held keep the old number, so they stay stale even after a new context sets
    // `gAlive` again.
    ++gGeneration;
    holder.context.reset();
    holder.tried = true;
    holder.lost = true;
    holder.failure = reason;
    // The static initialiser runs once, so repeated losses register a single reset callback.
    static const bool registered = [] {
        StaticState::Register([] {
            ContextHolder& h = Holder();
            // A live context and a failed attempt both survive the reset; only a loss is
            // forgotten.
            if (h.lost) {
                h.tried = h.lost = false;
                h.failure.clear();
            }
        });
        return true;
    }();
    (void)registered;
}

unsigned GraphicsContext::Generation() {
    return gGeneration;
}

std::string GraphicsContext::Initialise() {
    EGLDisplay display = EGL_NO_DISPLAY;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Surfaceless first: it needs neither a display server nor a GPU.
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && !eglInitialize(display, nullptr, nullptr))
            display = EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY)
            return "no EGL display";
        if (!eglInitialize(display, nullptr, nullptr))
            return EglError("eglInitialize");
    }
    // Stored only once the display is initialised, so from here on each failure must go through
    // `Teardown`.
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        // The error text is taken before `Teardown`, whose own EGL calls would replace the code.
        std::string failure = EglError("eglBindAPI");
        Teardown();
        return failure;
    }

    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool configless = HasExtension(extensions, "EGL_KHR_no_config_context") ||
                            HasExtension(extensions, "EGL_MESA_configless_context");
    const bool surfaceless = HasExtension(extensions, "EGL_KHR_surfaceless_context");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2, EGL_NONE};

    EGLConfig config = nullptr;
    // Without both extensions the context needs a real configuration and a surface to be current
    // on, so one that supports pbuffers is chosen. Otherwise `config` stays null and no surface is
    // made.
    if (!(configless && surfaceless)) {
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES3_BIT,
                                           EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig succeeds even when nothing matches, hence the test of `count`.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
            Teardown();
            return "no EGL configuration for OpenGL ES 3";
        }
    }
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        context_ = nullptr;
        std::string failure = EglError("eglCreateContext (OpenGL ES 3.2)");
        Teardown();
        return failure;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (config) {
        // One pixel is enough: the surface exists only to make the context current.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            std::string failure = EglError("eglCreatePbufferSurface");
            Teardown();
            return failure;
        }
        surface_ = surface;
    }
    if (!eglMakeCurrent(display, surface, surface, context_)) {
        std::string failure = EglError("eglMakeCurrent");
        Teardown();
        return failure;
    }

    // Needs the context to be current, as it makes GL calls.
    if (std::string failure = ReadCapabilities(); !failure.empty()) {
        Teardown();
        return failure;
    }
    return {};
}

std::string GraphicsContext::ReadCapabilities() {
    // An ES 2 context does not know these two queries and leaves the zeros, so it is refused too;
    // 3.1 is refused, 3.2 passes.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 2))
        return "the device offers OpenGL ES " + std::to_string(major) + "." + std::to_string(minor);
    const auto text = [](GLenum name) {
        // glGetString returns null on error, and a std::string must not be built from null.
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value ? value : "");
    };
    renderer_ = text(GL_RENDERER);
    version_ = text(GL_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3DTextureSize_);
    GLint extensionCount = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
    for (GLint i = 0; i < extensionCount; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name && std::strcmp(name, "GL_OES_texture_float_linear") == 0)
            floatLinearFiltering_ = true;
    }

    // Rows are tightly packed in every CPU buffer of the engine.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With GL's default alignment of 4, a row of 3 RGB pixels (9 bytes) would be padded to 12 on
    // read-back and overrun a tight buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Meshes wind their front faces clockwise as seen from the camera (the left-handed world's convention);
    // the world-to-camera flip of z keeps screen-space winding, so GL sees them clockwise too.
    glFrontFace(GL_CW);
    return {};
}

void GraphicsContext::Teardown() {
    if (!display_)
        return;
    // Released first, because EGL puts off destroying a context while it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_)
        eglDestroySurface(display_, surface_);
    if (context_)
        eglDestroyContext(display_, context_);
    eglTerminate(display_);
    eglReleaseThread();
    // With `display_` null, a second call and the destructor both do nothing.
    display_ = context_ = surface_ = nullptr;
}

// Runs from `Lose` as well as from the holder's destructor; an adopted context is left as it is.
GraphicsContext::~GraphicsContext() {
    if (adopted_)
        return;
    // Only at process exit. The display is not terminated: that unloads Mesa's driver, whose process-lifetime
    // allocations would then show up as leaks of an unknown module instead of being matched by name.
    if (display_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

GLObject GLObject::Make(GLKind kind) {
    GLuint name = 0;
    switch (kind) {
        case GLKind::Texture:
            glGenTextures(1, &name);
            break;
        case GLKind::Buffer:
            glGenBuffers(1, &name);
            break;
        case GLKind::Framebuffer:
            glGenFramebuffers(1, &name);
            break;
        case GLKind::Renderbuffer:
            glGenRenderbuffers(1, &name);
            break;
        case GLKind::VertexArray:
            glGenVertexArrays(1, &name);
            break;
        case GLKind::Program:
            name = glCreateProgram();
            break;
        case GLKind::Shader:
            // Shaders are made with their stage by glCreateShader; wrap the result with the constructor.
            break;
    }
    // For a Shader the name is still 0, so the result is an empty object. The constructor stamps
    // the current generation.
    return GLObject(kind, name);
}

void GLObject::Reset() {
    if (name_ == 0)
        return;
    const GLuint name = name_;
    const bool stale = generation_ != gGeneration;
    // Cleared before the early return, so a name that cannot be deleted is still forgotten and a
    // repeated call does nothing.
    name_ = 0;
    // Both tests are needed. Take name 5 made in generation 0: after `Lose` no context is alive;
    // once a new one exists, `gAlive` is true but the generation is 1, and deleting 5 could
    // destroy an unrelated object of the new context.
    if (!GraphicsContext::Alive() || stale)
        return;
    switch (kind_) {
        case GLKind::Texture:
            glDeleteTextures(1, &name);
            break;
        case GLKind::Buffer:
            glDeleteBuffers(1, &name);
            break;
        case GLKind::Framebuffer:
            glDeleteFramebuffers(1, &name);
            break;
        case GLKind::Renderbuffer:
            glDeleteRenderbuffers(1, &name);
            break;
        case GLKind::VertexArray:
            glDeleteVertexArrays(1, &name);
            break;
        case GLKind::Program:
            glDeleteProgram(name);
            break;
        case GLKind::Shader:
            glDeleteShader(name);
            break;
    }
}

}  // namespace Engine
