#pragma once

#include "content/LevelSetup.h"
#include "platform/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune {

class AudioSource;
class Lane;
class NewLevelData;
struct NewDiskData;

// Hands out the current level's disk records in order and starts each released disk's
// flight. Finds a level by its song name and starts its preparation on the primary lane.
class LevelGenerator : public Component, public LevelSetup {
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

    int32_t currentIndex() const { return _currentIndex; }

    void Awake() override;
    void OnDestroy() override;

  private:
    const NewDiskData* NextRecord() const;

    // Position in currentLevelData.allDiskData of the next record to hand out.
    int32_t _currentIndex = 0;
};

}  // namespace orbitune
