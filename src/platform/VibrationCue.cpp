#include "platform/VibrationCue.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

void VibrationCue::Start(double now, int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    _start = now;
    // 35 ms (a hit) gives about 0.13 s of cue, 400 ms (an obstacle) the most: 0.35 s.
    _duration = std::clamp(0.08 + milliseconds / 1000.0 * 1.5, 0.1, 0.35);
    _strength = std::clamp(0.35f + static_cast<float>(milliseconds) / 400.0f, 0.35f, 1.0f);
}

float VibrationCue::Flash(double now) const {
    if (!active(now)) {
        return 0.0f;
    }
    const auto t = static_cast<float>((now - _start) / _duration);
    return 0.45f * _strength * (1.0f - t) * (1.0f - t);
}

glm::vec2 VibrationCue::Shake(double now, int height) const {
    if (!active(now)) {
        return glm::vec2(0.0f);
    }
    const auto elapsed = static_cast<float>(now - _start);
    const float t = elapsed / static_cast<float>(_duration);
    const float amplitude = 0.012f * static_cast<float>(height) * _strength * (1.0f - t);
    // Two unrelated frequencies, so the push wanders instead of swinging on a line.
    return {amplitude * std::sin(elapsed * 90.0f), amplitude * 0.6f * std::sin(elapsed * 67.0f)};
}

}  // namespace orbitune
