#include "platform/render/OffscreenRenderer.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Multisampling.h"
#include "platform/render/PngWriter.h"

#include <epoxy/gl.h>

namespace orbitune {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(Engine& engine, int width, int height,
                                                             const std::string& assetsDir,
                                                             std::string& error, int samples) {
    std::unique_ptr<OffscreenRenderer> renderer(new OffscreenRenderer(engine));
    renderer->_context = OffscreenGlContext::Create(error);
    if (!renderer->_context) {
        return nullptr;
    }
    renderer->_target =
        std::make_unique<RenderTarget>(width, height, Multisampling::Choose(samples));
    if (!renderer->_target->valid()) {
        error = "the off-screen render target could not be made";
        return nullptr;
    }
    renderer->_frame = std::make_unique<FrameRenderer>(assetsDir);
    return renderer;
}

OffscreenRenderer::~OffscreenRenderer() {
    if (_context) {
        _context->MakeCurrent();
        WaitForLastFrame();
    }
    _frame.reset();
    _target.reset();
}

void OffscreenRenderer::RenderFrame(float frameSeconds) {
    _context->MakeCurrent();
    // With no window to swap there is nothing that ever waits for the GPU: without this
    // a software rasteriser queues frame after frame, and memory grows with their count.
    // One frame stays in flight, so the next frame's game logic overlaps its drawing.
    WaitForLastFrame();
    _target->Bind();
    _frame->Draw(_engine.scene(), _target->width(), _target->height(), frameSeconds);
    _lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void OffscreenRenderer::WaitForLastFrame() {
    if (!_lastFrame) {
        return;
    }
    auto fence = static_cast<GLsync>(_lastFrame);
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(fence);
    _lastFrame = nullptr;
}

std::vector<std::uint8_t> OffscreenRenderer::ReadPixels() const {
    return _target->ReadPixels();
}

bool OffscreenRenderer::CaptureFramePng(const std::string& path) {
    RenderFrame(0.0f);
    std::string error;
    if (!WritePng(path, _target->width(), _target->height(), _target->ReadPixels(), error)) {
        Log::Error(error);
        return false;
    }
    Log::Info("Screenshot written to " + path);
    return true;
}

}  // namespace orbitune
