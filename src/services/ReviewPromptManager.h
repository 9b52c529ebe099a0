#pragma once

#include "platform/Component.h"

namespace orbitune {

// Starts the store's in-app review flow at most once per installation, when the game
// flow asks for it. Stores "IsReviewGiven" ("no", then "yes" at the first attempt) and
// the finish counter "ReviewTime" the game flow keeps.
class ReviewPromptManager : public Component {
  public:
    static inline ReviewPromptManager* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Starts the review flow unless it was ever started on this installation.
    void showReviewPopUp();

  private:
    Routine RequestReview();
};

}  // namespace orbitune
