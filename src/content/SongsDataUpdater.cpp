/*
 * Turns the stored song number into a usable position in allLevelData, looks songs up by name and
 * moves ownership from positions to names. StoredMusic reads the number, CurrentSongIndex fits it
 * to the list and GetCurrentSongData turns it into a pointer. The pointers handed out point into
 * the vector itself, so adding or removing records can leave them dangling. OwnedKey is static and
 * goes through Instance, so it finds songs only once Awake has claimed that.
 */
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
    // The sign is tested before the cast, since a negative number would turn into a huge unsigned
    // one. With 5 songs, 4 is returned as it is, while 5 or -1 falls through to song 0.
    if (music >= 0 && static_cast<size_t>(music) < allLevelData.size()) {
        // A good index forgets the last report, so the same problem is logged again if it comes
        // back.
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

std::string SongsDataUpdater::OwnedKey(int position) {
    const SongsDataUpdater* catalogue = Instance;
    if (!catalogue || position < 0 ||
        static_cast<size_t>(position) >= catalogue->allLevelData.size()) {
        Log::Error("There is no song at position " + std::to_string(position) + " to own");
        return "";
    }
    return PrefKeys::SongOwned(catalogue->allLevelData[static_cast<size_t>(position)].Name);
}

void SongsDataUpdater::CarryOverOwnership() {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs || ReadPref(*prefs, PrefKeys::SongOwnershipByName) == 1) {
        return;
    }
    int carried = 0;
    for (size_t i = 0; i < allLevelData.size(); ++i) {
        const std::string old = PrefKeys::SongOwnedAtPosition(static_cast<int>(i));
        const std::string key = PrefKeys::SongOwned(allLevelData[i].Name);
        // Only a 1 at the old position is carried, and the old key is left in place.
        if (!key.empty() && prefs->GetInt(old, 0) == 1) {
            prefs->SetInt(key, 1);
            ++carried;
        }
    }
    // In the same frame as the keys it carried: the store commits all of it or none.
    WritePref(*prefs, PrefKeys::SongOwnershipByName, 1);
    if (carried > 0) {
        Log::Info("Song ownership is kept by name from now on (" + std::to_string(carried) +
                  " songs carried over)");
    }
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
