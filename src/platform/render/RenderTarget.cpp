/*
 * Owns a framebuffer to draw into, with colour and depth renderbuffers, and copies or reads back
 * its picture. When multisampled, it keeps a second, single-sampled framebuffer; CopyTo and
 * ReadPixels first have Resolve average the samples into that one and then take their pixels from
 * it. Without samples they use the drawing framebuffer directly. The methods change the context's
 * framebuffer bindings, so the order of calls decides where later drawing lands.
 */
#include "platform/render/RenderTarget.h"

#include "platform/Log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace orbitune {

namespace {

// Returns a new renderbuffer that the caller must delete, and leaves it bound to GL_RENDERBUFFER.
GLuint MakeRenderbuffer(GLenum format, int width, int height, int samples) {
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    return buffer;
}

}  // namespace

// Sizes below 1 become 1 and negative sample counts become 0, so the storage is never asked for
// with an empty or negative size.
RenderTarget::RenderTarget(int width, int height, int samples)
    : _width(std::max(1, width)), _height(std::max(1, height)), _samples(std::max(0, samples)) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for more samples than the context supports is a GL error, so a request of 16 on a
    // limit of 4 becomes 4.
    _samples = std::min(_samples, static_cast<int>(maxSamples));

    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    _colour = MakeRenderbuffer(GL_RGBA8, _width, _height, _samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
    // Nothing draws with a stencil, so there is none to keep or clear.
    _depth = MakeRenderbuffer(GL_DEPTH_COMPONENT24, _width, _height, _samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    _valid = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (_valid && _samples > 0) {
        glGenFramebuffers(1, &_resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer);
        // Same format and size as the drawn colour, as a multisample resolve requires. No depth is
        // needed, since only colour is resolved.
        _resolveColour = MakeRenderbuffer(GL_RGBA8, _width, _height, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  _resolveColour);
        _valid = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!_valid) {
        Log::Error("Off-screen render target " + std::to_string(_width) + "x" +
                   std::to_string(_height) + " could not be made complete");
    }
    // The drawing framebuffer is left bound, not the resolve one made last.
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
}

RenderTarget::~RenderTarget() {
    Release();
}

void RenderTarget::Release() {
    GLuint framebuffers[] = {_framebuffer, _resolveFramebuffer};
    GLuint renderbuffers[] = {_colour, _depth, _resolveColour};
    // GL ignores the name 0, so a target without a resolve framebuffer needs no special case.
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
}

void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _width, _height);
}

// Leaves the read and draw bindings on different framebuffers when it blits; callers set their own
// afterwards.
void RenderTarget::Resolve() const {
    if (_samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFramebuffer);
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
}

void RenderTarget::CopyTo(unsigned framebuffer) const {
    Resolve();
    // From the single-sampled picture: a window's own buffer may store colour in another
    // format, which a resolve could not write.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _samples > 0 ? _resolveFramebuffer : _framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Copies pixel for pixel from the lower left corner with no scaling, and colour only.
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // The destination stays bound, so whatever is drawn next goes on top of the copy.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

std::vector<std::uint8_t> RenderTarget::ReadPixels() const {
    const size_t rowBytes = static_cast<size_t>(_width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<size_t>(_height));
    Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _samples > 0 ? _resolveFramebuffer : _framebuffer);
    // Rows must be exactly rowBytes apart: at width 3 a row is 12 bytes, which an alignment of 8
    // would pad to 16. The setting stays changed in the context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);

    // Turned top down in place: a second picture-sized buffer would be held just for this.
    std::vector<std::uint8_t> row(rowBytes);
    // GL delivers the bottom row first. With 5 rows, 0 swaps with 4 and 1 with 3, and the middle
    // one stays put.
    for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = &pixels[static_cast<size_t>(top) * rowBytes];
        std::uint8_t* lower = &pixels[static_cast<size_t>(bottom) * rowBytes];
        std::memcpy(row.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, row.data(), rowBytes);
    }
    return pixels;
}

}  // namespace orbitune
