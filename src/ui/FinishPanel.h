#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

namespace orbitune {

class Image;

// The finish screen's stars: each time the panel is shown they start empty and fill one
// by one, 0.25 s of game time apart, as many as the run's remaining health earns.
class FinishPanel : public Component {
  public:
    ORBITUNE_CLONABLE(FinishPanel)

    static constexpr float StarInterval = 0.25f;

    // Scene-set: the stars in display order and the two star sprites.
    std::vector<Image*> starImage;
    std::string starFilledImage;
    std::string starEmptyImage;

    // Stars for the health left at the song's end: 1-2 one, 3-4 two, 5 and up (a clean
    // run keeps all 7) three; none without health.
    static int StarsForHealth(int health);

    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine FillStars(int stars);
};

}  // namespace orbitune
