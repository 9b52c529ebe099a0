#pragma once

#include "data/Replay.h"
#include "platform/Component.h"
#include "platform/ProgramLauncher.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// "Watch": a kept replay played again in a replay window of the game's own (the game's
// program with --replay), on the recorded frames and song clock, so it shows the run's
// pictures and score again. That window plays in a data folder of its own: it never pays
// diamonds, keeps a best or sends a score; it closes by Escape or a controller's B. The
// game waits on its screen meanwhile.
class ReplayWatch : public Component {
  public:
    static inline ReplayWatch* Instance = nullptr;

    // Scene-set: the player's data folder (the replay is written there, and a player's own
    // songs are found there) and the options the game was started with that the replay's
    // window shares (assets, content base).
    std::string dataDir;
    std::vector<std::string> sharedArguments;
    // Scene-set: the game's program (none: nothing can be watched).
    std::string program;

    // Scene-set: the button beside the current song's best, shown while a best run of it
    // is kept.
    GameObject* bestButton = nullptr;

    // The run that ended last, a song's best run, and the current song's.
    bool WatchLast();
    bool WatchBest(std::string_view songName);
    bool WatchCurrentBest();
    bool watching() { return _window.Running(); }
    // How the last replay's process ended (its exit status; none before one ended).
    std::optional<int> lastStatus() const { return _window.exitStatus(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    bool Watch(const std::optional<Replay>& replay, std::string_view what);

    ProgramLauncher _window;
    bool _wasWatching = false;
};

}  // namespace orbitune
