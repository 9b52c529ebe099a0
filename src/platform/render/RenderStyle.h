#pragma once

#include "platform/Color.h"

#include <glm/vec3.hpp>

#include <optional>

namespace orbitune {

// The look of the 3D scene that no material carries: light, fog and overall brightness.
struct RenderStyle {
    // Direction toward the key light, in world space (normalised when used).
    glm::vec3 lightDirection{0.35f, 0.6f, -0.7f};
    // Fog starts at fogStart and is complete at fogEnd (distances from the camera);
    // fogEnd <= fogStart turns it off.
    float fogStart = 45.0f;
    float fogEnd = 320.0f;
    // The fog's colour; by default the sky's horizon (or the camera's background when
    // no sky is drawn), so far things melt into what is behind them.
    std::optional<Color> fogColor;
    // Brightness of the game's own picture (the device's screen brightness), 0..1+.
    float brightness = 1.0f;
};

}  // namespace orbitune
