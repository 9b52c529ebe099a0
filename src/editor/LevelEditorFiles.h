#pragma once

#include "data/NewLevelData.h"

#include <filesystem>
#include <map>
#include <string>

namespace orbitune {

// Where the level editor reads and writes a level. Bundled levels stay untouched unless
// the designer asks to overwrite them: saves go to a copy in the player's data folder,
// "<data>/levels/<file>.json" (the bundled file's name, or one made from the song's name),
// and the exported exchange form next to it as "<file>.exchange.json".
class LevelEditorFiles {
  public:
    LevelEditorFiles(std::filesystem::path assetsDir, std::filesystem::path dataDir);

    // The bundled asset of the level with this name (from the catalogue file); empty when
    // the level is not one of the bundled ones.
    std::filesystem::path BundledFile(const std::string& levelName) const;
    std::filesystem::path CopyFile(const std::string& levelName) const;
    std::filesystem::path ExportFile(const std::string& levelName) const;

    // The level as saved: its eight lists written from its disk list, so that the lists,
    // the stored disk list and the exchange form agree.
    static NewLevelData WithListsFromDisks(const NewLevelData& level);

    // Writes text to path through a file aside, renamed over it: an interrupted save
    // leaves the last good file. Creates the folder.
    static LevelDataResult WriteFile(const std::filesystem::path& path, const std::string& text);

  private:
    std::string FileStem(const std::string& levelName) const;

    std::filesystem::path _assetsDir;
    std::filesystem::path _dataDir;
    std::map<std::string, std::filesystem::path> _bundled;  // level name -> asset file
};

}  // namespace orbitune
