#pragma once

#include "platform/render/FrameRenderer.h"
#include "platform/render/OffscreenGlContext.h"
#include "platform/render/RenderTarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbitune {

class Engine;

// The game's picture without a window: an EGL surfaceless context, a render target of a
// fixed size and the frame renderer. For headless screenshots and benchmarks.
//
// Typical headless use: create it before the frames run, call RenderFrame from the
// engine's onRender each frame (so scrolling and particles have their history), and
// CaptureFramePng at the frame wanted.
class OffscreenRenderer {
  public:
    // Null, with `error` set, when no EGL device can be had. Samples below 0: the
    // renderer chooses (none on a CPU rasteriser).
    static std::unique_ptr<OffscreenRenderer> Create(Engine& engine, int width, int height,
                                                     const std::string& assetsDir,
                                                     std::string& error, int samples = 4);
    ~OffscreenRenderer();

    // Draws the scene as it is now, advancing effects by frameSeconds.
    void RenderFrame(float frameSeconds);
    // Draws the scene as it is now (no time passes) and writes it as a PNG. Logs and
    // returns false when the file cannot be written.
    bool CaptureFramePng(const std::string& path);
    std::vector<std::uint8_t> ReadPixels() const;

    FrameRenderer& frame() { return *_frame; }
    int width() const { return _target->width(); }
    int height() const { return _target->height(); }

  private:
    OffscreenRenderer(Engine& engine) : _engine(engine) {}
    void WaitForLastFrame();

    Engine& _engine;
    std::unique_ptr<OffscreenGlContext> _context;
    std::unique_ptr<RenderTarget> _target;
    std::unique_ptr<FrameRenderer> _frame;
    // The fence after the last frame's commands (a GLsync).
    void* _lastFrame = nullptr;
};

}  // namespace orbitune
