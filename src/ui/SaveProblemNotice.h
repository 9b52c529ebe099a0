#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace orbitune {

class GameObject;
class Text;

// Tells the player that their progress cannot be saved just now (a full disk, a store or a
// data folder that cannot be written): at once when it first happens, and again each time
// something new could not be saved, at most once every RetellGapMs (after the notice has
// gone). The store keeps the changes and keeps trying; the log has the cause.
class SaveProblemNotice : public Component {
  public:
    ORBITUNE_CLONABLE(SaveProblemNotice)

    static constexpr double ShownMs = 4000.0;
    static constexpr double RetellGapMs = 30000.0;
    static constexpr const char* Message = "Progress cannot be saved right now.";

    GameObject* animationPanel = nullptr;  // scene-set
    Text* messageText = nullptr;           // scene-set

    bool told() const { return _timesTold > 0; }
    // How often the player was told this session.
    int timesTold() const { return _timesTold; }

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine ShowNotice();

    int _timesTold = 0;
    std::uint64_t _toldFrame = 0;  // the newest unsaved frame the player was told of
    double _quietUntil = 0.0;      // unscaled seconds
};

}  // namespace orbitune
