// The floor of `tavrisk view`'s fixed cost: the same headless EGL context (Mesa's surfaceless platform, else
// the default display; OpenGL ES 3.2, without a configuration where the display allows it), four colour
// targets of the pictures' size cleared, read back and written as PNG files, top row first. Nothing of
// the viewer, the scene or the shaders.
//
// Usage: view_floor OUT_DIR [SIDE]   (SIDE defaults to 512, as `tavrisk view`'s pictures)
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl32.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Whole-word search in a space-separated list. A null list, which eglQueryString gives on failure,
// counts as holding no extension.
bool HasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    // A hit counts only between spaces or the ends of the list. Looking for
    // "EGL_KHR_surfaceless_context" in a list that holds only "EGL_KHR_surfaceless_context2" finds
    // the text, sees '2' instead of a space, and searches on behind it.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// Reading the codes also clears them, so call this straight after the step that failed. The result
// is meant to be returned from main as the exit code.
int Fail(const char* what) {
    std::fprintf(stderr, "view_floor: %s failed (EGL 0x%04X, GL 0x%04X)\n", what,
                 static_cast<unsigned>(eglGetError()), static_cast<unsigned>(glGetError()));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return std::fprintf(stderr, "usage: view_floor OUT_DIR [SIDE]\n"), 2;
    const std::string out = argv[1];
    const int side = argc > 2 ? std::atoi(argv[2]) : 512;

    EGLDisplay display = EGL_NO_DISPLAY;
    // Client extensions are asked for without a display, before anything is initialized. An EGL
    // that has none answers null, and the default display is then used.
    if (HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A surfaceless display that will not initialize is put back to EGL_NO_DISPLAY, so that
        // the next block still tries the default one.
        if (display != EGL_NO_DISPLAY && !eglInitialize(display, nullptr, nullptr))
            display = EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
            return Fail("eglInitialize");
    }
    // Must come before eglCreateContext, which makes a context for the API bound to this thread.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail("eglBindAPI");
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool configless = HasExtension(extensions, "EGL_KHR_no_config_context") ||
                            HasExtension(extensions, "EGL_MESA_configless_context");
    const bool surfaceless = HasExtension(extensions, "EGL_KHR_surfaceless_context");
    EGLConfig config = nullptr;
    // Going without a configuration needs both abilities: creating the context without one, and
    // making it current without a surface. If either is missing, a configuration that supports
    // pbuffers is chosen, and config is no longer null.
    if (!(configless && surfaceless)) {
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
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
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
            return Fail("eglChooseConfig");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return Fail("eglCreateContext");
    EGLSurface surface = EGL_NO_SURFACE;
    // The 1 x 1 surface only gives the context something to be current on. The drawing goes to
    // framebuffer objects, so its size does not matter.
    if (config) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbuffer);
    }
    if (!eglMakeCurrent(display, surface, surface, context))
        return Fail("eglMakeCurrent");

    const char* names[] = {"volume.png", "transverse.png", "sagittal.png", "coronal.png"};
    // The cast comes first so that the product is computed in size_t: 512 * 512 * 4 is 1048576
    // bytes. All four pictures reuse both buffers.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    std::vector<std::uint8_t> flipped(pixels.size());
    for (int i = 0; i < 4; ++i) {
        GLuint texture = 0, depth = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, side, side);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, side, side);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return Fail("the framebuffer");
        glViewport(0, 0, side, side);
        glClearColor(0.1f * static_cast<float>(i), 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Waits for the clear to finish. Four-byte pixels always meet GL's default row alignment
        // of 4, so the rows arrive without padding.
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const std::size_t row = static_cast<std::size_t>(side) * 4;
        // GL returns the bottom row first and PNG wants the top row first: with side 512, row 0 of
        // the file comes from row 511 of the pixels.
        for (int y = 0; y < side; ++y)
            std::memcpy(flipped.data() + row * static_cast<std::size_t>(y),
                        pixels.data() + row * static_cast<std::size_t>(side - 1 - y), row);
        png_image image;
        // libpng's simplified API needs the unused fields zero, the opaque pointer above all, and
        // the version set before the call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(side);
        image.height = static_cast<png_uint_32>(side);
        image.format = PNG_FORMAT_RGBA;
        const std::string path = out + "/" + names[i];
        // The second 0 is the row stride and means tightly packed rows. RGBA has no colour map,
        // hence the null.
        if (!png_image_write_to_file(&image, path.c_str(), 0, flipped.data(), 0, nullptr))
            return Fail(path.c_str());
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &texture);
    }
    // Released first, because EGL puts off destroying a context that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return 0;
}
