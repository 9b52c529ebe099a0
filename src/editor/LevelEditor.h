#pragma once

#include "content/LevelEditorFiles.h"
#include "data/NewLevelData.h"
#include "editor/AudioMatch.h"
#include "editor/LevelEditorPanel.h"
#include "editor/LevelHistory.h"
#include "platform/Component.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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
// Runs in the editor are practice runs (GameManager::practice): nothing is lost, paid or
// stored, and no ad comes up. Every edit of the disks can be undone.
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
    // While set, the song goes back to loopStart whenever it reaches loopEnd.
    bool loop = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;

    static constexpr double SeekStepSeconds = 5.0;

    explicit LevelEditor(LevelEditorFiles files);

    // The level being edited (the level generator's current one); null until loaded.
    NewLevelData* level() const;
    const LevelEditorFiles& files() const { return _files; }
    // The outcome of the last action, for the panel's status line.
    const std::string& status() const { return _status; }

    // --- the practice run ---
    // Starts a run from the play screen, goes on after a pause, or, after a run ended,
    // plays the level again from the start.
    bool Play();
    // Holds the song and freezes the game.
    void Pause();
    bool isPaused() const { return _paused; }
    // Ends the run; the level is prepared again for the next Play.
    void Stop();
    // Ends the run and plays the level again from `seconds` once it is prepared.
    void RestartFrom(double seconds);
    bool isRunning() const;
    // Moves the song to `seconds` (within the clip); the disks due later are released from
    // there, those in flight go back to the pool. Without a run, the next one starts there.
    void Seek(double seconds);
    double songTime() const;
    double songLength() const;
    // Where the next run starts (a seek or restart made without a run).
    double nextStart() const { return _startAt.value_or(0.0); }
    void MarkLoopStart();
    void MarkLoopEnd();

    // --- authoring ---
    // Sets up the lane again from the level's records (after times were edited).
    void PrepareAgain();
    // Replaces record `index` of the level; edits of one cell in a row are one undo step.
    bool SetDisk(size_t index, const NewDiskData& disk, const std::string& cell = {});
    // Records the song's position; the song must be playing.
    void AddTimeStamp();
    // The prepared lane's arrival times as the recorded stamps.
    void StampsFromLanes();
    // Runs an authoring operation that may change the disks as one undoable step, and
    // shows its outcome.
    void Edit(const std::string& action, const std::function<LevelDataResult()>& operation);
    // Blank records from the data string; asks first, as it replaces the whole level.
    void LoadBlankRecords();
    // Deletes the disks of the mass-edit window (start to end, both included).
    void DeleteWindowDisks();

    // --- audio match ---
    AudioMatch& audioMatch() { return _audioMatch; }
    // Looks for the audio match's clip in the song, on a worker thread.
    void FindClipInSong();
    // Moves every disk's time by `seconds` (one undoable step).
    void ShiftTimes(double seconds);

    // --- history ---
    void Undo();
    void Redo();
    bool canUndo() const { return _history.canUndo(); }
    bool canRedo() const { return _history.canRedo(); }
    // The disks differ from the level as last loaded, saved or reverted.
    bool hasUnsavedChanges() const;

    // --- asking first ---
    // A question waiting for the designer's answer, and what a yes does.
    const std::string& pendingQuestion() const { return _question; }
    void Confirm();
    void Cancel();
    // The window is being closed: true (and a question is asked) while there are unsaved
    // changes; Confirm then quits.
    bool HoldQuit();

    // --- files ---
    // Writes the level asset where saving goes (see LevelEditorFiles), or over the bundled
    // file when overwriteBundled is set and the level is a bundled one.
    LevelDataResult Save();
    std::filesystem::path SaveTarget() const;
    // Deletes the saved copy and takes the bundled level back (the game plays it again).
    LevelDataResult RevertToBundled();
    // Asks first, then reverts.
    void AskRevert();
    // Writes the level's exchange form (JSON) next to the saved copy.
    LevelDataResult ExportJson();

    // Keeps the outcome of a panel action (an authoring operation's result).
    void Report(const std::string& action, const LevelDataResult& result);

    void Update() override;

  private:
    void Realign(double seconds);
    void Ask(std::string question, std::function<void()> yes);
    void MarkSaved();
    void KeepLoopGoing();
    void StartWhenReady();
    // Logs and shows the outcome of writing target; an error is prefixed with the action.
    LevelDataResult Written(const std::string& action, const std::string& pastTense,
                            const std::filesystem::path& target, LevelDataResult result);

    LevelEditorFiles _files;
    LevelEditorPanel _panel;
    LevelHistory _history;
    AudioMatch _audioMatch;
    std::string _status;
    bool _paused = false;
    // The level's disks as last loaded or saved, for the unsaved-changes mark.
    std::optional<std::vector<NewDiskData>> _saved;
    const NewLevelData* _savedLevel = nullptr;
    // Where the next run starts, once the level is prepared (a restart, a seek before it).
    std::optional<double> _startAt;
    // The disks the lane was last prepared from: a run of edited disks prepares it again.
    std::optional<std::vector<NewDiskData>> _prepared;
    bool _playWhenReady = false;
    std::string _question;
    std::function<void()> _onYes;
};

}  // namespace orbitune
