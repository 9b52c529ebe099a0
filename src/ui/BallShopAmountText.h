#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

namespace orbitune {

class Button;
class Image;
class Text;

// A price label inside a buy button. It takes the palette's enabled or disabled text
// colour by whether its button can be pressed, and the pill behind it shows the same:
// its own colour while the price is affordable, `unaffordableFill` when it is not. The
// button is then not drawn faded, so the price stays readable (a faded label on a faded
// pill was grey on grey); it follows the balance as purchases change it.
class BallShopAmountText : public Component {
  public:
    ORBITUNE_CLONABLE(BallShopAmountText)

    // Scene-set.
    Color unaffordableFill = Color::FromBytes(57, 64, 95);

    bool isEnabled = false;

    void OnEnable() override;
    void Update() override;

  private:
    void Show(bool affordable);

    Button* _parentButton = nullptr;
    Text* _amountText = nullptr;
    Image* _pill = nullptr;
    Color _affordableFill = Color::White();
    bool _shown = false;
};

}  // namespace orbitune
