#pragma once

#include "platform/Component.h"

#include <cstdint>

namespace orbitune {

class GameObject;
class PausePanelCountDownText;

// Pauses and resumes a run. States: running (time scale 1), paused (time scale 0, song
// stopped at its saved position, pause content shown), resuming (the 3-2-1 countdown runs;
// still frozen). The back key pauses a playing song; while paused or resuming it does
// nothing (the song is not playing).
//
// A screen change that hides the pause content while paused or resuming (the device lost
// and regained the network) ends the pause without resuming the song: the new screen's
// flow owns it, and the game's clock runs again.
//
// While paused or resuming, the picture stays as it was (the song clock is held at the
// saved position) and steering is locked. A run whose window loses focus (or whose app
// goes to the background) pauses as the pause button does, and stays paused when the
// focus comes back.
class PausePanel : public Component {
  public:
    ORBITUNE_CLONABLE(PausePanel)

    bool isPaused = false;
    // Scene-set.
    GameObject* animationPanel = nullptr;
    GameObject* pausedText = nullptr;
    PausePanelCountDownText* countDownText = nullptr;

    // Pause, or (when paused) start the resume countdown.
    void ChangeState();
    // Enter (true) or leave (false) the paused state at once.
    void TogglePanel(bool status);

    // The window gained (true) or lost (false) the focus.
    void OnApplicationFocus(bool focused);
    // The back key during a run: pauses a playing song; paused or resuming, nothing (the
    // song is not playing), nor while the designer's debug keys own it.
    void OnBackKey();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    bool IsSongPlaying() const;
    bool IsDebugPaused() const;
    bool IsPauseShowing() const;
    void AbandonPause();
    void HoldRun(bool held);

    std::uint64_t _focusListener = 0;
    std::uint64_t _pauseListener = 0;
};

}  // namespace orbitune
