/*
 * Each time the label is enabled, it looks up its text and button again and starts a coroutine
 * that colours the text after a delay.
 */
#include "ui/BallShopAmountText.h"

#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "themes/ColorPalet.h"

namespace orbitune {

void BallShopAmountText::OnEnable() {
    _amountText = gameObject().GetComponent<Text>();
    _parentButton = gameObject().GetComponentInParent<Button>();
    StartCoroutine(ColourAfterSettling());
}

Routine BallShopAmountText::ColourAfterSettling() {
    co_await WaitForSeconds(SettleSeconds);
    // Sampled after the wait, so changes to the button during the delay count; without a parent
    // button the label is treated as disabled.
    isEnabled = _parentButton && _parentButton->IsInteractable();
    const ColorPalet* palette = ColorPalet::Instance;
    if (_amountText && palette) {
        _amountText->color = isEnabled ? palette->textEnabledColor : palette->textDisabledColor;
    }
}

}  // namespace orbitune
