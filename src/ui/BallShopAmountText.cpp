/*
 * Compares the button's state with the last one painted and repaints the price, the icons beside
 * it and the pill only when it changed. Enabling the label looks up its parts, remembers the
 * pill's own colour and forces one repaint.
 */
#include "ui/BallShopAmountText.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "themes/ColorPalet.h"

namespace orbitune {

void BallShopAmountText::OnEnable() {
    _amountText = gameObject().GetComponent<Text>();
    _parentButton = gameObject().GetComponentInParent<Button>();
    // The pill's colour is taken only once. On a later enable it may already carry the
    // unaffordable fill, which would then be remembered as the affordable one.
    if (_parentButton && !_pill) {
        _pill = _parentButton->gameObject().GetComponent<Image>();
        if (_pill) {
            _affordableFill = _pill->color;
        }
    }
    if (_parentButton) {
        _parentButton->fadesWhenDisabled = false;
    }
    // Makes the Update below paint even if the state equals the one left from before.
    _shown = false;
    Update();
}

// Read each frame: the first frames after a purchase already show the new balance.
void BallShopAmountText::Update() {
    const bool affordable = _parentButton && _parentButton->IsInteractable();
    if (_shown && affordable == isEnabled) {
        return;
    }
    isEnabled = affordable;
    _shown = true;
    Show(affordable);
}

void BallShopAmountText::Show(bool affordable) {
    const ColorPalet* palette = ColorPalet::Instance;
    if (!palette) {
        return;
    }
    const Color ink = affordable ? palette->textEnabledColor : palette->textDisabledColor;
    if (_amountText) {
        _amountText->color = ink;
    }
    // The currency icon beside the price is drawn in the same ink.
    for (int i = 0; i < transform().childCount(); ++i) {
        if (auto* icon = transform().GetChild(i)->gameObject().GetComponent<Image>()) {
            icon->color = ink;
        }
    }
    if (_pill) {
        _pill->color = affordable ? _affordableFill : unaffordableFill;
    }
}

}  // namespace orbitune
