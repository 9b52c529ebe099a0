#pragma once

#include <string_view>

namespace orbitune {

// How many samples per pixel a frame is drawn with. A request below 0 leaves it to the
// renderer: none on a CPU rasteriser, where 4x costs 1.5-2x the frame time, and 4x on a
// real GPU, where it is nearly free. Needs a current GL context.
class Multisampling {
  public:
    static constexpr int kRendererChooses = -1;
    static constexpr int kOnGpu = 4;

    // The GL_RENDERER text of a software rasteriser (llvmpipe, softpipe, swrast,
    // SwiftShader).
    static bool IsSoftwareRenderer(std::string_view renderer);
    // The current context's renderer.
    static bool CurrentIsSoftware();
    // The samples to draw with for `requested` on the current context, within what it
    // can do (0 means none).
    static int Choose(int requested);
};

}  // namespace orbitune
