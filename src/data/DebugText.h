#pragma once

#include "platform/Component.h"

#include <cstdint>

namespace orbitune {

class Text;

// A label on the designer's screen that shows one number.
class DebugText : public Component {
  public:
    static inline DebugText* Instance = nullptr;

    int32_t currentIndex = 0;  // scene-set

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    Text* _debugText = nullptr;
};

}  // namespace orbitune
