#pragma once

#include "themes/ColorSet.h"

#include <memory>
#include <vector>

namespace orbitune {

// The authored list of colour sets, walked in order. Loaded from assets/themes
// (ThemeAssets); the designer's add and remove operations edit it in memory only.
class ColorSetData {
  public:
    std::vector<std::shared_ptr<ColorSet>> allColorSetData;

    int Count() const { return static_cast<int>(allColorSetData.size()); }
    // The entry at index, or null when index lies outside the list.
    std::shared_ptr<ColorSet> At(int index) const;
    bool Contains(const ColorSet& set) const;
    // Appends a copy.
    void Add(const ColorSet& set);
    // Removes every entry equal to set; returns how many went.
    int RemoveAll(const ColorSet& set);
};

}  // namespace orbitune
