#include "content/SongsDataUpdater.h"

#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"

#include <algorithm>
#include <string>

namespace orbitune {

void SongsDataUpdater::Awake() {
    ClaimSingleInstance(Instance, this);
}

void SongsDataUpdater::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

NewLevelData* SongsDataUpdater::GetCurrentSongData() {
    const int index = CurrentSongIndex();
    return index < 0 ? nullptr : &allLevelData[static_cast<size_t>(index)];
}

int SongsDataUpdater::CurrentSongIndex() {
    const int music = StoredMusic();
    if (allLevelData.empty()) {
        ReportOnce("SongsDataUpdater: the catalogue is empty; there is no current song");
        return -1;
    }
    if (music >= 0 && static_cast<size_t>(music) < allLevelData.size()) {
        _lastReport.clear();
        return music;
    }
    ReportOnce("SongsDataUpdater: stored \"Music\" " + std::to_string(music) +
               " is outside the catalogue of " + std::to_string(allLevelData.size()) +
               " songs; using song 0");
    return 0;
}

NewLevelData* SongsDataUpdater::FindByName(std::string_view name) {
    const auto found = std::find_if(allLevelData.begin(), allLevelData.end(),
                                    [&](const NewLevelData& level) { return level.Name == name; });
    return found == allLevelData.end() ? nullptr : &*found;
}

int SongsDataUpdater::OfferedCount() const {
    return static_cast<int>(
        std::count_if(allLevelData.begin(), allLevelData.end(),
                      [](const NewLevelData& level) { return level.isDataLoaded; }));
}

int SongsDataUpdater::StoredMusic() {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (prefs != nullptr) {
        return ReadPref(*prefs, PrefKeys::Music);
    }
    if (!_reportedNoStore) {
        _reportedNoStore = true;
        Log::Error("SongsDataUpdater: no preferences store; the current song is song 0");
    }
    return 0;
}

void SongsDataUpdater::ReportOnce(std::string message) {
    if (message != _lastReport) {
        Log::Error(message);
        _lastReport = std::move(message);
    }
}

}  // namespace orbitune
