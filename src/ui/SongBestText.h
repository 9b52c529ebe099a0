#pragma once

#include "platform/Component.h"

namespace orbitune {

class GameObject;
class Text;

// The current song's best score, each frame: "BEST 92" on the label of its node. On the
// screens that end a run it may also show the run's score and a "new best" mark while the
// run that ended beat the song's best.
class SongBestText : public Component {
  public:
    ORBITUNE_CLONABLE(SongBestText)

    // The label on this object, found at creation.
    Text* bestText = nullptr;
    // Scene-set, optional: the run's score and the mark.
    Text* runScoreText = nullptr;
    GameObject* newBestMark = nullptr;

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
