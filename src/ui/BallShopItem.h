#pragma once

#include "platform/Component.h"

#include <string>

namespace orbitune {

class BallShopScreenController;
class Button;
class GameObject;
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
    // Marks over the picture: a lock while the skin is not owned, a tag on the one in use.
    GameObject* lockMark = nullptr;
    GameObject* inUseMark = nullptr;
    // Found among the parents at creation.
    BallShopScreenController* itemController = nullptr;

    void ToggleItem(bool status);
    void ShowMarks(bool owned, bool inUse);
    const std::string& GetCurrentBallImage() const { return ballSprite; }

    void Awake() override;
    void Start() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
