#include "platform/render/OffscreenRenderer.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/PngWriter.h"

namespace orbitune {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(Engine& engine, int width, int height,
                                                             const std::string& assetsDir,
                                                             std::string& error, int samples) {
    std::unique_ptr<OffscreenRenderer> renderer(new OffscreenRenderer(engine));
    renderer->_context = OffscreenGlContext::Create(error);
    if (!renderer->_context) {
        return nullptr;
    }
    renderer->_target = std::make_unique<RenderTarget>(width, height, samples);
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
    }
    _frame.reset();
    _target.reset();
}

void OffscreenRenderer::RenderFrame(float frameSeconds) {
    _context->MakeCurrent();
    _target->Bind();
    _frame->Draw(_engine.scene(), _target->width(), _target->height(), frameSeconds);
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
