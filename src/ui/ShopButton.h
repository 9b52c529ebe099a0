#pragma once

#include "platform/Component.h"

#include <string>

namespace orbitune {

class Button;
class GameObject;

// One entry of the older ball shop. Children by position: 0 the skin picture, 1 use,
// 2 buy (its child 0 the price label, whose child 0 is the currency icon). The entry's own
// button previews the skin.
class ShopButton : public Component {
  public:
    ORBITUNE_CLONABLE(ShopButton)

    static inline const char* FreeLabel = "FREE";
    static inline const char* UseLabel = "USE";
    static inline const char* InUseLabel = "IN USE";

    int32_t index = 0;
    bool isAvailableForFree = false;
    // Scene-set currency icons.
    std::string videoImage;
    std::string diamondImage;

    // Use shown for an owned skin, buy otherwise.
    void CheckBought();
    void SetPaid();
    void SetIsAvailableForFree();

    GameObject* Part(int child) const;
    Button* BuyButton() const;

    void OnEnable() override;
    void Start() override;

  private:
    void ButtonFunction();
    void ButtonFunction2();
    void ButtonFunction3();
    GameObject* PriceLabel() const;
};

}  // namespace orbitune
