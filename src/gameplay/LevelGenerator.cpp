#include "gameplay/LevelGenerator.h"

#include "content/SongsDataUpdater.h"
#include "data/NewDiskData.h"
#include "data/NewLevelData.h"
#include "gameplay/Disk.h"
#include "gameplay/Lane.h"
#include "gameplay/Plateform.h"
#include "gameplay/SongManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"

#include <fmt/format.h>

namespace orbitune {

namespace {
constexpr glm::vec3 ReleasePosition{0.0f, 0.0f, 50.0f};
}  // namespace

void LevelGenerator::Awake() {
    ClaimSingleInstance(Instance, this);
    if (Instance == this) {
        ProvideRole<LevelSetup>(engine(), this);
    }
}

void LevelGenerator::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
    WithdrawRole<LevelSetup>(engine(), this);
}

void LevelGenerator::LoadLevelDataByName(const std::string& levelName) {
    currentLevelData =
        SongsDataUpdater::Instance ? SongsDataUpdater::Instance->FindByName(levelName) : nullptr;
    if (!currentLevelData) {
        Log::Warning(fmt::format("No level named \"{}\" in the song catalogue", levelName));
        return;
    }
    Plateform* platform = Plateform::Instance;
    if (!platform || !platform->primaryLane) {
        Log::Error(
            fmt::format("Level \"{}\": there is no primary lane to prepare it on", levelName));
        return;
    }
    // A level longer than the pool grows it during the preparation.
    platform->SetPrimaryLaneTimeStamps();
}

const NewDiskData* LevelGenerator::NextRecord() const {
    if (!currentLevelData || _currentIndex < 0 ||
        static_cast<size_t>(_currentIndex) >= currentLevelData->allDiskData.size()) {
        return nullptr;
    }
    return &currentLevelData->allDiskData[static_cast<size_t>(_currentIndex)];
}

void LevelGenerator::GenerateDisk(Lane& lane) {
    SongManager* song = SongManager::Instance;
    const int poolSize = static_cast<int>(lane.notes.size());
    if (!song || poolSize == 0) {
        Log::Error(fmt::format("Lane {} cannot release a disk: {}", lane.index,
                               song ? "its pool is empty" : "there is no song manager"));
        return;
    }
    if (song->laneIndex < 0 || song->laneIndex >= poolSize) {
        song->laneIndex = 0;
    }
    Disk* disk = lane.notes[static_cast<size_t>(song->laneIndex)];
    song->laneIndex = song->laneIndex == poolSize - 1 ? 0 : song->laneIndex + 1;
    if (!disk) {
        Log::Error(fmt::format("Lane {}: pool entry holds no disk", lane.index));
        return;
    }

    if (const NewDiskData* record = NextRecord()) {
        disk->SetDiskData(record->type, record->color, record->supplyNumber, record->supplySpace,
                          record->areaAngle);
        disk->SetRotation(record->rotation, record->rotationIndex);
    } else {
        disk->index = lane.index;
        disk->SetRotation(disk->transform().rotation().z, 0.0f);
    }
    disk->transform().SetLocalPosition(ReleasePosition);
    disk->StartNote();
    disk->gameObject().SetActive(true);
    lane.spawnIndex += 1;
    _currentIndex += 1;
}

}  // namespace orbitune
