#pragma once

#include "gameplay/OffsetEstimator.h"
#include "ui/UIPopUp.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbitune {

class AudioClip;
class AudioDecoder;
class AudioSource;
class GameObject;
class RectTransform;
class Text;

// The guided audio offset calibration: plays the click track, takes the player's taps
// along with it (a press on the pad, Space, Enter or a controller's A), and shows the
// estimate with its spread, or why there is none, with the offer to apply it. Taps are
// read against the click track's own position, the clock the player hears, so the game's
// time scale (a paused run below) does not matter; each at the moment of its own press
// (the track's position in the frame less the press's age), so neither the frame rate
// nor a busy machine moves them.
class CalibrationPanel : public UIPopUp {
  public:
    ORBITUNE_CLONABLE(CalibrationPanel)

    enum class Stage { Ready, Loading, Collecting, Result };

    // Scene-set.
    GameObject* readyGroup = nullptr;
    GameObject* collectingGroup = nullptr;
    GameObject* resultGroup = nullptr;
    Text* tapCountText = nullptr;
    Text* resultText = nullptr;
    Text* detailText = nullptr;
    GameObject* applyButton = nullptr;
    RectTransform* tapPad = nullptr;
    // Below the assets folder.
    std::string clickTrackFile = "calibration/click-track.mp3";
    std::string beatsFile = "calibration/click-track.json";

    // Plays the click track from its start and takes taps (also "try again").
    void StartTaps();
    // Ends the taps and measures them (the track's end does it too).
    void FinishTaps();
    // Stores the estimate as the audio offset and goes back to the settings.
    void ApplyEstimate();
    // Back to the settings.
    void Close();

    Stage stage() const { return _stage; }
    const OffsetEstimator::Estimate& estimate() const { return _estimate; }
    const std::vector<double>& taps() const { return _taps; }
    // The beats of the click track (seconds), once it has loaded.
    const std::vector<double>& beats() const { return _beats; }
    AudioSource* clickTrack() const { return _source; }

    void TogglePanel(bool status) override;
    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine LoadAndPlay();
    bool LoadBeats(std::string& error);
    void Play();
    void ShowStage(Stage stage);
    void ShowResult();
    void ShowFailure(const std::string& reason);
    // How long before this frame each tap seen in it came (a slow frame may hold more
    // than one), the oldest first.
    std::vector<double> TapAges() const;
    bool TrackIsOver() const;
    void StopTrack();

    AudioSource* _source = nullptr;
    // Shared by copies: a decoder owns a thread.
    std::shared_ptr<AudioDecoder> _ownDecoder;
    std::shared_ptr<AudioClip> _clip;
    std::vector<double> _beats;
    std::vector<double> _taps;
    OffsetEstimator::Estimate _estimate;
    Stage _stage = Stage::Ready;
    RoutineHandle _loading;
};

}  // namespace orbitune
