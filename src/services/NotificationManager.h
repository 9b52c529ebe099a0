#pragma once

#include "platform/Component.h"

namespace orbitune {

// Holds the notification objects of the scene; the push manager does the work.
class NotificationManager : public Component {
  public:
    void Start() override {}
};

}  // namespace orbitune
