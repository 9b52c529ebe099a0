#pragma once

#include "platform/Component.h"

namespace orbitune {

class Button;
class Text;

// A price label inside a button: 2 s after it is shown, it takes the palette's enabled or
// disabled text colour by whether its button is pressable then.
class BallShopAmountText : public Component {
  public:
    ORBITUNE_CLONABLE(BallShopAmountText)

    static constexpr float SettleSeconds = 2.0f;

    bool isEnabled = false;

    void OnEnable() override;

  private:
    Routine ColourAfterSettling();

    Button* _parentButton = nullptr;
    Text* _amountText = nullptr;
};

}  // namespace orbitune
