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
// Back key, while shown: the two shops go back to the play screen, the finish screen to
// the song shop; other screens do nothing.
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

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    bool _panelStatus = false;
};

}  // namespace orbitune
