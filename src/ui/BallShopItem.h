#pragma once

#include "platform/Component.h"

#include <string>

namespace orbitune {

class BallShopScreenController;
class Button;
class Image;

// One skin of the ball shop's grid; its position among its siblings is the skin index.
// A click selects it; the selected item shows the selected border.
class BallShopItem : public Component {
  public:
    ORBITUNE_CLONABLE(BallShopItem)

    // Scene-set.
    std::string selectedBorder;
    std::string normalBorder;
    std::string ballSprite;
    Image* borderImage = nullptr;
    Image* ballImage = nullptr;
    Button* selectionButton = nullptr;
    // Found among the parents at creation.
    BallShopScreenController* itemController = nullptr;

    void ToggleItem(bool status);
    const std::string& GetCurrentBallImage() const { return ballSprite; }

    void Awake() override;
    void Start() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
