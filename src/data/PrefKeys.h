#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbitune {

class PlayerPrefs;

// A fixed key of the preferences store with what reading it gives when it is absent.
// Converts to its name, so it also serves HasKey and DeleteKey.
struct IntKey {
    const char* name;
    int32_t absent;
    constexpr operator std::string_view() const { return name; }
};

struct StringKey {
    const char* name;
    const char* absent;
    constexpr operator std::string_view() const { return name; }
};

// Every key the game stores. These names are stored data: never rename them.
namespace PrefKeys {

inline constexpr IntKey Music{"Music", 0};
inline constexpr IntKey Reward{"Reward", 0};
inline constexpr IntKey Diamond{"Diamond", 0};
inline constexpr IntKey HighScore{"HighScore", 0};
inline constexpr IntKey CurrentBall{"CurrentBall", 0};
inline constexpr IntKey ColorSetIndex{"ColorSetIndex", 0};
inline constexpr IntKey Temp{"temp", 0};
// The reward-offer check reads "FinishCount" twice: as the counter (absent reads 1) and
// for its every-fourth test (absent reads 0).
inline constexpr IntKey FinishCount{"FinishCount", 1};
inline constexpr IntKey FinishCountOfferTest{"FinishCount", 0};
inline constexpr IntKey ReviewTime{"ReviewTime", 0};
inline constexpr StringKey IsReviewGiven{"IsReviewGiven", ""};
// Only its presence is tested.
inline constexpr StringKey IsFirstTime{"IsFirstTime", ""};
inline constexpr IntKey SongCounter{"PLAYERPREFS_SONGCOUNTER", 0};

// Ownership keys share one key space: balls use "0".."49", songs "50" and up.
inline constexpr int BallIndexLimit = 50;
inline constexpr int SongKeyOffset = 50;

// The key holding 1 when ball skin `ball` is owned: its index as text. An index outside
// 0..49 would read and write a song's ownership (or be no family key at all), so it is
// logged as an error and gets the empty key, which the store refuses: reads give the
// default (not owned) and writes are dropped.
std::string BallOwned(int ball);

// The key holding 1 when the song at catalogue position `position` is owned: the text of
// position + 50. A negative position is refused like a bad ball index.
std::string SongOwned(int position);

// The best score of one song, by its name (names are unique in the catalogue, the
// player's own songs included, and stay with a song when the catalogue is reordered):
// "best." and the name. No other key of the game starts so; "HighScore" stays the best
// of all songs. An empty name is refused like a bad ball index.
inline constexpr std::string_view SongBestPrefix = "best.";
std::string SongBest(std::string_view songName);

// The replays kept: the best run of each song (by its name, under "replay.best.") with its
// score beside it ("replay.bestScore."), and the last run played. Base64 of the replay file.
inline constexpr StringKey LastReplay{"replay.last", ""};
// Runs waiting to be submitted to the leaderboards: a JSON list of base64 replays.
inline constexpr StringKey LeaderboardQueue{"leaderboards.queue", ""};
std::string BestReplay(std::string_view songName);
std::string BestReplayScore(std::string_view songName);

}  // namespace PrefKeys

// Reads and writes a fixed key with its own absent value.
int32_t ReadPref(const PlayerPrefs& prefs, const IntKey& key);
std::string ReadPref(const PlayerPrefs& prefs, const StringKey& key);
void WritePref(PlayerPrefs& prefs, const IntKey& key, int32_t value);
void WritePref(PlayerPrefs& prefs, const StringKey& key, std::string_view value);

}  // namespace orbitune
