/*
 * Looks up objects and buttons in a built interface by path, giving nullptr when the root, the
 * object or its button is absent; FindButton goes through Find.
 */
#include "ui/UiLayout.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"

namespace orbitune {

GameObject* UiLayout::Find(std::string_view path) const {
    if (!root) {
        return nullptr;
    }
    if (path.empty()) {
        return root;
    }
    Transform* found = root->transform().Find(path);
    return found ? &found->gameObject() : nullptr;
}

Button* UiLayout::FindButton(std::string_view path) const {
    GameObject* object = Find(path);
    return object ? object->GetComponent<Button>() : nullptr;
}

}  // namespace orbitune
