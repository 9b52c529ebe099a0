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

// The text form writes the authoring text itself when it builds exactly the level's lists
// (so the columns the game does not read survive), else the text the lists give.
std::string WriteForm(const NewLevelData& level, LevelForm form);

// The fields of level that do not come back when it is written in form and read again
// (the JSON form has no flags, packed clip or authoring text; the text form only the lists).
std::vector<std::string> LostFields(const NewLevelData& level, LevelForm form);

const char* FormName(LevelForm form);

}  // namespace orbitune::leveltool
