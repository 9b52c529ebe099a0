#pragma once

#include "platform/Component.h"

#include <string>

namespace orbitune {

// A text label: the string it shows. Showing or hiding it is its object's activation.
// Drawing comes with the interface renderer; this side keeps what the game writes.
class Text : public Component {
  public:
    ORBITUNE_CLONABLE(Text)

    std::string text;
};

}  // namespace orbitune
