/*
 * Implements the operations on the colour-set list: bounds-checked access hands out the shared
 * entries themselves, Add stores copies, and search and removal compare by value and skip null
 * entries.
 */
#include "themes/ColorSetData.h"

#include <algorithm>

namespace orbitune {

std::shared_ptr<ColorSet> ColorSetData::At(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return allColorSetData[static_cast<size_t>(index)];
}

bool ColorSetData::Contains(const ColorSet& set) const {
    return std::any_of(allColorSetData.begin(), allColorSetData.end(),
                       [&](const auto& entry) { return entry && *entry == set; });
}

void ColorSetData::Add(const ColorSet& set) {
    allColorSetData.push_back(std::make_shared<ColorSet>(set));
}

int ColorSetData::RemoveAll(const ColorSet& set) {
    auto before = allColorSetData.size();
    // Later entries move down. Two matches among five leave three and return 2.
    std::erase_if(allColorSetData, [&](const auto& entry) { return entry && *entry == set; });
    return static_cast<int>(before - allColorSetData.size());
}

}  // namespace orbitune
