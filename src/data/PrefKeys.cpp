/*
 * Builds the store keys that depend on a ball, a song name or a position, and reads and writes the
 * fixed keys. Ball and position keys are bare numbers in one key space, kept apart by the range
 * checks; keys by name are a prefix followed by the name. Input that cannot form a key gives an
 * empty string.
 */
#include "data/PrefKeys.h"

#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"

#include <fmt/format.h>

namespace orbitune {

namespace PrefKeys {

std::string BallOwned(int ball) {
    // Ball 49 gives "49", the last ball key; 50 would already be the key of song position 0.
    if (ball < 0 || ball >= BallIndexLimit) {
        Log::Error(fmt::format(
            "Ball index {} has no ownership key: ball keys run from 0 to {}, song keys follow",
            ball, BallIndexLimit - 1));
        return "";
    }
    return std::to_string(ball);
}

std::string SongOwned(std::string_view songName) {
    if (songName.empty()) {
        Log::Error("A song without a name has no ownership key");
        return "";
    }
    std::string key(SongOwnedPrefix);
    key.append(songName);
    return key;
}

std::string SongOwnedAtPosition(int position) {
    if (position < 0) {
        Log::Error(fmt::format("Song position {} has no ownership key", position));
        return "";
    }
    // Widened before the addition, so the largest int cannot overflow. Position 0 gives "50".
    return std::to_string(static_cast<int64_t>(position) + SongKeyOffset);
}

std::string SongBest(std::string_view songName) {
    if (songName.empty()) {
        Log::Error("A song without a name has no best-score key");
        return "";
    }
    std::string key(SongBestPrefix);
    key.append(songName);
    return key;
}

std::string BestReplay(std::string_view songName) {
    // An empty name gives the empty key without a log entry, unlike in SongBest.
    return songName.empty() ? "" : "replay.best." + std::string(songName);
}

std::string BestReplayScore(std::string_view songName) {
    return songName.empty() ? "" : "replay.bestScore." + std::string(songName);
}

}  // namespace PrefKeys

int32_t ReadPref(const PlayerPrefs& prefs, const IntKey& key) {
    return prefs.GetInt(key.name, key.absent);
}

std::string ReadPref(const PlayerPrefs& prefs, const StringKey& key) {
    return prefs.GetString(key.name, key.absent);
}

void WritePref(PlayerPrefs& prefs, const IntKey& key, int32_t value) {
    prefs.SetInt(key.name, value);
}

void WritePref(PlayerPrefs& prefs, const StringKey& key, std::string_view value) {
    prefs.SetString(key.name, value);
}

}  // namespace orbitune
