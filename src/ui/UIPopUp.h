#pragma once

#include "platform/Component.h"

#include <cstdint>

namespace orbitune {

class GameObject;
enum class PopUp : int32_t;

// Base of pop-ups: lies over the current screen. It keeps no shown-or-hidden flag; its
// own object stays active and only its background and content are switched.
class UIPopUp : public Component {
  public:
    ORBITUNE_CLONABLE(UIPopUp)

    GameObject* animationPanel = nullptr;
    GameObject* background = nullptr;
    PopUp popUpType{};

    virtual void TogglePanel(bool status);

    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
