/*
 * Switches the target renderer off on a matching entry and never back on; a clone has its target
 * looked up in the clone map.
 */
#include "gameplay/InvisibleCollider.h"

#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace orbitune {

void InvisibleCollider::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag(MaskTag) && targetMeshRenderer) {
        targetMeshRenderer->SetEnabled(false);
    }
}

void InvisibleCollider::RemapReferences(const CloneMap& map) {
    targetMeshRenderer = map.Remap(targetMeshRenderer);
}

}  // namespace orbitune
