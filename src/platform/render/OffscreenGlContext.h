#pragma once

#include <memory>
#include <string>

namespace orbitune {

// An OpenGL ES 3 context without a window or a display server: EGL on Mesa's
// surfaceless platform. Drawing goes into framebuffer objects (RenderTarget) and is read
// back with glReadPixels. Used by the render tests, the benchmarks and the headless
// screenshot path.
class OffscreenGlContext {
  public:
    // Null (and `error` filled) when no EGL device can be opened at all.
    static std::unique_ptr<OffscreenGlContext> Create(std::string& error);

    ~OffscreenGlContext();
    OffscreenGlContext(const OffscreenGlContext&) = delete;
    OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

    // Makes this context current on the calling thread.
    bool MakeCurrent();
    // "OpenGL ES 3.2 Mesa ..." and the renderer name, for logs and reports.
    const std::string& description() const { return _description; }

  private:
    OffscreenGlContext() = default;

    void* _display = nullptr;
    void* _context = nullptr;
    std::string _description;
};

}  // namespace orbitune
