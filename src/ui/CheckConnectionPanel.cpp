/*
 * Polls the pointer once per frame and hides its own object on a press of button 0.
 */
#include "ui/CheckConnectionPanel.h"

#include "platform/GameObject.h"
#include "platform/Input.h"

namespace orbitune {

void CheckConnectionPanel::Update() {
    if (input().GetMouseButtonDown(0)) {
        Dismiss();
    }
}

void CheckConnectionPanel::Dismiss() {
    gameObject().SetActive(false);
}

}  // namespace orbitune
