#pragma once

#include "data/Screens.h"
#include "gameplay/RunPhase.h"

#include <optional>

namespace orbitune {

class Component;
class Engine;
class RunAds;
class RunAnalytics;
class RunHud;

// A run's owner: the steps the game flow takes when a run starts, stops, is lost, ends or
// goes on after a continue, and the verbs that are the one way to change the run's phase
// (held by the run state, GameManager). It keeps no state: each step acts on the scene's
// managers and the roles the higher layers provide, and a part missing from the scene
// skips its step. Handlers keep their own order of steps and call these.
class Run {
  public:
    explicit Run(Engine& engine) : _engine(engine) {}

    // The phase verbs.
    // A run is in progress.
    void Start() const;
    // Lost: the game-over countdown runs, nothing moves.
    void Lose() const;
    // A counting-down run stops counting (its number stays where it is); in any other
    // phase nothing changes.
    void EndCountdown() const;
    // The song played to its end.
    void Finish() const;
    // No run in progress: the run state's reset.
    void End() const;
    // A continue: the lost run goes on, held still until the song resumes.
    void Revive() const;
    // The song resumed after a continue: a recovering run runs again; in any other phase
    // nothing changes.
    void Resume() const;

    // The pipe's texture scrolls while a run moves.
    void SetPipeMoving(bool moving) const;
    void ShowTrail(bool shown) const;
    // The ball controller on the object tagged "Player" turns the ball or not.
    void SetSteering(bool enabled) const;
    void SetPlatformRunning(bool running) const;
    void ShowLevelBar(bool shown) const;
    void ShowBanner(bool shown) const;
    void SwitchScreen(Screen screen) const;
    // Everything the platform placed goes off and back to its parking spot.
    void ParkPlatformObjects() const;
    // Every object spawned for the run goes off where it is.
    void HideSpawnedObjects() const;
    // Every object spawned for the run goes off and back to the pool's spot.
    void ReturnSpawnedToPool() const;
    // The ball back to its angle at the start of a run.
    void ResetBallAngle() const;
    // Stops the song source (the clock reads 0).
    void StopSongSource() const;
    // Saves the song's position and stops it, for a continue.
    void PauseSong() const;
    // The run state's reset and the platform's.
    void ResetRunAndPlatform() const;
    // The game-over countdown and its ticks, as routines of `owner`.
    void StartCountdown(Component& owner, float seconds) const;

    RunHud* hud() const;
    RunAds* ads() const;
    RunAnalytics* analytics() const;

  private:
    // Changes the phase from `from` (any phase when none is given) to `to`.
    void ChangePhase(RunPhase to, std::optional<RunPhase> from = std::nullopt) const;

    Engine& _engine;
};

}  // namespace orbitune
