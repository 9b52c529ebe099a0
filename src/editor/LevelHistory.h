#pragma once

#include "data/NewDiskData.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace orbitune {

// Undo and redo of the edited level: each step keeps the disk list as it was before the
// step and the step's name. Typing into one cell is one step: a change of the same cell
// right after the last one joins it.
class LevelHistory {
  public:
    static constexpr size_t MaxSteps = 200;

    // Keeps `before` as the state to go back to for the step `action`. A step of the same
    // `mergeKey` (not empty) as the last, with nothing undone in between, joins it.
    void Record(const std::string& action, std::vector<NewDiskData> before,
                const std::string& mergeKey = {});
    // Gives the disks to go back to (and keeps `current` for a redo); false when there is
    // nothing to undo. `action` names the step undone.
    bool Undo(std::vector<NewDiskData>& disks, std::string& action);
    bool Redo(std::vector<NewDiskData>& disks, std::string& action);
    void Clear();

    bool canUndo() const { return !_past.empty(); }
    bool canRedo() const { return !_future.empty(); }

  private:
    struct Step {
        std::string action;
        std::vector<NewDiskData> disks;
        std::string mergeKey;
    };
    std::deque<Step> _past;
    std::vector<Step> _future;
};

}  // namespace orbitune
