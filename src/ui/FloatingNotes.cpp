/*
 * Creates its note images once in Awake, then works out each one's place and opacity every frame
 * from the unscaled clock. No position is accumulated between frames: a note's index fixes its
 * size, speed and column, so the motion also goes on at time scale 0.
 */
#include "ui/FloatingNotes.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbitune {
namespace {

// A fixed spread of 0..1 values: the same notes in the same places at every launch.
float Spread(int i, float salt) {
    const float v = std::sin(static_cast<float>(i) * 12.9898f + salt) * 43758.5453f;
    // Subtracting the floor, not truncating, keeps negative products in range too: -2.3 gives 0.7.
    return v - std::floor(v);
}

}  // namespace

void FloatingNotes::Awake() {
    for (int i = 0; i < std::max(0, count); ++i) {
        GameObject* note = gameObject().scene().CreateObject("Note", &transform());
        auto* rect = note->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
        const float scale = 0.6f + 0.6f * Spread(i, 3.1f);
        rect->sizeDelta = {size * scale, size * scale};
        auto* image = note->AddComponent<Image>();
        image->sprite = sprite;
        image->color = color;
        image->raycastTarget = false;
        _notes.push_back(image);
    }
}

void FloatingNotes::Update() {
    const auto* own = gameObject().GetComponent<RectTransform>();
    if (!own) {
        return;
    }
    const glm::vec2 area = own->rectSize();
    const float t = static_cast<float>(time().unscaledTime());
    for (size_t i = 0; i < _notes.size(); ++i) {
        const int n = static_cast<int>(i);
        const float speed = 0.75f + 0.5f * Spread(n, 7.7f);
        // The index term staggers the notes: at time 0, note 3 of 12 is at phase 0.25. The lower
        // bound of 0.1 keeps a zero riseSeconds from dividing by zero.
        const float phase = std::fmod(t * speed / std::max(riseSeconds, 0.1f) +
                                          static_cast<float>(n) / static_cast<float>(_notes.size()),
                                      1.0f);
        const float sway = 40.0f * std::sin(t * 1.3f + static_cast<float>(n) * 2.1f);
        auto* rect = _notes[i]->gameObject().GetComponent<RectTransform>();
        rect->anchoredPosition = {area.x * (0.05f + 0.9f * Spread(n, 1.7f)) + sway,
                                  area.y * (phase * 1.1f - 0.05f)};
        Color shown = color;
        // Opacity is zero at phase 0 and 1 and full at 0.5, which hides the jump back to the
        // bottom.
        shown.a = color.a * std::sin(std::numbers::pi_v<float> * phase);
        _notes[i]->color = shown;
    }
}

}  // namespace orbitune
