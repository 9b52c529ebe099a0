#pragma once

#include "platform/Component.h"

namespace orbitune {

// The content database's manager: a single instance with no other work.
class ContentDbManager : public Component {
  public:
    static inline ContentDbManager* Instance = nullptr;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace orbitune
