#pragma once

#include "gameplay/RunPhase.h"
#include "platform/Component.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orbitune {

class ParticleSystem;
class PlayerPrefs;

// The state of a run: score, health and the run's phase (whether a run is in progress,
// the game-over countdown, holding the game still while a continue takes effect), which
// only the run's verbs (Run) change. It also owns the stored diamond total and high
// score, and the device settings made at start.
class GameManager : public Component {
  public:
    static inline GameManager* instance = nullptr;

    static constexpr int32_t MaxHealth = 7;
    static constexpr float PickupSpeed = 40.0f;
    // Game-over countdown: seconds shown at the start and the length of one step.
    static constexpr float CountdownSeconds = 4.0f;
    static constexpr float CountdownStep = 0.05f;
    static constexpr float CountdownTickInterval = 1.25f;
    static constexpr int GameOverVibrationMs = 75;
    static constexpr int TargetFrameRate = 60;
    static constexpr float ScreenBrightness = 0.75f;

    int32_t score = 0;
    bool newhigh = false;      // not read
    bool ishighscore = false;  // not read
    float speed = PickupSpeed;
    ParticleSystem* WinParticles = nullptr;  // scene-set; not read
    ParticleSystem* Player_trail = nullptr;  // scene-set: the ball's trail
    int32_t health = MaxHealth;
    // The level editor's session: every run is a practice run (no health is lost, so no
    // game over; nothing is paid or stored) and no ad or reward offer is shown.
    bool practice = false;

    RunPhase phase() const { return _phase; }

    // The phase as the rules read it. The game-over countdown is running:
    bool iscountdownOn() const { return _phase == RunPhase::CountingDown; }
    // No run in progress: before the first run, after a game over, after a song's end.
    bool isgameover() const {
        return _phase != RunPhase::Running && _phase != RunPhase::Recovering;
    }
    // A continue took effect and the song has not resumed yet: nothing is released and no
    // disk moves.
    bool isRecoveringFromGameOver() const { return _phase == RunPhase::Recovering; }

    void IncreaseScore();
    void ReduceHealth();
    void ResetHealth();
    int32_t GetHealth() const { return health; }
    // Adds a signed amount to the stored total and notifies the diamond labels.
    void IncreaseDiamond(int Amount);
    void OnGameOver();
    Routine GameOverCountDown(float time);
    Routine CountdownSound(float time);
    Routine TurnoffPerfect(float time);
    void ChangeBall();
    void StartAnimation_Hand();
    // The run-state reset: runs before the first frame and whenever the game flow resets
    // a run.
    void ResetRunState();

    // The current song's best score, kept per song beside "HighScore" (which stays the
    // best of all songs); 0 for a song never scored.
    int32_t SongBest() const;
    // At a run's start: the best this run has to beat.
    void StartSongBestRun();
    // At a run's end, lost or finished: a score above the best the run started from is
    // stored. A continue after a loss and the finish that follows are one run.
    void RecordSongBest();
    // Whether the run that ended last beat its song's best (equalling it is not enough).
    bool runBeatSongBest() const { return _runBeatSongBest; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The phase's one writer.
    friend class Run;

    PlayerPrefs* Prefs() const;
    void Vibrate(int milliseconds) const;
    static std::string CurrentSongBestKey();

    RunPhase _phase = RunPhase::Idle;
    std::string _runSongBestKey;
    std::optional<int32_t> _bestAtRunStart;
    bool _runBeatSongBest = false;
};

}  // namespace orbitune
