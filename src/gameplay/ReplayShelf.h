#pragma once

#include "data/Replay.h"
#include "platform/Component.h"
#include "platform/Event.h"

#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// Keeps the replays of the player's runs in the preferences store: the last run, and the
// best run of each song (a run scoring above the kept one replaces it). A replay and its
// score are written in the same frame, so the store holds both or neither of a new one.
// While a replay is watched nothing is kept.
class ReplayShelf : public Component {
  public:
    static inline ReplayShelf* Instance = nullptr;

    // The kept replays; none when there is none, or the kept text is not a replay (logged).
    std::optional<Replay> Best(std::string_view songName) const;
    std::optional<Replay> Last() const;
    int BestScore(std::string_view songName) const;

    // Keeps a run's replay: as the last run, and as the song's best when it scored more.
    void Keep(const Replay& replay);
    // A replay from elsewhere, checked by playing it: kept as its song's best when it
    // scored more than the kept one. Whether it was kept.
    bool KeepImported(const Replay& replay);

    // Nothing is kept while set (a replay is being watched).
    void SetPaused(bool paused) { _paused = paused; }
    bool paused() const { return _paused; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    std::optional<Replay> Read(const std::string& key) const;
    bool KeepIfBest(const Replay& replay, const std::string& text);

    ListenerId _recorded = 0;
    bool _paused = false;
};

}  // namespace orbitune
