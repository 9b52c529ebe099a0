#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

#include <string>
#include <vector>

namespace orbitune {

class Image;

// Decorative particles behind a screen: small notes that rise from the bottom of the
// element, sway and fade in and out, each on its own phase. They take no pointer.
class FloatingNotes : public Component {
  public:
    ORBITUNE_CLONABLE(FloatingNotes)

    // Scene-set.
    std::string sprite = "icon/music";
    int count = 12;
    Color color = Color(1.0f, 1.0f, 1.0f, 0.22f);
    float riseSeconds = 7.0f;
    float size = 72.0f;

    void Awake() override;
    void Update() override;

  private:
    std::vector<Image*> _notes;
};

}  // namespace orbitune
