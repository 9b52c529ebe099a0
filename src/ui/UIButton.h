#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

namespace orbitune {

// Base of the interface's buttons: a subclass overrides OnClickEvent, which every click of
// the platform button on the same object calls (overrides call the base first).
class UIButton : public Component {
  public:
    virtual void OnClickEvent() {}

    void Start() override;
    void OnDestroy() override;

  private:
    ListenerId _listener = 0;
};

}  // namespace orbitune
