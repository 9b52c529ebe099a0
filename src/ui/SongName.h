#pragma once

#include "platform/Component.h"

namespace orbitune {

class Text;

// A label showing the current song's name (the record at stored "Music"), each frame.
class SongName : public Component {
  public:
    ORBITUNE_CLONABLE(SongName)

    // The label on this object, found at creation.
    Text* songNameText = nullptr;

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
