/*
 * Keeps undo and redo as two stacks of whole disk lists: Record stores the list from before an
 * edit and drops everything undone, while Undo and Redo swap a stored list with the caller's and
 * move the step to the other stack.
 */
#include "editor/LevelHistory.h"

namespace orbitune {

void LevelHistory::Record(const std::string& action, std::vector<NewDiskData> before,
                          const std::string& mergeKey) {
    _future.clear();
    if (!mergeKey.empty() && !_past.empty() && _past.back().mergeKey == mergeKey) {
        return;  // the step's starting point is the one already kept
    }
    _past.push_back({action, std::move(before), mergeKey});
    // At 200 steps, the 201st pushes out the oldest.
    if (_past.size() > MaxSteps) {
        _past.pop_front();
    }
}

bool LevelHistory::Undo(std::vector<NewDiskData>& disks, std::string& action) {
    if (_past.empty()) {
        return false;
    }
    Step step = std::move(_past.back());
    _past.pop_back();
    action = step.action;
    std::swap(step.disks, disks);
    // Without its key, a step that is later redone cannot absorb new typing into the same cell.
    step.mergeKey.clear();
    _future.push_back(std::move(step));
    return true;
}

bool LevelHistory::Redo(std::vector<NewDiskData>& disks, std::string& action) {
    if (_future.empty()) {
        return false;
    }
    Step step = std::move(_future.back());
    _future.pop_back();
    action = step.action;
    std::swap(step.disks, disks);
    _past.push_back(std::move(step));
    return true;
}

void LevelHistory::Clear() {
    _past.clear();
    _future.clear();
}

}  // namespace orbitune
