/*
 * Turns the health left in GameManager into zero to three stars and fills them one by one in a
 * coroutine started on each enable.
 */
#include "ui/FinishPanel.h"

#include "gameplay/GameManager.h"
#include "platform/Scene.h"
#include "platform/ui/Image.h"

#include <algorithm>

namespace orbitune {

int FinishPanel::StarsForHealth(int health) {
    if (health <= 0) {
        return 0;
    }
    if (health <= 2) {
        return 1;
    }
    if (health <= 4) {
        return 2;
    }
    return 3;
}

void FinishPanel::OnEnable() {
    for (Image* star : starImage) {
        if (star) {
            star->sprite = starEmptyImage;
        }
    }
    const int health = GameManager::instance->GetHealth();
    StartCoroutine(FillStars(StarsForHealth(health)));
}

Routine FinishPanel::FillStars(int stars) {
    // Capped by the images there are: three stars earned with two images fill two.
    const int shown = std::min(stars, static_cast<int>(starImage.size()));
    for (int k = 0; k < shown; ++k) {
        if (starImage[static_cast<size_t>(k)]) {
            starImage[static_cast<size_t>(k)]->sprite = starFilledImage;
        }
        // An empty slot still waits its interval, so the later stars keep their timing.
        co_await WaitForSeconds(StarInterval);
    }
}

void FinishPanel::RemapReferences(const CloneMap& map) {
    for (Image*& star : starImage) {
        star = map.Remap(star);
    }
}

}  // namespace orbitune
