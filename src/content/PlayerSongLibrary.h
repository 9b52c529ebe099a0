#pragma once

#include "data/MusicLevelDesigner.h"
#include "data/NewLevelData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orbitune {

// The player's own songs, kept with the player's data: for each, a copy of the MP3 and the
// level made from it, in "<dataDir>/songs/", listed in the order they were added in
// "songs/library.json". A level names its MP3 by its file name in that folder, so the data
// folder may move (levels kept with an absolute "file://" address are rewritten when read).
// A song is known by its bytes, so adding the same file again reuses its level instead of
// making it anew; it has one entry whatever its difficulty: adding it at another one puts
// that level in its place. Its title, artist and cover come from its tags when it has them.
class PlayerSongLibrary {
  public:
    struct AddResult {
        std::optional<NewLevelData> level;  // set exactly when `error` is empty
        std::string error;
        bool reused = false;  // the level was already kept from an earlier launch
        // The name the song had at the difficulty it replaces (empty when it is new).
        std::string replacedName;
    };

    // The largest song the game loads unless its settings say otherwise (http.maxSongBytes).
    static constexpr std::int64_t DefaultMaxBytes = 64 * 1024 * 1024;
    // What a song is called when its file's name gives nothing to call it by.
    static constexpr const char* DefaultSongName = "My song";

    explicit PlayerSongLibrary(std::filesystem::path dataDir);

    // Makes (or finds) the level of the MP3 at `mp3`: a regular file of at most `maxBytes`
    // (0: DefaultMaxBytes), refused before it is read when larger. The song is named after
    // its title tag or else the file, cleaned (CleanName); names that a bundled song or an earlier
    // player song already has get a number, so names stay unique. Problems are logged and returned;
    // nothing kept before is lost.
    // Any thread: it touches only the files of the folder. `limits` caps the decoded sound.
    AddResult Add(const std::filesystem::path& mp3, LevelDifficulty difficulty,
                  const std::vector<std::string>& takenNames, DecodeLimits limits = {},
                  std::int64_t maxBytes = 0);

    // Every kept song's level, in the order added, its sound's address resolved in the
    // folder; a broken one, or one whose MP3 is missing, is logged and left out.
    std::vector<NewLevelData> LoadAll() const;

    // The difficulty a kept song is played at, from its entry in the list; nothing for a
    // song that is not one of the folder's.
    std::optional<LevelDifficulty> DifficultyOf(const NewLevelData& level) const;
    // The kept MP3 of a song of the folder, to make its level again (empty when it has none).
    std::filesystem::path SongFileOf(const NewLevelData& level) const;

    // A file's name as a song's name: control characters as spaces, runs of spaces as one,
    // no trailing space; a name of dots alone is no name (empty).
    static std::string CleanName(const std::string& name);

    const std::filesystem::path& folder() const { return _folder; }

  private:
    std::vector<std::string> ListedFiles() const;
    // When the list is damaged: every level file of the folder, by name.
    std::vector<std::string> FilesInFolder() const;
    bool WriteList(const std::vector<std::string>& files, std::string& error) const;
    void Migrate(NewLevelData& level, const std::string& levelFile) const;
    bool ResolveSongFile(NewLevelData& level) const;
    void ResolveCover(NewLevelData& level) const;
    std::optional<NewLevelData> KeptLevel(const std::string& levelFile,
                                          const std::filesystem::path& mp3) const;
    std::string SongUrl(const std::string& fileName) const;

    std::filesystem::path _folder;
};

}  // namespace orbitune
