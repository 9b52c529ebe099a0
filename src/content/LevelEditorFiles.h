#pragma once

#include "data/NewLevelData.h"

#include <filesystem>
#include <map>
#include <string>

namespace orbitune {

// Where the level editor reads and writes a level, and where the game finds the designer's
// edits. Bundled levels stay untouched unless the designer asks to overwrite them: saves
// go to a copy in the player's data folder,
// "<data>/levels/<key>.json", and the exported exchange form next to it as
// "<key>.exchange.json". The key is unique to each song: a bundled level's file name
// ("ion-drift"), or for any other song "own/" and its name's letters with the name's hash
// ("own/ion-drift-1c0d5b2e"), so a player's song never shares a file with a bundled one.
class LevelEditorFiles {
  public:
    LevelEditorFiles(std::filesystem::path assetsDir, std::filesystem::path dataDir);

    // The bundled asset of the level with this name (from the catalogue file); empty when
    // the level is not one of the bundled ones.
    std::filesystem::path BundledFile(const std::string& levelName) const;
    std::filesystem::path CopyFile(const std::string& levelName) const;
    std::filesystem::path ExportFile(const std::string& levelName) const;
    // Where a copy of a song that is not bundled was saved before keys were unique
    // ("<data>/levels/<letters of its name>.json"); empty for a bundled level.
    std::filesystem::path EarlierCopyFile(const std::string& levelName) const;

    static constexpr const char* OwnSongsFolder = "own";

    // Plays the saved copy of `record` instead of the level it came with: takes the copy's
    // flight time, overrides, disk list and lists and names the copy in record.editedCopy.
    // A copy that cannot be read, is another song's or does not pass the level checks is
    // left alone (logged) and the record keeps its level.
    bool AdoptSavedCopy(NewLevelData& record) const;
    // Takes the bundled level's disks back into `record` (the saved copy stays on disk).
    LevelDataResult TakeBundled(NewLevelData& record) const;
    // Deletes the saved copy of the level (and of an earlier key), if there is one.
    LevelDataResult RemoveCopy(const std::string& levelName) const;

    // The level as saved: its eight lists written from its disk list, so that the lists,
    // the stored disk list and the exchange form agree.
    static NewLevelData WithListsFromDisks(const NewLevelData& level);

    // Writes text to path through a file aside, renamed over it: an interrupted save
    // leaves the last good file. Creates the folder.
    static LevelDataResult WriteFile(const std::filesystem::path& path, const std::string& text);

  private:
    std::filesystem::path FileKey(const std::string& levelName) const;
    static std::string Slug(const std::string& levelName);

    std::filesystem::path _assetsDir;
    std::filesystem::path _dataDir;
    std::map<std::string, std::filesystem::path> _bundled;  // level name -> asset file
};

}  // namespace orbitune
