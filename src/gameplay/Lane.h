#pragma once

#include "platform/Component.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbitune {

class Disk;
struct NewDiskData;

// Where a running level preparation stands, for the splash screen.
struct LanePreparation {
    bool running = false;
    size_t prepared = 0;
    size_t total = 0;
};

// A lane: a pool of disk objects and the arrival times of the current level. Each frame
// it compares the song clock with the next arrival time less the flight time and, when
// due, has the level generator release its next disk (at most one per frame).
class Lane : public Component {
  public:
    // Scene-set lane number; given to a disk released without a record.
    int32_t index = 0;
    // Scene-set pool, reused in turn. The preparation of a level with more records than
    // the pool has disks grows it with copies of its last disk.
    std::vector<Disk*> notes;
    // Arrival times in seconds, in record order.
    std::vector<double> timeStamps;
    // Position in timeStamps of the next disk to release.
    int32_t spawnIndex = 0;
    int32_t inputIndex = 0;  // not read

    // Starts the level preparation (one record per frame) and returns at once. A
    // preparation still running is stopped first.
    void SetCurrentLevelTimeStamps();
    void ClearAllTimeStamps();

    // True while the level preparation runs.
    bool isPreparing() const;
    LanePreparation preparation() const;

    void Update() override;

  private:
    Routine PrepareLevel();
    bool PoolIsWhole() const;
    Disk* GrowPool();
    void DeactivatePool();
    void ApplyLevelLook();
    bool IsReleaseDue() const;

    RoutineHandle _preparation;
    size_t _preparedRecords = 0;
    size_t _recordsToPrepare = 0;
};

}  // namespace orbitune
