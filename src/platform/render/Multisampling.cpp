/*
 * Picks a sample count the current GL context supports, turning multisampling off by default on
 * software renderers.
 */
#include "platform/render/Multisampling.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace orbitune {

bool Multisampling::IsSoftwareRenderer(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"}) {
        if (renderer.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool Multisampling::CurrentIsSoftware() {
    // glGetString gives null on failure, which then counts as not software.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && IsSoftwareRenderer(renderer);
}

int Multisampling::Choose(int requested) {
    int samples = requested;
    // A negative request means automatic; 0 is an explicit off.
    if (requested < 0) {
        samples = CurrentIsSoftware() ? 0 : kOnGpu;
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A request for 8 where the driver allows 4 gives 4. The inner max keeps the upper bound from
    // falling below 0, which std::clamp requires.
    return std::clamp(samples, 0, std::max(0, static_cast<int>(most)));
}

}  // namespace orbitune
