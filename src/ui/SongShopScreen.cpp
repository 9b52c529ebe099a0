/*
 * Gives the particles the same status as the panel, after the base class has done its own toggle.
 * The footer animation is not part of toggling and plays only when its method is called.
 */
#include "ui/SongShopScreen.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "ui/MovementAnimation.h"

namespace orbitune {

void SongShopScreen::TogglePanel(bool status) {
    UIPanel::TogglePanel(status);
    if (musicParticles) {
        musicParticles->SetActive(status);
    }
}

void SongShopScreen::ShowFooterHighlightAnimation() {
    if (footerHighLightAnimation) {
        footerHighLightAnimation->ShowAnimation();
    }
}

void SongShopScreen::RemapReferences(const CloneMap& map) {
    UIPanel::RemapReferences(map);
    musicParticles = map.Remap(musicParticles);
    footerHighLightAnimation = map.Remap(footerHighLightAnimation);
}

}  // namespace orbitune
