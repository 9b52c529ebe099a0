/*
 * Prepares a level's disks ahead of play and then decides, frame by frame, when the next one is
 * due. The preparation is a routine spread over frames: it fills the pool and the arrival times in
 * record order, growing the pool if the level needs it, and ends by applying the look and opening
 * the play screen. During play Update compares the song clock with the arrival time at spawnIndex
 * and hands a due release to LevelGenerator. Pool order and time order must stay in step, since
 * both follow the record number.
 */
#include "gameplay/Lane.h"

#include "content/SongParticleLoader.h"
#include "content/SongsDataUpdater.h"
#include "data/NewDiskData.h"
#include "data/NewLevelData.h"
#include "data/PrefKeys.h"
#include "gameplay/Disk.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/ParticleManager.h"
#include "gameplay/Run.h"
#include "gameplay/RunHud.h"
#include "gameplay/SongManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorSelector.h"
#include "themes/PipeMaterialChanger.h"

#include <fmt/format.h>

namespace orbitune {

bool Lane::isPreparing() const {
    // The handle stays set after the routine has finished, so the scheduler is asked as well.
    return _preparation && engine().routines().IsRunning(_preparation);
}

void Lane::SetCurrentLevelTimeStamps() {
    // Two preparations running together would both append to timeStamps and set up the same disks.
    if (isPreparing()) {
        StopCoroutine(_preparation);
    }
    _preparation = StartCoroutine(PrepareLevel());
    if (!_preparation && !gameObject().activeInHierarchy()) {
        Log::Error("Lane " + gameObject().name + " is inactive; the level cannot be prepared");
    }
}

void Lane::ClearAllTimeStamps() {
    timeStamps.clear();
}

// Sets every disk of the level up once, one record per frame, so that no disk is built
// during play; then restores the colour set the run starts with and shows the play screen.
Routine Lane::PrepareLevel() {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    // Setting up colour changers advances the stored colour set, so the index is kept here and
    // written back after the loop.
    const int32_t keptColorSet = prefs ? ReadPref(*prefs, PrefKeys::ColorSetIndex) : 0;
    SongManager::Instance->laneIndex = 0;
    timeStamps.clear();

    const NewLevelData* song = SongsDataUpdater::Instance->GetCurrentSongData();
    if (!song) {
        Log::Error("Level preparation: there is no current song to prepare");
        co_return;
    }
    // A copy, because the loop is suspended after each record and must not depend on the
    // catalogue's list staying unchanged meanwhile.
    const std::vector<NewDiskData> records = song->allDiskData;
    // PoolIsWhole accepts an empty pool, so that case is tested here: GrowPool needs at least one
    // disk to copy. A level without records passes even with an empty pool.
    if (!PoolIsWhole() || (notes.empty() && !records.empty())) {
        Log::Error(
            fmt::format("Level \"{}\": lane {} has no usable pool; the level is not prepared",
                        song->Name, index));
        co_return;
    }
    DeactivatePool();
    _preparedRecords = 0;
    _recordsToPrepare = records.size();

    for (size_t i = 0; i < records.size(); ++i) {
        // GrowPool appends one disk, so the pool keeps pace with i: with 10 disks and 12 records,
        // records 10 and 11 each add one.
        const NewDiskData& record = records[i];
        // A level longer than the pool grows it here, one disk with each record.
        Disk* disk = i < notes.size() ? notes[i] : GrowPool();
        if (!disk) {
            Log::Error(fmt::format("Level \"{}\": lane {} could not grow its pool past {} disks",
                                   song->Name, index, notes.size()));
            co_return;
        }
        // The record must be set before CreateDisk, which builds the ring from it.
        disk->SetDiskData(record.type, record.color, record.supplyNumber, record.supplySpace,
                          record.areaAngle);
        disk->CreateDisk();
        timeStamps.push_back(static_cast<double>(record.timeStamp));
        // Updated before the wait, so that preparation() reports this record as done during the
        // pause.
        _preparedRecords = i + 1;
        co_await NextFrame();
    }

    // The kept index goes back before ApplyLevelLook has the selector take up the current set.
    if (prefs) {
        WritePref(*prefs, PrefKeys::ColorSetIndex, keptColorSet);
    }
    Log::Info(fmt::format("Current Color Value is {}", keptColorSet));
    ApplyLevelLook();

    // Looked up again because many frames may have passed since the routine began.
    const NewLevelData* current = SongsDataUpdater::Instance->GetCurrentSongData();
    if (current) {
        SongManager::Instance->noteTime = current->NoteTime;
    }
    const Run run(engine());
    run.SwitchScreen(Screen::PlayScreen);
    if (RunHud* hud = run.hud()) {
        hud->OfferReward();
    }
    SongParticleLoader::Instance->SetParticleSongData();
}

bool Lane::PoolIsWhole() const {
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!notes[i]) {
            Log::Error(fmt::format("Lane {}: pool entry {} holds no disk", index, i));
            return false;
        }
    }
    return true;
}

