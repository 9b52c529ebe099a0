/*
 * Releases pooled disks one at a time, each set up from the next record of the current level, and
 * rewrites those records from pasted text. LoadLevelDataByName chooses the level. GenerateDisk
 * then works with two separate positions: SongManager's laneIndex picks the disk and wraps round
 * the pool, while _currentIndex picks the record and runs on past the end. The text operations
 * share dataString and currentLevelData, and records must exist before values can be written into
 * them.
 */
#include "gameplay/LevelGenerator.h"

#include "content/SongsDataUpdater.h"
#include "data/DiskDebugTextController.h"
#include "data/LevelText.h"
#include "data/NewDiskData.h"
#include "data/NewLevelData.h"
#include "gameplay/Disk.h"
#include "gameplay/Lane.h"
#include "gameplay/Plateform.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"

#include <fmt/format.h>

#include <algorithm>

namespace orbitune {

namespace {
constexpr glm::vec3 ReleasePosition{0.0f, 0.0f, 50.0f};

// Returns a reference, so the text loaders can assign through it and share one loop for both
// fields.
float& FieldOf(NewDiskData& disk, bool rotation) {
    return rotation ? disk.rotation : disk.rotationIndex;
}
}  // namespace

void LevelGenerator::Awake() {
    ClaimSingleInstance(Instance, this);
    // The role goes only to the component that holds Instance, so a second generator does not
    // offer itself as well.
    if (Instance == this) {
        ProvideRole<LevelSetup>(engine(), this);
    }
}

void LevelGenerator::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
    WithdrawRole<LevelSetup>(engine(), this);
}

void LevelGenerator::LoadLevelDataByName(const std::string& levelName) {
    // The pointer is replaced before the test, so an unknown name leaves no current level:
    // NextRecord then returns null and the text loaders stop with an error.
    currentLevelData = SongsDataUpdater::Instance->FindByName(levelName);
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

// Only looks; GenerateDisk does the advancing. Null means no level is loaded or the records have
// run out. The pointer leads into allDiskData, so it must not be kept across an operation that
// refills that list.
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
    // The cursor belongs to the song manager but the pool to the lane passed in, so it may not fit
    // this pool: a cursor of 12 with 10 disks restarts at 0.
    if (song->laneIndex < 0 || song->laneIndex >= poolSize) {
        song->laneIndex = 0;
    }
    Disk* disk = lane.notes[static_cast<size_t>(song->laneIndex)];
    // With 10 disks the cursor goes 8, 9, 0. It moves before the null test below, so an empty
    // entry is passed over on the next call instead of blocking the lane. _currentIndex stays put
    // in that case, and the record goes to the next disk.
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
        // Without a record the disk takes the lane's index and keeps its present z rotation;
        // SetDiskData is not called.
        disk->index = lane.index;
        disk->SetRotation(disk->transform().rotation().z, 0.0f);
    }
    DiskDebugTextController::Instance->AddToTrace(disk->index);
    // Position and flight are set up before activation, so the disk does not first appear where it
    // was last left.
    disk->transform().SetLocalPosition(ReleasePosition);
    disk->StartNote();
    disk->gameObject().SetActive(true);
    // Reached only by a completed release. _currentIndex moves even when there was no record to
    // use.
    lane.spawnIndex += 1;
    _currentIndex += 1;
}

// --- authoring ---

LevelDataResult LevelGenerator::Stop(std::string error) const {
    // Logging comes first because the move on the next line gives the text away.
    Log::Error(error);
    return {std::move(error)};
}

LevelDataResult LevelGenerator::LoadDataFromString() {
    if (!currentLevelData) {
        return Stop("LoadDataFromString: no level is loaded");
    }
    // The old records are dropped, along with any values loaded into them, so this step comes
    // before the rotation loaders: they fill existing records and add none.
    currentLevelData->allDiskData.clear();
    for (size_t i = 0; i < LevelText::SplitAt(dataString, ' ').size(); ++i) {
        currentLevelData->allDiskData.push_back(NewDiskData{});
    }
    return {};
}

// Writes as it goes, without undoing: "90 45 x" sets records 0 and 1, then stops with an error at
// piece 2. With fewer pieces than records, the remaining records keep their values.
LevelDataResult LevelGenerator::LoadFieldFromString(DiskField field, const char* operation) {
    if (!currentLevelData) {
        return Stop(fmt::format("{}: no level is loaded", operation));
    }
    std::vector<NewDiskData>& records = currentLevelData->allDiskData;
    const std::vector<std::string_view> pieces = LevelText::SplitAt(dataString, ' ');
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (k >= records.size()) {
            return Stop(fmt::format("{}: piece {} has no record (the level has {})", operation, k,
                                    records.size()));
        }
        float value = 0.0f;
        if (!LevelText::ParseDecimalFloat(pieces[k], value)) {
            return Stop(fmt::format("{}: piece {} is not a decimal number: {}", operation, k,
                                    LevelText::Quoted(pieces[k])));
        }
        FieldOf(records[k], field == DiskField::Rotation) = value;
    }
    return {};
}

