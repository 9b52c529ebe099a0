#pragma once

#include "platform/Component.h"

namespace orbitune {

class PausePanel;
class Text;

// The resume countdown of the pause panel: shows 3, 2, 1 for one second of real time each
// (the game's clock is stopped while paused), with a tick each, then resumes the game.
// The seconds are counted from the start, so frame lengths do not add up into a drift.
class PausePanelCountDownText : public Component {
  public:
    ORBITUNE_CLONABLE(PausePanelCountDownText)

    static constexpr int Seconds = 3;

    // Scene-set: the label (its object is shown only while counting) and the panel to resume.
    Text* countDownText = nullptr;
    PausePanel* pausePanel = nullptr;

    // Asks for the countdown; it starts on this component's next frame.
    void StartCountDown() { _isRunning = true; }
    // Stops a countdown that runs (or is asked for) without resuming anything.
    void StopCountDown();
    bool isCounting() const;

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine CountDown();
    void SetLabelShown(bool shown);

    bool _isRunning = false;
    RoutineHandle _routine;
};

}  // namespace orbitune
