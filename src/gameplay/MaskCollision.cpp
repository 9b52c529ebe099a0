/*
 * Disables the box collider of an object on the "Arc" layer when it enters this trigger.
 */
#include "gameplay/MaskCollision.h"

#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"

namespace orbitune {

void MaskCollision::OnTriggerEnter(Collider& other) {
    PhysicsWorld* world = engine().Get<PhysicsWorld>();
    int arcLayer = world ? world->NameToLayer(ArcLayerName) : -1;
    GameObject& object = other.gameObject();
    // A missing physics world also gives -1, so nothing is disabled unless the layer is known.
    if (arcLayer < 0 || object.layer != arcLayer) {
        return;
    }
    if (auto* box = object.GetComponent<BoxCollider>()) {
        box->SetEnabled(false);
    }
}

}  // namespace orbitune
