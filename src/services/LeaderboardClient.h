#pragma once

#include "data/Replay.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Routine.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class InstallationKey;

// One line of a song's worldwide board.
struct LeaderboardLine {
    long long rank = 0;
    std::string player;
    int score = 0;
};

// What the service last said of a song: its top lines and the player's own.
struct SongBoard {
    std::vector<LeaderboardLine> top;
    std::optional<LeaderboardLine> mine;
    long long players = 0;
};

// The worldwide leaderboards, when a service is set (leaderboards.serverUrl) and the player
// agreed (player.leaderboards): each finished or lost run's replay is queued in the store and
// submitted in the background, signed with this installation's key; while offline or when
// the service is busy the queue waits and is sent later. The boards of the songs played and
// each song's best score worldwide are fetched for the screens. Every failure is a log line;
// nothing here ever stops the game.
class LeaderboardClient : public Component {
  public:
    static inline LeaderboardClient* Instance = nullptr;
    // Runs kept for later at most; an older one gives way to a newer.
    static constexpr size_t QueueLimit = 20;
    static constexpr int TopCount = 10;
    // The first wait after a failed attempt; each further failure doubles it, up to the most.
    static constexpr std::chrono::seconds FirstRetry{15};
    static constexpr std::chrono::seconds LongestRetry{600};

    LeaderboardClient();
    ~LeaderboardClient() override;

    // A service is set and the player agreed.
    bool enabled() const;
    const SongBoard* Board(std::string_view level) const;
    std::optional<int> WorldBest(std::string_view level) const;
    // Runs waiting to be submitted.
    size_t queued() const;
    // Submissions the service accepted since launch.
    int accepted() const { return _accepted; }
    // This installation's player id once its key is loaded; empty before.
    std::string playerId() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void OnRecorded(const Replay& replay);
    std::vector<std::string> Queue() const;
    void StoreQueue(const std::vector<std::string>& queue);
    bool Online() const;
    bool LoadKey();
    void Failed(const std::string& why);
    Routine SubmitFirst();
    Routine FetchBoard(std::string level);
    Routine FetchBest();

    std::string _serverUrl;
    bool _reportedNotAgreed = false;
    ListenerId _recorded = 0;
    std::unique_ptr<InstallationKey> _key;
    bool _keyFailed = false;
    bool _busy = false;
    bool _bestWanted = true;
    // A song whose board is to be fetched (its run was just accepted).
    std::string _boardWanted;
    std::chrono::steady_clock::time_point _nextAttempt{};
    std::chrono::seconds _retry = FirstRetry;
    int _accepted = 0;
    std::map<std::string, SongBoard, std::less<>> _boards;
    std::map<std::string, int, std::less<>> _worldBest;
};

}  // namespace orbitune
