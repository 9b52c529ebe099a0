/*
 * Listens for finished recordings and stores them as text under a last-run key and a per-song best
 * key. Start subscribes to the recorder, whose event leads to Keep; Keep writes the last run and
 * then lets KeepIfBest decide on the song's best. Imported replays enter at KeepImported and share
 * that same decision. Reading goes back through Read, which turns missing or undecodable text into
 * no replay.
 */
#include "gameplay/ReplayShelf.h"

#include "data/PrefKeys.h"
#include "gameplay/RunRecorder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"

namespace orbitune {

void ReplayShelf::Awake() {
    ClaimSingleInstance(Instance, this);
}

void ReplayShelf::Start() {
    // Only the shelf holding the instance subscribes, so one recording is not kept twice.
    if (Instance == this && RunRecorder::Instance) {
        _recorded = RunRecorder::Instance->onRecorded.AddListener(
            [this](const Replay& replay) { Keep(replay); });
    }
}

void ReplayShelf::OnDestroy() {
    // Must run before the instance is released, because the test relies on still holding it. An id
    // of 0 means Start never subscribed.
    if (Instance == this && RunRecorder::Instance && _recorded) {
        RunRecorder::Instance->onRecorded.RemoveListener(_recorded);
    }
    ReleaseSingleInstance(Instance, this);
}

std::optional<Replay> ReplayShelf::Read(const std::string& key) const {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs || key.empty() || !prefs->HasKey(key)) {
        return std::nullopt;
    }
    Replay replay;
    if (std::string error = Replay::DecodeText(prefs->GetString(key), replay); !error.empty()) {
        Log::Warning("The kept replay \"" + key + "\" cannot be read: " + error);
        return std::nullopt;
    }
    return replay;
}

std::optional<Replay> ReplayShelf::Best(std::string_view songName) const {
    return Read(PrefKeys::BestReplay(songName));
}

std::optional<Replay> ReplayShelf::Last() const {
    return Read(PrefKeys::LastReplay.name);
}

int ReplayShelf::BestScore(std::string_view songName) const {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    const std::string key = PrefKeys::BestReplayScore(songName);
    // The -1 for "nothing kept" lies below a score of 0, so a first run that scored 0 still
    // becomes the best.
    return prefs && !key.empty() ? prefs->GetInt(key, -1) : -1;
}

void ReplayShelf::Keep(const Replay& replay) {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (_paused || !prefs || replay.frames.empty()) {
        return;
    }
    const std::string text = replay.EncodeText();
    WritePref(*prefs, PrefKeys::LastReplay, text);
    KeepIfBest(replay, text);
}

bool ReplayShelf::KeepImported(const Replay& replay) {
    // Neither the pause flag nor the last-run entry plays a part here; an import competes only for
    // the song's best.
    return !replay.frames.empty() && KeepIfBest(replay, replay.EncodeText());
}

// The replay and its score in the same frame: the store commits them together.
bool ReplayShelf::KeepIfBest(const Replay& replay, const std::string& text) {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    // A replay without a claim competes with a score of 0.
    const int score = replay.claim ? replay.claim->score : 0;
    // Ties keep the older replay: 500 against a kept 500 is refused, 501 replaces it. A replay
    // without a level name has no song to be filed under.
    if (!prefs || replay.levelName.empty() || score <= BestScore(replay.levelName)) {
        return false;
    }
    prefs->SetString(PrefKeys::BestReplay(replay.levelName), text);
    prefs->SetInt(PrefKeys::BestReplayScore(replay.levelName), score);
    return true;
}

}  // namespace orbitune
