#pragma once

#include "data/NewLevelData.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbitune::leveltool {

// The three forms a level is kept in: the authoring text (tab-separated columns, records
// split by the letter n), the JSON exchange form, and the level asset the game reads.
enum class LevelForm { Text, Json, Asset };

bool ParseForm(std::string_view name, LevelForm& out);
// JSON with a disk list is an asset, other JSON the exchange form, anything else text.
LevelForm DetectForm(std::string_view content);

struct LevelReadOutcome {
    NewLevelData level;
    std::vector<std::string> errors;  // every problem found, each naming where it is
    bool readable = false;            // false when nothing could be made of the input
};

// Reads any form and reports every problem: a broken JSON or asset field, every list piece
// that does not parse, a stored disk list that disagrees with the lists, a text record with
// too few columns.
LevelReadOutcome ReadAnyForm(std::string_view content, std::string_view sourceName);

std::string WriteForm(const NewLevelData& level, LevelForm form);

}  // namespace orbitune::leveltool
