#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

#include <string>
#include <vector>

namespace orbitune {

class GameObject;
class Image;
class Text;

// Minimal form for the gameplay scene. It holds the in-run texts and images that the
// song clock and the run state write (all scene-set), the diamond-total notification,
// and answers the calls they make now: SetHealthText (writes the health label),
// ShowFinishParticles, CheckAndShowRewardOffer and OnGameOverButton (recorded in
// `calls` only; their full behaviour comes with the game-flow controller). Keep the
// public names as they are when the full form replaces this one.
class UIManager : public Component {
  public:
    static inline UIManager* Instance = nullptr;

    Text* Score_Text = nullptr;
    Text* GameOver_CountDown_Text = nullptr;
    Text* gameFinishScreenDiamonds = nullptr;
    Text* gameFinishScreenScore = nullptr;
    Text* healthText = nullptr;
    Image* GameOver_Circle = nullptr;
    Image* LevelBar = nullptr;
    Image* fillerbar = nullptr;
    Image* star1 = nullptr;
    Image* star2 = nullptr;
    Image* star3 = nullptr;
    Image* star1_filled = nullptr;
    Image* star2_filled = nullptr;
    Image* star3_filled = nullptr;
    Image* Perfect_Image = nullptr;
    Image* Miss_Image = nullptr;
    GameObject* finishParticles = nullptr;

    // Raised with the new diamond total in decimal after every change of the total.
    Event<std::string> UpdatePlayerStatsUI;

    // Writes "current/total" into the health label.
    void SetHealthText(int currentHealth, int totalHealth);
    void ShowFinishParticles();
    void CheckAndShowRewardOffer();
    void OnGameOverButton();

    // Every call answered, in order: "SetHealthText(6, 7)", "ShowFinishParticles", ...
    std::vector<std::string> calls;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace orbitune
