#pragma once

#include "data/NewLevelData.h"
#include "platform/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// The song catalogue: the ordered level records and the current song, the record at the
// index stored under "Music". It only answers look-ups; "Music" is read afresh from the
// preferences store on every call, so a change is seen at once.
class SongsDataUpdater : public Component {
  public:
    static inline SongsDataUpdater* Instance = nullptr;

    std::vector<NewLevelData> allLevelData;  // set by the scene

    void Awake() override;
    void OnDestroy() override;

    // The current song. A stored index outside the list is logged and record 0 is used
    // instead; nullptr only when the catalogue is empty.
    NewLevelData* GetCurrentSongData();
    // Position of the record GetCurrentSongData gives; -1 when the catalogue is empty.
    int CurrentSongIndex();
    // The first record named exactly `name`, or nullptr.
    NewLevelData* FindByName(std::string_view name);
    // Number of records offered by the game (isDataLoaded).
    int OfferedCount() const;

    // The ownership key of the song at `position` (PrefKeys::SongOwned of its name); empty,
    // which the store refuses, when there is no catalogue or no song there.
    static std::string OwnedKey(int position);
    // Once per store: ownership kept by catalogue position (by earlier versions) is carried
    // over to the names of the songs at those positions now, so no player loses a song when
    // the catalogue changes later. Called once the catalogue holds the player's songs.
    void CarryOverOwnership();

  private:
    int StoredMusic();
    // Logs a problem once until it changes, so that a per-disk caller does not flood the log.
    void ReportOnce(std::string message);

    std::string _lastReport;
    bool _reportedNoStore = false;
};

}  // namespace orbitune
