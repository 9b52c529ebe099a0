/*
 * Opens an EGL display that needs no window, makes an OpenGL ES 3 context on it and leaves that
 * context current on the calling thread, so GL calls work once creation has succeeded. The steps
 * depend on one another in the order written, and a failing one puts its name and EGL error code
 * into `error` and gives null. Handles are stored in the object as they are obtained, so the
 * destructor undoes just as much as was reached.
 */
#include "platform/render/OffscreenGlContext.h"

#include "platform/Log.h"
#include "platform/render/GlDriverPin.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace orbitune {

namespace {

// eglGetError also resets the stored code, so this has to run straight after the failing call,
// before another EGL call replaces it. A bad match, for example, reads as 0x3009.
std::string EglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

EGLDisplay OpenSurfacelessDisplay() {
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
        epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) {
            return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::Create(std::string& error) {
    PinGlDriverLibraries();
    EGLDisplay display = OpenSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        error = EglErrorText("eglGetPlatformDisplayEXT(surfaceless)");
        return nullptr;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = EglErrorText("eglInitialize");
        return nullptr;
    }
    // Owned from here on: each later return of null runs the destructor, which terminates the
    // display initialised above.
    std::unique_ptr<OffscreenGlContext> context(new OffscreenGlContext());
    context->_display = display;

    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = EglErrorText("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    // No surface will be made, so any surface type will do (the default asks for windows).
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_RED_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Success with no matching config counts as a failure too; the message then shows 0x3000,
    // EGL's code for success.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        error = EglErrorText("eglChooseConfig(OpenGL ES 3)");
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    EGLContext egl = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl == EGL_NO_CONTEXT) {
        error = EglErrorText("eglCreateContext(OpenGL ES 3.0)");
        return nullptr;
    }
    context->_context = egl;
    if (!context->MakeCurrent()) {
        error = EglErrorText("eglMakeCurrent(no surface)");
        return nullptr;
    }
    // glGetString needs a current context, hence after MakeCurrent.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    context->_description =
        std::string(version ? version : "?") + " on " + std::string(renderer ? renderer : "?");
    return context;
}

OffscreenGlContext::~OffscreenGlContext() {
    if (_display) {
        // Unbound first, because EGL puts off destroying a context for as long as it is current on
        // a thread.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_context) {
            eglDestroyContext(_display, _context);
        }
        eglTerminate(_display);
    }
}

bool OffscreenGlContext::MakeCurrent() {
    return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE;
}

}  // namespace orbitune
