#pragma once

#include <cstdint>
#include <vector>

namespace orbitune {

// An off-screen picture to draw into: a framebuffer object with an RGBA8 colour buffer
// and a depth buffer (no stencil), optionally multisampled (resolved on read). Needs a current GL
// context for its whole life.
class RenderTarget {
  public:
    RenderTarget(int width, int height, int samples = 0);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    bool valid() const { return _valid; }

    // Draws go here from now on (and the viewport covers the whole target).
    void Bind() const;
    int samples() const { return _samples; }
    // Copies the finished picture into another framebuffer of the same size (a window's,
    // 0), resolving the samples first; that framebuffer is bound afterwards.
    void CopyTo(unsigned framebuffer) const;
    // RGBA8 pixels, rows from the top (as pictures are stored).
    std::vector<std::uint8_t> ReadPixels() const;

  private:
    void Release();
    void Resolve() const;

    int _width;
    int _height;
    int _samples;
    bool _valid = false;
    unsigned _framebuffer = 0;
    unsigned _colour = 0;
    unsigned _depth = 0;
    // Single-sampled copy that a multisampled target resolves into before reading.
    unsigned _resolveFramebuffer = 0;
    unsigned _resolveColour = 0;
};

}  // namespace orbitune
