#pragma once

#include "platform/Component.h"

#include <string>
#include <string_view>

namespace orbitune {

class Text;
struct SongBoard;

// The current song's worldwide top 10 and the player's rank, on the label of its node:
// empty while the leaderboards are off, a short line while nothing was heard yet.
class LeaderboardText : public Component {
  public:
    ORBITUNE_CLONABLE(LeaderboardText)

    Text* boardText = nullptr;

    // The board as the label shows it; `me` is the player's id (its lines read "YOU").
    static std::string Format(const SongBoard& board, std::string_view me);

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;
};

// A song's best score worldwide, on a song of the song shop (the item this label is in).
class WorldBestText : public Component {
  public:
    ORBITUNE_CLONABLE(WorldBestText)

    Text* bestText = nullptr;

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
