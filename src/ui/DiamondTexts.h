#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

namespace orbitune {

class Text;
class UIManager;

// A diamond label: shows the stored balance whenever it is shown, and from its first
// showing on follows every change of the balance through UIManager's notification, also
// while it is hidden. Shown before the game-flow controller exists, it subscribes as soon
// as there is one.
class DiamondTexts : public Component {
  public:
    ORBITUNE_CLONABLE(DiamondTexts)

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

    bool hasSubscribed() const { return _hasSubscribedToUIEvent; }

  private:
    Text* Label();
    void Subscribe();

    bool _wasShown = false;
    bool _hasSubscribedToUIEvent = false;
    UIManager* _subscribedTo = nullptr;
    ListenerId _listener = 0;
};

}  // namespace orbitune
