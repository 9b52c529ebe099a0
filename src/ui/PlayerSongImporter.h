#pragma once

#include "content/PlayerSongLibrary.h"
#include "data/MusicLevelDesigner.h"
#include "platform/Component.h"
#include "platform/Event.h"

#include <memory>
#include <optional>
#include <string>

namespace orbitune {

class BackgroundTask;

// Adds a song of the player's own while the game runs: makes its level off the main thread
// with the player's song library, then puts the record after the others in the catalogue,
// gives it to the player and adds its panel to the song shop. One song at a time.
class PlayerSongImporter : public Component {
  public:
    static inline PlayerSongImporter* Instance = nullptr;

    struct Outcome {
        bool added = false;
        bool reused = false;  // the song was kept from before
        int position = -1;    // its catalogue position when added
        std::string songName;
        int disks = 0;
        std::string message;  // for the player: what happened, or what was wrong
    };

    // Scene-set: the player's data folder (the library keeps the songs under it).
    std::string dataDir;
    LevelDifficulty difficulty = LevelDifficulty::Normal;

    // Raised with the file's name when its level is being made.
    Event<std::string> onStarted;
    // Raised on the main thread when the song is in, or could not be added.
    Event<Outcome> onFinished;

    // Starts adding the MP3 at `path`. False (with onFinished raised) when another song is
    // still being made or the file is plainly no MP3.
    bool Import(const std::string& path);
    // Makes the level of one of the player's kept songs again at `wanted`; it keeps its
    // place in the catalogue and the shop. False (with onFinished raised) as Import.
    bool ChangeDifficulty(const NewLevelData& record, LevelDifficulty wanted);
    // The difficulty of one of the player's songs; nothing for a bundled song.
    std::optional<LevelDifficulty> DifficultyOf(const NewLevelData& record) const;
    bool busy() const { return _busy; }

    // The name the player knows a file by: the last part of its path, also of "dir/song.mp3/".
    static std::string ShownName(const std::string& path);
    // What the library says names the path as it was given; the player sees the file's name.
    static std::string PlayerMessage(std::string message, const std::string& path);

    PlayerSongImporter();
    ~PlayerSongImporter() override;
    void Awake() override;
    void OnDestroy() override;

  private:
    bool Start(const std::string& path, LevelDifficulty chosen);
    Routine MakeLevel(std::string path, LevelDifficulty chosen);
    Outcome AddToCatalogue(NewLevelData level, bool reused, const std::string& replacedName);
    Outcome Replace(NewLevelData& earlier, NewLevelData level, Outcome outcome);
    void Finish(Outcome outcome);

    bool _busy = false;
    std::unique_ptr<BackgroundTask> _task;
};

}  // namespace orbitune
