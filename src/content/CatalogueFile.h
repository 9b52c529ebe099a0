#pragma once

#include "data/NewLevelData.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// What loading the catalogue gave: the records in catalogue order and every problem found.
struct CatalogueLoadResult {
    std::vector<NewLevelData> levels;
    std::vector<std::string> errors;  // each one was also logged

    bool ok() const { return errors.empty(); }
};

// The song catalogue file, assets/catalogue.json: {"songs": ["levels/<file>.json", ...]},
// level asset paths relative to assets/, in catalogue order.
//
// On load, a level file that cannot be read is left out (the songs after it move up one
// position) and a catalogue file that cannot be read gives no songs. Broken invariants
// (duplicate names, offered songs that are not the first records, no song offered) are
// reported but the list is kept as loaded, so the game still starts.
namespace CatalogueFile {

inline constexpr std::string_view FileName = "catalogue.json";

CatalogueLoadResult Load(const std::filesystem::path& assetsDir);

// Checks the invariants the game relies on; returns one text per broken one, each logged.
std::vector<std::string> CheckInvariants(const std::vector<NewLevelData>& levels);

// The catalogue file's text for the given level paths (relative to assets/).
std::string Write(const std::vector<std::string>& levelPaths);

}  // namespace CatalogueFile

}  // namespace orbitune
