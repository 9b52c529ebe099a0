#pragma once

#include "Database.h"

#include <optional>
#include <string>
#include <vector>

namespace orbitune::server {

// One line of a song's board.
struct BoardEntry {
    long long rank = 0;
    std::string player;
    int score = 0;
    std::string achievedAt;  // ISO 8601, UTC
};

// A verified run to keep.
struct VerifiedRun {
    std::string player;
    std::string level;
    std::string levelHash;
    std::string gameVersion;
    std::string outcome;
    int score = 0;
    long long frames = 0;
    long long playedAt = 0;  // seconds since 1970
    std::string replay;      // the file's bytes
};

// The boards: the best verified run of each player on each song, in order of score and
// then of who got there first. Every statement binds its values.
class Leaderboard {
  public:
    explicit Leaderboard(DatabasePool& pool) : _pool(pool) {}

    // Registers the player's key on its first submission. False when the id is taken by
    // another key (which the id's derivation makes next to impossible).
    bool RegisterPlayer(const std::string& player, const std::string& publicKey);
    // The key registered for the player, if any.
    std::optional<std::string> PublicKeyOf(const std::string& player);
    // Records a signed request's nonce; false when it was seen before. Forgets nonces
    // older than `keepSeconds`, which the timestamp check refuses anyway.
    bool UseNonce(const std::string& player, const std::string& nonce, int keepSeconds);

    // Keeps the run and raises the player's best on its song when it scores more. False
    // when the player had sent this very run before (it is kept once).
    bool Record(const VerifiedRun& run);

    std::vector<BoardEntry> Top(const std::string& level, int count);
    // The player's line on the song's board (null when the player has none there) and
    // up to `around` lines either side of it.
    std::optional<BoardEntry> RankOf(const std::string& level, const std::string& player);
    std::vector<BoardEntry> Around(const std::string& level, long long rank, int around);
    long long PlayersOn(const std::string& level);
    // Each song's best score worldwide.
    std::vector<std::pair<std::string, BoardEntry>> BestOfEverySong();

  private:
    DatabasePool& _pool;
};

}  // namespace orbitune::server
