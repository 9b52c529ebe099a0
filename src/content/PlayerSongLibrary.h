#pragma once

#include "data/MusicLevelDesigner.h"
#include "data/NewLevelData.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orbitune {

// The player's own songs, kept with the player's data: for each, a copy of the MP3 and the
// level made from it, in "<dataDir>/songs/", listed in the order they were added in
// "songs/library.json". A song is known by its bytes, so adding the same file again
// reuses its level instead of making it anew.
class PlayerSongLibrary {
  public:
    struct AddResult {
        std::optional<NewLevelData> level;  // set exactly when `error` is empty
        std::string error;
        bool reused = false;  // the level was already kept from an earlier launch
    };

    explicit PlayerSongLibrary(std::filesystem::path dataDir);

    // Makes (or finds) the level of the MP3 at `mp3`. Names that a bundled song or an
    // earlier player song already has get a number, so names stay unique. Problems are
    // logged and returned; nothing kept before is lost.
    // Any thread: it touches only the files of the folder. `limits` caps the decoded sound.
    AddResult Add(const std::filesystem::path& mp3, LevelDifficulty difficulty,
                  const std::vector<std::string>& takenNames, DecodeLimits limits = {});

    // Every kept song's level, in the order added; a broken one is logged and left out.
    std::vector<NewLevelData> LoadAll() const;

    const std::filesystem::path& folder() const { return _folder; }

  private:
    std::vector<std::string> ListedFiles() const;
    // When the list is damaged: every level file of the folder, by name.
    std::vector<std::string> FilesInFolder() const;
    bool WriteList(const std::vector<std::string>& files, std::string& error) const;

    std::filesystem::path _folder;
};

}  // namespace orbitune
