/*
 * Builds a few images as child objects once, in Awake, then moves, scales and tints them in
 * Update. The two share _disc and _orbiters, so Awake must have run before the first Update. Each
 * frame's look is worked out from the current time alone, so a skipped frame causes no drift.
 */
#include "services/AdCreative.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace orbitune {

// rect holds x, y, width and height: {0.3, 0.3, 0.4, 0.4} gives anchors from 0.3 to 0.7 on both
// axes.
GameObject* AdCreative::Element(const char* name, const glm::vec4& rect) {
    GameObject* object = gameObject().scene().CreateObject(name, &transform());
    auto* area = object->AddComponent<RectTransform>();
    area->anchorMin = {rect.x, rect.y};
    area->anchorMax = {rect.x + rect.z, rect.y + rect.w};
    area->sizeDelta = {0.0f, 0.0f};
    return object;
}

void AdCreative::Awake() {
    _disc = Element("Disc", {0.3f, 0.3f, 0.4f, 0.4f})->AddComponent<Image>();
    _disc->sprite = "ui/circle";
    _disc->raycastTarget = false;
    const Color colours[OrbiterCount] = {Color::FromBytes(255, 90, 140),
                                         Color::FromBytes(255, 210, 60),
                                         Color::FromBytes(90, 255, 170)};
    for (const Color& colour : colours) {
        // Zero width and height make both anchors the same point, so the size comes from sizeDelta
        // alone.
        GameObject* orbiter = Element("Orbiter", {0.5f, 0.5f, 0.0f, 0.0f});
        auto* rect = orbiter->GetComponent<RectTransform>();
        rect->sizeDelta = {70.0f, 70.0f};
        auto* ball = orbiter->AddComponent<Image>();
        ball->sprite = "ui/circle";
        ball->raycastTarget = false;
        ball->color = colour;
        _orbiters.push_back(rect);
    }
}

void AdCreative::Update() {
    const auto t = static_cast<float>(time().unscaledTime());
    // Swings between 0.88 and 1.12.
    const float pulse = 1.0f + 0.12f * std::sin(t * 4.0f);
    _disc->transform().SetLocalScale({pulse, pulse, 1.0f});
    _disc->color = Color(0.25f + 0.2f * std::sin(t), 0.85f, 1.0f, 1.0f);
    constexpr float Radius = 250.0f;
    for (size_t i = 0; i < _orbiters.size(); ++i) {
        // 2.0944 radians is a third of a turn, which spaces three balls evenly.
        const float angle = t * 2.2f + static_cast<float>(i) * 2.0944f;
        _orbiters[i]->anchoredPosition = {Radius * std::cos(angle),
                                          Radius * 0.55f * std::sin(angle)};
    }
}

}  // namespace orbitune
