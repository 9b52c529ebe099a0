#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <optional>

namespace orbitune {

class GameObject;
enum class Screen : int32_t;

// Base of full screens. Only its two parts, the background and the content, are shown
// and hidden; its own object stays active, so it keeps its per-frame call while hidden
// and knows from _panelStatus whether it is shown.
//
// The back key on a screen is its rule in data/Screens.h, run by the view controller
// when the screen's layer is on top (ViewController::OnBackKey).
class UIPanel : public Component {
  public:
    ORBITUNE_CLONABLE(UIPanel)

    GameObject* backGround = nullptr;
    GameObject* animationPanel = nullptr;
    Screen panelType{};

    virtual void TogglePanel(bool status);
    bool panelStatus() const { return _panelStatus; }

    // The screen the back key leads to from this panel, if it leads anywhere.
    std::optional<Screen> BackKeyTarget() const;

    void RemapReferences(const CloneMap& map) override;

  protected:
    bool _panelStatus = false;
};

}  // namespace orbitune
