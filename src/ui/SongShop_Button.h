#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

#include <string>

namespace orbitune {

class Button;
class GameObject;
class NewLevelData;
class RawImage;
class Text;

// One song of the song shop, a copy of the panel template. Its parts are reached by
// child position: 2 buy (0 diamond icon, 1 price), 3 free, 4 the preview state (1 shown
// while no preview plays, 2 and 3 while one does), 5 play, 8 the not-owned marker. Its
// position among its siblings is the song's catalogue position.
class SongShop_Button : public Component {
  public:
    ORBITUNE_CLONABLE(SongShop_Button)

    static constexpr float BuyToPlaySeconds = 0.5f;

    int32_t index = 0;
    bool isclipPlaying = false;
    // Scene-set in the template.
    Button* clipPlayButton = nullptr;
    RawImage* albumImage = nullptr;
    Text* songsNameText = nullptr;
    Text* artistNameText = nullptr;
    // Shown for the player's own songs only.
    Button* difficultyButton = nullptr;
    Text* difficultyText = nullptr;

    void SetData(const NewLevelData& currentData);

    void OnClick_Buy();
    void OnClick_FreeBuy();
    void OnClick_Play();
    void OnClick_ClipPlay();
    // The player's own song made again at the next difficulty (easy, normal, hard, easy...).
    void OnClick_Difficulty();
    // Shows the preview as inactive.
    void TurnOffButton();
    // Plays the preview player when it holds a clip.
    void PlayClip();

    void Start() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    GameObject* Child(int position) const;
    Button* ChildButton(int position) const;
    void ShowPreviewActive(bool active);
    const NewLevelData* Record() const;
    void PlayClick() const;
    void StartImageDownload();
    void ShowDifficulty(const NewLevelData& record);

    std::string _imageLink;
    bool _imageStarted = false;
    // The preview has been heard playing since it was started.
    bool _previewHeard = false;
};

}  // namespace orbitune
