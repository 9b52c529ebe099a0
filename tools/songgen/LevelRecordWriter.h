#pragma once

#include "LevelDesigner.h"
#include "SongStyle.h"

#include "data/NewLevelData.h"

#include <string>

namespace orbitune::songgen {

// The level record of one bundled song: catalogue fields, links relative to the content
// folder, the eight number lists and, through SetData, the disk list built from them.
// `packed` marks the song whose audio ships inside the record.
NewLevelData MakeLevelRecord(const SongStyle& style, const LevelDesign& design, bool packed,
                             std::string& error);

// Writes text to a file, replacing it; false and `error` on failure.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace orbitune::songgen
