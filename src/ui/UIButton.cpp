/*
 * Ties a component's click handler to the platform button on its object, from Start until
 * OnDestroy.
 */
#include "ui/UIButton.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"

namespace orbitune {

void UIButton::Start() {
    Button* button = gameObject().GetComponent<Button>();
    if (!button) {
        Log::Warning("UIButton on " + gameObject().name + " has no button to listen to");
        return;
    }
    _listener = button->onClick.AddListener([this] { OnClickEvent(); });
}

// A _listener of 0 means Start found no button, so there is nothing to take back.
void UIButton::OnDestroy() {
    if (_listener == 0) {
        return;
    }
    if (Button* button = gameObject().GetComponent<Button>()) {
        button->onClick.RemoveListener(_listener);
    }
}

}  // namespace orbitune
