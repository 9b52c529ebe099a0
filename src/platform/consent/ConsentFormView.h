#pragma once

#include "platform/Component.h"

namespace orbitune::consent {

class ConsentInformation;

// Draws the consent form over the game while it is shown: what the choice is about and
// the two answers. The backdrop takes every press; the back key closes the form without
// an answer. Needs the ConsentInformation service; without one it shows nothing.
class ConsentFormView : public Component {
  public:
    // Above the game, the ads and the review sheet.
    static constexpr int SortingOrder = 1200;

    void Awake() override;
    void Update() override;

    GameObject* form() const { return _form; }

  private:
    ConsentInformation* Service() const;

    GameObject* _form = nullptr;
};

}  // namespace orbitune::consent