LevelDataResult LevelGenerator::LoadRotationDataFromString() {
    return LoadFieldFromString(DiskField::Rotation, "LoadRotationDataFromString");
}

LevelDataResult LevelGenerator::LoadRotationIndexDataFromString() {
    return LoadFieldFromString(DiskField::RotationIndex, "LoadRotationIndexDataFromString");
}

LevelDataResult LevelGenerator::MassEditField(DiskField field) {
    const char* operation =
        field == DiskField::Rotation ? "MassEditDiskRotation" : "MassEditRotationIndexes";
    if (!currentLevelData) {
        return Stop(fmt::format("{}: no level is loaded", operation));
    }
    std::vector<NewDiskData>& records = currentLevelData->allDiskData;
    const std::vector<std::string_view> pieces = LevelText::SplitAt(dataString, ',');
    // Positions are held in 64 bits, so adding a piece number to a large start cannot overflow,
    // and a negative start is still seen as negative by the range test.
    const int64_t count = static_cast<int64_t>(records.size());
    const int64_t m = startingIndexForMassEdits;
    for (int64_t k = 0; k < static_cast<int64_t>(pieces.size()); ++k) {
        const int64_t record = m + k;
        if (record < 0 || record >= count) {
            return Stop(fmt::format("{}: there is no record {} (the level has {})", operation,
                                    record, count));
        }
        int32_t value = 0;
        if (!LevelText::ParseInt32(pieces[static_cast<size_t>(k)], value)) {
            return Stop(fmt::format("{}: value {} for record {} is not a whole number: {}",
                                    operation, k, record,
                                    LevelText::Quoted(pieces[static_cast<size_t>(k)])));
        }
        FieldOf(records[static_cast<size_t>(record)], field == DiskField::Rotation) =
            static_cast<float>(value);
        // Leaving here after the last record means surplus pieces are ignored, where
        // LoadFieldFromString reports them. The range error above is therefore met only when the
        // start itself lies outside the list. The test follows the write, so a record at the end
        // index is still written if a piece remains for it.
        if (record + 1 == count || record + 1 > endingIndexForMassEdits) {
            break;
        }
    }
    return {};
}

LevelDataResult LevelGenerator::MassEditDiskRotation() {
    Log::Info("Mass Editing Disk Rotation.");
    return MassEditField(DiskField::Rotation);
}

LevelDataResult LevelGenerator::MassEditRotationIndexes() {
    Log::Info("Mass Editing Rotation Indexes.");
    return MassEditField(DiskField::RotationIndex);
}

void LevelGenerator::MassEditDiskIndex() {
    Log::Info("Mass Editing Disk Index");
}

// A start of 10 with "1,2,3" gives an end of 13, one past the last record those pieces fill.
void LevelGenerator::SetEndIndexByData() {
    const auto pieces = static_cast<int32_t>(LevelText::SplitAt(dataString, ',').size());
    endingIndexForMassEdits = startingIndexForMassEdits + pieces;
}

// Counts the pieces dataString holds at the time of the call, so the next text has to be in place
// first: after a window of 10 to 13, "5,6" gives 13 to 15.
void LevelGenerator::IncreasePair() {
    startingIndexForMassEdits = endingIndexForMassEdits;
    SetEndIndexByData();
}

void LevelGenerator::AddCurrentTimeStamp() {
    if (!audioSource) {
        Log::Error("AddCurrentTimeStamp: the level generator has no audio source");
        return;
    }
    // Stamps are kept in the order of the calls; nothing sorts them here.
    allTimeStamps.push_back(audioSource->time());
}

void LevelGenerator::GenerateTimeStampFromLanes() {
    // Stamps recorded by AddCurrentTimeStamp are discarded too.
    allTimeStamps.clear();
    for (const Lane* lane : allLanes) {
        if (lane) {
            allTimeStamps.insert(allTimeStamps.end(), lane->timeStamps.begin(),
                                 lane->timeStamps.end());
        }
    }
    // Lanes are appended one after another, so stamps of 1 and 3 from one lane and 2 from the next
    // only become 1, 2, 3 here. Equal stamps are all kept.
    std::sort(allTimeStamps.begin(), allTimeStamps.end());
}

}  // namespace orbitune
