#pragma once

#include "content/LevelSetup.h"
#include "data/NewLevelData.h"
#include "data/TimeStampRecorder.h"
#include "platform/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune {

class AudioSource;
class Lane;

// Hands out the current level's disk records in order and starts each released disk's
// flight. Finds a level by its song name and starts its preparation on the primary lane.
// Its authoring operations (bound to the editor's controls) rewrite the current level's
// disk list from a pasted string; the level's eight list strings stay as they were.
class LevelGenerator : public Component, public LevelSetup, public TimeStampRecorder {
  public:
    static inline LevelGenerator* Instance = nullptr;

    // Authoring values (level tools), scene-set or typed in by a designer.
    AudioSource* audioSource = nullptr;
    std::string dataString;
    int32_t startingIndexForMassEdits = 0;
    int32_t endingIndexForMassEdits = 0;
    std::vector<double> allTimeStamps;
    std::vector<Lane*> allLanes;

    // The level being played: a record of the song catalogue, found by name.
    NewLevelData* currentLevelData = nullptr;

    // Finds the first catalogue record named exactly levelName and starts its
    // preparation on the primary lane. A level with more records than the primary
    // lane's pool has disks is refused with an error and nothing of it is set up.
    void LoadLevelDataByName(const std::string& levelName) override;
    // Releases the next disk of `lane`.
    void GenerateDisk(Lane& lane);
    void ResetCurrentIndex() { _currentIndex = 0; }
    // The next record to hand out (the editor moves it when the song is moved).
    void SetCurrentIndex(int32_t index) { _currentIndex = index < 0 ? 0 : index; }

    int32_t currentIndex() const { return _currentIndex; }

    // --- authoring: each returns why it stopped (also logged), or success ---
    // Blank records, one per space-separated piece of dataString.
    LevelDataResult LoadDataFromString();
    // rotation / rotationIndex of records 0, 1, ... from the space-separated pieces.
    LevelDataResult LoadRotationDataFromString();
    LevelDataResult LoadRotationIndexDataFromString();
    // rotation / rotationIndex of the window's records from the comma-separated integers.
    LevelDataResult MassEditDiskRotation();
    LevelDataResult MassEditRotationIndexes();
    void MassEditDiskIndex();
    // The window's end: its start plus the number of comma-separated pieces.
    void SetEndIndexByData();
    // The next window starts where the last one ended.
    void IncreasePair();
    // Records the song time of audioSource.
    void AddCurrentTimeStamp() override;
    // All lanes' stamps, in ascending order.
    void GenerateTimeStampFromLanes();

    void Awake() override;
    void OnDestroy() override;

  private:
    const NewDiskData* NextRecord() const;
    enum class DiskField { Rotation, RotationIndex };
    LevelDataResult LoadFieldFromString(DiskField field, const char* operation);
    LevelDataResult MassEditField(DiskField field);
    LevelDataResult Stop(std::string error) const;

    // Position in currentLevelData.allDiskData of the next record to hand out.
    int32_t _currentIndex = 0;
};

}  // namespace orbitune
