#pragma once

#include "platform/Component.h"

#include <string>

namespace orbitune {

class GameObject;
class Text;

// Tells the player, once a session, that their progress cannot be saved just now (a
// full disk, a store that cannot be written). The store keeps the changes and writes
// them when it can; the log has the cause.
class SaveProblemNotice : public Component {
  public:
    ORBITUNE_CLONABLE(SaveProblemNotice)

    static constexpr double ShownMs = 4000.0;
    static constexpr const char* Message = "Progress cannot be saved right now.";

    GameObject* animationPanel = nullptr;  // scene-set
    Text* messageText = nullptr;           // scene-set

    bool told() const { return _told; }

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine ShowNotice();

    bool _told = false;
};

}  // namespace orbitune
