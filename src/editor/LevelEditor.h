#pragma once

#include "data/NewLevelData.h"
#include "editor/LevelEditorFiles.h"
#include "editor/LevelEditorPanel.h"
#include "platform/Component.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace orbitune {

class AudioSource;
class BeatDetector;
class DiskDebugTextController;
class Lane;
class LevelGenerator;
class SongRecorder;
class UIManager;
class ViewController;

// The level editor over the running game: the designer's actions on the current level and
// the song, and, each frame, its panel drawn through the engine's EditorUi when one is
// provided (the window's). Every action is a plain call, so the same steps run from a test.
class LevelEditor : public Component {
  public:
    // Scene-set: the authoring components and what plays the level.
    LevelGenerator* generator = nullptr;
    SongRecorder* recorder = nullptr;
    BeatDetector* beatDetector = nullptr;
    DiskDebugTextController* debugTrace = nullptr;
    AudioSource* song = nullptr;
    Lane* lane = nullptr;
    UIManager* ui = nullptr;
    ViewController* view = nullptr;

    // While set, a beat detection step runs every frame.
    bool detectBeats = false;
    // Save over the bundled level's own file instead of the copy in the data folder.
    bool overwriteBundled = false;

    explicit LevelEditor(LevelEditorFiles files);

    // The level being edited (the level generator's current one); null until loaded.
    NewLevelData* level() const;
    const LevelEditorFiles& files() const { return _files; }
    // The outcome of the last action, for the panel's status line.
    const std::string& status() const { return _status; }

    // Starts a run from the play screen, or goes on after a pause.
    bool Play();
    // Holds the song and freezes the game.
    void Pause();
    bool isPaused() const { return _paused; }
    // Moves the song to `seconds` (within the clip); the disks due later are released from
    // there, those in flight go back to the pool.
    void Seek(double seconds);
    double songTime() const;
    double songLength() const;

    // Sets up the lane again from the level's records (after times were edited).
    void PrepareAgain();
    // Replaces record `index` of the level.
    bool SetDisk(size_t index, const NewDiskData& disk);

    // Writes the level asset where saving goes (see LevelEditorFiles), or over the bundled
    // file when overwriteBundled is set and the level is a bundled one.
    LevelDataResult Save();
    std::filesystem::path SaveTarget() const;
    // Writes the level's exchange form (JSON) next to the saved copy.
    LevelDataResult ExportJson();

    // Takes the disk list and lists of the saved copy of `record`, if there is one.
    static bool AdoptSavedCopy(const LevelEditorFiles& files, NewLevelData& record);

    // Keeps the outcome of a panel action (an authoring operation's result).
    void Report(const std::string& action, const LevelDataResult& result);

    void Update() override;

  private:
    void Realign(double seconds);
    // Logs and shows the outcome of writing target; an error is prefixed with the action.
    LevelDataResult Written(const std::string& action, const std::string& pastTense,
                            const std::filesystem::path& target, LevelDataResult result);

    LevelEditorFiles _files;
    LevelEditorPanel _panel;
    std::string _status;
    bool _paused = false;
};

}  // namespace orbitune
