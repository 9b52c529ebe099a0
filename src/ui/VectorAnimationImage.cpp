/*
 * Starts the object's vector animation player on each enable; without a player nothing happens.
 */
#include "ui/VectorAnimationImage.h"

#include "platform/GameObject.h"
#include "platform/media/VectorAnimationPlayer.h"

namespace orbitune {

void VectorAnimationImage::OnEnable() {
    if (auto* player = gameObject().GetComponent<VectorAnimationPlayer>()) {
        player->Play();
    }
}

}  // namespace orbitune