// A copy of the pool's last disk, next to it and inactive like it (the preparation has
// just deactivated the pool), numbered after it.
Disk* Lane::GrowPool() {
    GameObject& last = notes.back()->gameObject();
    GameObject* copy = gameObject().scene().Instantiate(last, last.transform().parent());
    Disk* disk = copy ? copy->GetComponent<Disk>() : nullptr;
    if (!disk) {
        return nullptr;
    }
    copy->SetActive(false);
    // Both the number and the name use the size before the append: in a pool of 10, entries 0 to
    // 9, the new disk gets index 10 and the name Disk10.
    disk->index = static_cast<int32_t>(notes.size());
    copy->name = "Disk" + std::to_string(notes.size());
    notes.push_back(disk);
    return disk;
}

LanePreparation Lane::preparation() const {
    // The counters keep their last values after the routine ends, so they are reported only while
    // it runs.
    if (!isPreparing()) {
        return {};
    }
    return {true, _preparedRecords, _recordsToPrepare};
}

void Lane::DeactivatePool() {
    for (Disk* disk : notes) {
        if (disk) {
            disk->gameObject().SetActive(false);
        }
    }
}

// The run starts with the colour set that was current before the preparation; the
// colour changers set up on the way have given theirs back.
void Lane::ApplyLevelLook() {
    ColorSelector* selector = ColorSelector::Instance;
    if (!selector) {
        return;
    }
    // Must come before currentColorSet is read below, so that the colours used belong to the
    // restored index.
    selector->SetCurrentColorSet();
    const ColorSet& set = *selector->currentColorSet;
    ParticleManager::Instance->currentParticleColor = set.playerColor;
    PipeMaterialChanger* pipes = PipeMaterialChanger::Instance;
    pipes->ChangePipeMaterial(set.pipeMaterialIndex);
    pipes->ChangePipeMaterialColor(set.playerColor, false);
}

bool Lane::IsReleaseDue() const {
    // Covers a level without times and the end of the list, where nothing is left to release.
    if (spawnIndex < 0 || static_cast<size_t>(spawnIndex) >= timeStamps.size()) {
        return false;
    }
    const float clock = SongManager::GetAudioSourceTime();
    const double noteTime = SongManager::Instance->noteTime;
    const bool recovering =
        GameManager::instance && GameManager::instance->isRecoveringFromGameOver();
    // With an arrival at 10.0 and a noteTime of 2.0, the disk is due once the clock reaches 8.0. A
    // clock of exactly 0 releases nothing; otherwise an arrival at 1.5 would already be due there,
    // as 1.5 - 2.0 is below 0.
    return timeStamps[static_cast<size_t>(spawnIndex)] - noteTime <= static_cast<double>(clock) &&
           clock != 0.0f && !recovering;
}

void Lane::Update() {
    // Nothing here advances spawnIndex, so the release has to move it on; otherwise the same entry
    // would be due again on the next frame.
    if (IsReleaseDue() && LevelGenerator::Instance) {
        LevelGenerator::Instance->GenerateDisk(*this);
    }
}

}  // namespace orbitune
