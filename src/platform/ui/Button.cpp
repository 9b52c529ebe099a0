/*
 * Decides whether a button takes a click and which tint it shows; both rest on IsInteractable(),
 * but a click also needs an object active in the scene.
 */
#include "platform/ui/Button.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"

namespace orbitune {

// _pressed is left out as well, so a copy made from a held button starts released.
Button::Button(const Button& other)
    : Component(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor) {}

bool Button::CanBeClicked() const {
    return IsInteractable() && gameObject().activeInHierarchy();
}

Color Button::CurrentTint() const {
    if (!IsInteractable()) {
        return disabledColor;
    }
    return _pressed ? pressedColor : normalColor;
}

bool Button::Click() {
    if (!CanBeClicked()) {
        return false;
    }
    onClick.Invoke();
    return true;
}

void Button::RemapReferences(const CloneMap& map) {
    targetGraphic = map.Remap(targetGraphic);
}

}  // namespace orbitune
