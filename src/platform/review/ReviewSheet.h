#pragma once

#include "platform/Component.h"

#include <vector>

namespace orbitune {
class Button;
class Image;
}  // namespace orbitune

namespace orbitune::review {

class ReviewService;

// Draws the review service's sheet over the game while a review flow runs: five stars to
// rate with, Submit and Not now. The backdrop takes every press, so the game below gets
// none until the sheet goes; the back key is Not now. Needs the ReviewService; without
// one it shows nothing.
class ReviewSheet : public Component {
  public:
    // Above the game's canvases and the ads.
    static constexpr int SortingOrder = 1100;

    void Awake() override;
    void Update() override;

    GameObject* sheet() const { return _sheet; }

  private:
    ReviewService* Service() const;

    GameObject* _sheet = nullptr;
    std::vector<Image*> _stars;
    Button* _submit = nullptr;
};

}  // namespace orbitune::review
