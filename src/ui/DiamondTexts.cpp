/*
 * Writes the stored diamond balance into its label on each enable, then keeps it current through a
 * UIManager listener. OnEnable and Update both try to subscribe, because UIManager may not exist
 * at the first showing; once subscribed, a flag makes further tries return at once.
 */
#include "ui/DiamondTexts.h"

#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"

#include <string>

namespace orbitune {

Text* DiamondTexts::Label() {
    return gameObject().GetComponent<Text>();
}

void DiamondTexts::OnEnable() {
    _wasShown = true;
    if (Text* label = Label()) {
        const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
        label->text = std::to_string(prefs ? ReadPref(*prefs, PrefKeys::Diamond) : 0);
    }
    Subscribe();
}

void DiamondTexts::Update() {
    Subscribe();
}

void DiamondTexts::Subscribe() {
    if (_hasSubscribedToUIEvent || !_wasShown || !UIManager::Instance) {
        return;
    }
    _hasSubscribedToUIEvent = true;
    _subscribedTo = UIManager::Instance;
    _listener = _subscribedTo->UpdatePlayerStatsUI.AddListener([this](const std::string& total) {
        if (Text* label = Label()) {
            label->text = total;
        }
    });
}

void DiamondTexts::OnDestroy() {
    // A label that goes away must not be written to by later notifications.
    if (_subscribedTo && _subscribedTo == UIManager::Instance) {
        _subscribedTo->UpdatePlayerStatsUI.RemoveListener(_listener);
    }
}

// A copy starts as never shown and unsubscribed: the listener id it was copied with belongs to the
// source label, so it must register its own.
void DiamondTexts::RemapReferences(const CloneMap&) {
    _wasShown = false;
    _hasSubscribedToUIEvent = false;
    _subscribedTo = nullptr;
    _listener = 0;
}

}  // namespace orbitune
