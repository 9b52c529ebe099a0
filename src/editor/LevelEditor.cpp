/*
 * Turns the designer's actions into changes of the current level's disks, the song's position and
 * the practice run, and leaves a status text for the panel to show. Most actions fetch the level
 * afresh through level(); disk edits put the earlier disks into the history. A run that cannot
 * start yet leaves _playWhenReady and perhaps _startAt behind, and Update, called each frame,
 * starts it once the lane is prepared. Two snapshots of the disks steer the rest: _prepared tells
 * Play whether the lane is out of date, _saved tells whether there are unsaved changes.
 */
#include "editor/LevelEditor.h"

#include "data/BeatDetector.h"
#include "data/LevelAsset.h"
#include "data/LevelText.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Run.h"
#include "gameplay/SongManager.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/EditorUi.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace orbitune {

// The panel is built before the members declared after it, so its constructor must not use the
// history, the status or the other later state through this reference.
LevelEditor::LevelEditor(LevelEditorFiles files) : _files(std::move(files)), _panel(*this) {}

NewLevelData* LevelEditor::level() const {
    return generator ? generator->currentLevelData : nullptr;
}

namespace {

// "MassEditDiskRotation stopped at ..." under the button "Mass edit rotation": the panel
// names the action, the operation's own name is left out.
std::string WithoutOperationName(const std::string& error) {
    // Length of the leading run of letters. For "MassEditDiskRotation stopped at 5" it is 20, and
    // the text returned is "stopped at 5".
    size_t end = 0;
    while (end < error.size() && std::isalpha(static_cast<unsigned char>(error[end]))) {
        ++end;
    }
    // Only a word with a capital at its start and another further on counts as an operation's
    // name; "Disk 5 is missing" is kept whole. The end > 0 test must come first, as it guards
    // error[0] and begin() + 1 against an empty text.
    const bool named =
        end > 0 && std::isupper(static_cast<unsigned char>(error[0])) &&
        std::any_of(error.begin() + 1, error.begin() + static_cast<long>(end),
                    [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
    if (!named) {
        return error;
    }
    if (error.compare(end, 2, ": ") == 0) {
        return error.substr(end + 2);
    }
    if (error.compare(end, 1, " ") == 0) {
        return error.substr(end + 1);
    }
    return error;
}

std::string Seconds(double seconds) {
    return fmt::format("{:.2f} s", seconds);
}

}  // namespace

void LevelEditor::Report(const std::string& action, const LevelDataResult& result) {
    _status = result ? action + ": done" : action + ": " + WithoutOperationName(result.error);
}

// Judged by the screen alone, so a paused run still counts as running.
bool LevelEditor::isRunning() const {
    return view && view->IsShown(Screen::GamePlayScreen);
}

// Returns true when a run is playing on return, false when the start is put off. Each false return
// leaves _playWhenReady set, directly or through RestartFrom, so that StartWhenReady calls Play
// again on a later frame.
bool LevelEditor::Play() {
    if (_paused) {
        if (song) {
            song->UnPause();
        }
        // Undoes the zero time scale set by Pause; without this the song would go on over a frozen
        // game.
        time().SetTimeScale(1.0f);
        _paused = false;
        _status = "Playing from " + Seconds(songTime());
        return true;
    }
    if (isRunning()) {
        _status = "Playing";
        return true;
    }
    if (!ui || !view || !level()) {
        _status = "Play: the level is still loading; it starts once it is ready";
        _playWhenReady = true;
        return false;
    }
    if (lane && lane->isPreparing()) {
        const LanePreparation prepared = lane->preparation();
        _status = fmt::format(
            "Play: the level is being prepared ({} of {} disks); it starts once it is ready",
            prepared.prepared, prepared.total);
        _playWhenReady = true;
        return false;
    }
    if (!view->IsShown(Screen::PlayScreen)) {
        // A run that ended (or any other screen): the level is played again from the start.
        RestartFrom(_startAt.value_or(0.0));
        return false;
    }
    // The disks were edited since the lane was prepared. Comparing values rather than keeping a
    // changed flag means that an edit undone before Play costs no new preparation.
    if (_prepared && *_prepared != level()->allDiskData) {
        PrepareAgain();
        // Set after PrepareAgain, and the status with it, because PrepareAgain writes its own
        // status text.
        _playWhenReady = true;
        _status = "Play: preparing the edited level; it starts once it is ready";
        return false;
    }
    // Cleared before the run starts, so that StartWhenReady does not start it a second time.
    _playWhenReady = false;
    ui->OnPlay_Button();
    if (_startAt && *_startAt > 0.0) {
        // The value is copied out and _startAt emptied before Seek, because Seek writes _startAt
        // itself when no run is showing; resetting afterwards would lose that.
        const double from = *_startAt;
        _startAt.reset();
        Seek(from);
        _status = "Playing from " + Seconds(from);
    } else {
        _startAt.reset();
        _status = "Playing";
    }
    return true;
}

void LevelEditor::Pause() {
    if (!song || !song->isPlaying()) {
        _status = "Pause: the song is not playing";
        return;
    }
    song->Pause();
    time().SetTimeScale(0.0f);
    _paused = true;
    _status = "Paused at " + Seconds(song->time());
}

// Also accepts the finish screen, where the run is over but has not been left yet. A pause is
// lifted even if there is no run to stop, so the game is not left with a time scale of zero.
void LevelEditor::Stop() {
    const bool inRun = isRunning() || (view && view->IsShown(Screen::GameFinishScreen));
    if (_paused) {
        time().SetTimeScale(1.0f);
        _paused = false;
    }
    if (!inRun || !ui) {
        _status = "Stop: no run is playing";
        return;
    }
    ui->OnGameOverButton();
    // Takes the disks as they are now for the prepared ones, so the next Play prepares the lane
    // again only if they are edited after this point.
    _prepared = level() ? std::optional(level()->allDiskData) : std::nullopt;
    _status = "Stopped; the level is prepared again for the next Play";
}

// Does not start the run itself: it notes the start time and the wish to play, and StartWhenReady
// does the rest. If the play screen is already up, nothing is prepared here, since Play compares
// the disks with _prepared anyway.
void LevelEditor::RestartFrom(double seconds) {
    // The inner max keeps the upper bound from falling below zero, which std::clamp requires. With
    // no song loaded the length is 0, so any time becomes 0.
    seconds = std::clamp(seconds, 0.0, std::max(0.0, songLength()));
    const bool inRun = isRunning() || (view && view->IsShown(Screen::GameFinishScreen));
    if (inRun) {
        Stop();
    } else if (ui && view && !view->IsShown(Screen::PlayScreen) && !(lane && lane->isPreparing())) {
        // Another screen (a shop, the settings): back to the level through its preparation.
        PrepareAgain();
    }
    _startAt = seconds;
    _playWhenReady = true;
    _status = "Restarting from " + Seconds(seconds) + " once the level is prepared";
}

double LevelEditor::songTime() const {
    return song ? song->time() : 0.0;
}

double LevelEditor::songLength() const {
    return song && song->clip() ? song->clip()->length() : 0.0;
}

// Without a run only _startAt changes, and the next Play uses it up. In a run the song moves first
// and the lane is then lined up with the same clamped time.
void LevelEditor::Seek(double seconds) {
    if (!isRunning()) {
        _startAt = std::clamp(seconds, 0.0, std::max(0.0, songLength()));
        _status = "The next run starts from " + Seconds(*_startAt) + " (press Play)";
        return;
    }
    if (!song || !song->clip()) {
        _status = "Seek: no song is loaded";
        return;
    }
    seconds = std::clamp(seconds, 0.0, songLength());
    song->SetTime(seconds);
    Realign(seconds);
    _status = "Moved to " + Seconds(seconds);
}

void LevelEditor::MarkLoopStart() {
    loopStart = songTime();
    // Keeps the end after the start: marking 30 s with the end still at 0 gives 30 to 40 s, or 30
    // to 35 s if the song is only 35 s long.
    if (loopEnd <= loopStart) {
        loopEnd = std::min(songLength(), loopStart + 10.0);
    }
    _status = "The loop runs from " + Seconds(loopStart) + " to " + Seconds(loopEnd);
}

void LevelEditor::MarkLoopEnd() {
    if (songTime() <= loopStart) {
        _status = "Loop end: the song is at " + Seconds(songTime()) +
                  ", before the loop's start; mark the end later in the song";
        return;
    }
    loopEnd = songTime();
    _status = "The loop runs from " + Seconds(loopStart) + " to " + Seconds(loopEnd);
}

void LevelEditor::KeepLoopGoing() {
    // The test of loopEnd against loopStart matters: with an empty loop the song would be past the
    // end right after each jump back, and would seek on every frame.
    if (loop && isRunning() && !_paused && loopEnd > loopStart && songTime() >= loopEnd) {
        Seek(loopStart);
        _status = "Looping from " + Seconds(loopStart) + " to " + Seconds(loopEnd);
    }
}

// Called each frame. The conditions match those Play checks, so Play gets past its loading and
// preparing branches; it may still prepare edited disks first and wait another round.
void LevelEditor::StartWhenReady() {
    if (_playWhenReady && view && view->IsShown(Screen::PlayScreen) && level() &&
        !(lane && lane->isPreparing())) {
        Play();
    }
}

// The disks that should already be flying at `seconds` are skipped; the first one still
// to come is released next.
void LevelEditor::Realign(double seconds) {
    const Run run(engine());
    run.ReturnSpawnedToPool();
    if (!lane) {
        return;
    }
    // A disk is released noteTime before its stamp. With stamps 10, 12 and 14, a noteTime of 3 and
    // a seek to 8, the first leaves at 7 and is skipped, the second leaves at 9, so spawnIndex
    // becomes 1. This relies on the stamps being in ascending order; if none is left, the index
    // equals their count.
    const double noteTime = SongManager::Instance->noteTime;
    const auto next = std::find_if(lane->timeStamps.begin(), lane->timeStamps.end(),
                                   [&](double stamp) { return stamp - noteTime > seconds; });
    lane->spawnIndex = static_cast<int32_t>(next - lane->timeStamps.begin());
    // The generator keeps its own position, which has to match the lane's after a jump.
    if (generator) {
        generator->SetCurrentIndex(lane->spawnIndex);
    }
}

void LevelEditor::PrepareAgain() {
    if (isRunning()) {
        _status = "Prepare again: press Stop first (the run plays the level as prepared)";
        return;
    }
    if (!lane || !level()) {
        _status = "Prepare again: no level is loaded";
        return;
    }
    lane->SetCurrentLevelTimeStamps();
    // Remembers what the lane is being built from; Play compares the level with this snapshot.
    _prepared = level()->allDiskData;
    _status = "Preparing the level again";
}

void LevelEditor::AddTimeStamp() {
    if (!generator || !song || !song->isPlaying()) {
        _status =
            "Add time stamp: the song is not playing; press Play and add stamps as it "
            "plays";
        return;
    }
    generator->AddCurrentTimeStamp();
    _status = fmt::format("Time stamp {:.3f} s added ({} stamps)", generator->allTimeStamps.back(),
                          generator->allTimeStamps.size());
}

void LevelEditor::StampsFromLanes() {
    if (!generator) {
        return;
    }
    if (!lane || lane->isPreparing() || lane->timeStamps.empty()) {
        _status =
            "Stamps from lanes: the lane is not prepared; press Prepare the lane again "
            "and wait for the play screen";
        return;
    }
    generator->GenerateTimeStampFromLanes();
    _status = fmt::format("{} stamps taken from the lane", generator->allTimeStamps.size());
}

// An unchanged disk returns true without an undo step. False means there is no level or the index
// is out of range, and the status is left alone.
bool LevelEditor::SetDisk(size_t index, const NewDiskData& disk, const std::string& cell) {
    NewLevelData* edited = level();
    if (!edited || index >= edited->allDiskData.size()) {
        return false;
    }
    if (edited->allDiskData[index] == disk) {
        return true;
    }
    // Recorded before the write, so the history gets the old disks. The key joins index and cell,
    // such as "3:angle", so edits of the same cell in a row can be merged, while an edit without a
    // cell has an empty key.
    _history.Record(fmt::format("Edit disk {}", index), edited->allDiskData,
                    cell.empty() ? std::string() : fmt::format("{}:{}", index, cell));
    edited->allDiskData[index] = disk;
    _status = fmt::format("Disk {} changed", index);
    return true;
}

void LevelEditor::Edit(const std::string& action,
                       const std::function<LevelDataResult()>& operation) {
    NewLevelData* edited = level();
    if (!edited) {
        _status = action + ": no level is loaded";
        return;
    }
    // The copy is compared afterwards, so an operation that changes nothing leaves no undo step,
    // while one that fails halfway can still be undone. The operation must not destroy the level,
    // as the pointer is used again after it.
    std::vector<NewDiskData> before = edited->allDiskData;
    const LevelDataResult result = operation();
    if (edited->allDiskData != before) {
        _history.Record(action, std::move(before));
    }
    Report(action, result);
}

void LevelEditor::LoadBlankRecords() {
    const NewLevelData* edited = level();
    if (!edited || !generator) {
        _status = "Load blank records: no level is loaded";
        return;
    }
    // Counts the pieces of the data string only for the question; the string is read again when
    // the designer says yes.
    const size_t count = LevelText::SplitAt(generator->dataString, ' ').size();
    Ask(fmt::format("Load blank records replaces all {} disks of \"{}\" by {} blank ones. "
                    "Go on?",
                    edited->allDiskData.size(), edited->Name, count),
        [this] { Edit("Load blank records", [this] { return generator->LoadDataFromString(); }); });
}

void LevelEditor::DeleteWindowDisks() {
    NewLevelData* edited = level();
    if (!edited || !generator) {
        _status = "Delete disks: no level is loaded";
        return;
    }
    const int32_t first = generator->startingIndexForMassEdits;
    const int32_t last = generator->endingIndexForMassEdits;
    const auto count = static_cast<int32_t>(edited->allDiskData.size());
    if (first < 0 || first > last || first >= count) {
        _status = fmt::format(
            "Delete disks: the window {} to {} holds none of the {} disks; set Start and End",
            first, last, count);
        return;
    }
    // An end past the last disk is cut back: with 100 disks, a window of 95 to 120 deletes 95 to
    // 99. The + 1 below is needed because erase leaves out its end position.
    const int32_t end = std::min(last, count - 1);
    Edit(fmt::format("Delete disks {} to {}", first, end), [&] {
        edited->allDiskData.erase(edited->allDiskData.begin() + first,
                                  edited->allDiskData.begin() + end + 1);
        return LevelDataResult{};
    });
}

void LevelEditor::FindClipInSong() {
    if (!song || !song->clip()) {
        _status = "Find in the song: the song is not loaded yet";
        return;
    }
    // Start only launches the search; Update polls for its outcome on later frames.
    if (!_audioMatch.Start(song->clip(), engine().dispatcher())) {
        _status = "Find in the song: " + _audioMatch.error();
        return;
    }
    _status = "Looking for " + _audioMatch.targetPath + " in the song";
}

void LevelEditor::ShiftTimes(double seconds) {
    NewLevelData* edited = level();
    if (!edited) {
        _status = "Shift times: no level is loaded";
        return;
    }
    Edit(fmt::format("Shift times by {:+.3f} s", seconds), [&] {
        for (NewDiskData& disk : edited->allDiskData) {
            disk.timeStamp = static_cast<float>(disk.timeStamp + seconds);
        }
        return LevelDataResult{};
    });
}

// Only the level's disks change here. The lane catches up at the next Play, which sees that they
// differ from _prepared.
void LevelEditor::Undo() {
    NewLevelData* edited = level();
    std::string action;
    if (!edited || !_history.Undo(edited->allDiskData, action)) {
        _status = "Undo: nothing to undo";
        return;
    }
    _status = "Undone: " + action;
}

void LevelEditor::Redo() {
    NewLevelData* edited = level();
    std::string action;
    if (!edited || !_history.Redo(edited->allDiskData, action)) {
        _status = "Redo: nothing to redo";
        return;
    }
    _status = "Redone: " + action;
}

bool LevelEditor::hasUnsavedChanges() const {
    const NewLevelData* edited = level();
    // The snapshot counts only for the level it was taken from, hence the pointer test. Undoing
    // back to the saved disks makes the level unchanged again.
    return edited && _saved && edited == _savedLevel && edited->allDiskData != *_saved;
}

void LevelEditor::MarkSaved() {
    if (const NewLevelData* edited = level()) {
        _saved = edited->allDiskData;
        _savedLevel = edited;
    }
}

void LevelEditor::Ask(std::string question, std::function<void()> yes) {
    _question = std::move(question);
    _onYes = std::move(yes);
}

void LevelEditor::Confirm() {
    // The action is moved out and the question cleared before the call, so an action that asks a
    // new question does not have it wiped afterwards.
    std::function<void()> yes = std::move(_onYes);
    _question.clear();
    _onYes = nullptr;
    if (yes) {
        yes();
    }
}

void LevelEditor::Cancel() {
    _question.clear();
    _onYes = nullptr;
    _status = "Cancelled";
}

bool LevelEditor::HoldQuit() {
    if (!hasUnsavedChanges()) {
        return false;
    }
    Ask("\"" + level()->Name + "\" has unsaved changes. Quit without saving them?",
        [this] { engine().RequestQuit(); });
    return true;
}

std::filesystem::path LevelEditor::SaveTarget() const {
    const NewLevelData* edited = level();
    if (!edited) {
        return {};
    }
    const std::filesystem::path bundled = _files.BundledFile(edited->Name);
    if (overwriteBundled && !bundled.empty()) {
        return bundled;
    }
    return _files.CopyFile(edited->Name);
}

LevelDataResult LevelEditor::Save() {
    const NewLevelData* edited = level();
    if (!edited) {
        return Written("Save", "saved", {}, {"no level is loaded"});
    }
    const std::filesystem::path target = SaveTarget();
    // Works on a copy with its lists rebuilt from the disks. Its editedCopy is emptied so that the
    // path of a saved copy does not go into the file.
    NewLevelData saved = LevelEditorFiles::WithListsFromDisks(*edited);
    saved.editedCopy.clear();
    LevelDataResult result = LevelEditorFiles::WriteFile(target, LevelAsset::Write(saved));
    if (result) {
        const bool toBundled = target == _files.BundledFile(edited->Name);
        // The bundled file now holds the edit: a copy beside it would hide it from the game.
        if (toBundled) {
            result = _files.RemoveCopy(edited->Name);
        }
        level()->editedCopy = toBundled ? std::string() : target.string();
        MarkSaved();
    }
    return Written("Save", "saved", target, result);
}

LevelDataResult LevelEditor::RevertToBundled() {
    NewLevelData* edited = level();
    if (!edited || _files.BundledFile(edited->Name).empty()) {
        return Written("Revert", "reverted", {}, {"the level is not a bundled one"});
    }
    // Kept for Undo, since TakeBundled overwrites the disks in place.
    std::vector<NewDiskData> before = edited->allDiskData;
    LevelDataResult result = _files.RemoveCopy(edited->Name);
    if (result) {
        result = _files.TakeBundled(*edited);
    }
    if (result) {
        if (edited->allDiskData != before) {
            _history.Record("Revert to the bundled level", std::move(before));
        }
        MarkSaved();
        // PrepareAgain refuses during a run, so the lane is then left as it is.
        if (!isRunning()) {
            PrepareAgain();
        }
    }
    return Written("Revert", "reverted", _files.BundledFile(edited->Name), result);
}

void LevelEditor::AskRevert() {
    const NewLevelData* edited = level();
    if (!edited) {
        _status = "Revert: no level is loaded";
        return;
    }
    Ask("Revert \"" + edited->Name +
            "\" to the bundled level? The saved copy is deleted; Undo brings the disks back "
            "until you save.",
        [this] { RevertToBundled(); });
}

LevelDataResult LevelEditor::ExportJson() {
    const NewLevelData* edited = level();
    if (!edited) {
        return Written("Export", "exported", {}, {"no level is loaded"});
    }
    const std::filesystem::path target = _files.ExportFile(edited->Name);
    // The exchange form carries only the lists: they are written from the edited disks.
    const NewLevelData exported = LevelEditorFiles::WithListsFromDisks(*edited);
    return Written("Export", "exported", target,
                   LevelEditorFiles::WriteFile(target, exported.GetDataInJsonFormat() + "\n"));
}

// Last step of saving, reverting and exporting, which return its result. A failure comes back with
// the action in front, as in "Save: no level is loaded". The word "reverted" also picks "from"
// over "to" in the status.
LevelDataResult LevelEditor::Written(const std::string& action, const std::string& pastTense,
                                     const std::filesystem::path& target, LevelDataResult result) {
    if (!result) {
        result.error = action + ": " + result.error;
        Log::Error(result.error);
        _status = result.error;
        return result;
    }
    _status =
        "Level " + pastTense + (pastTense == "reverted" ? " from " : " to ") + target.string();
    Log::Info(_status);
    return result;
}

void LevelEditor::Update() {
    if (level() && level() != _savedLevel) {
        // A level newly loaded (the first, or another song): what is on disk now.
        MarkSaved();
        _prepared = level()->allDiskData;
        // Undo writes into whichever level is current, so steps kept from the previous level would
        // put its disks into this one.
        _history.Clear();
    }
    StartWhenReady();
    KeepLoopGoing();
    _audioMatch.Poll();
    if (detectBeats && beatDetector && song && song->isPlaying()) {
        beatDetector->DetectBeat();
    }
    // There may be no EditorUi, and everything above still runs then. Drawing comes last so that
    // the panel shows this frame's state.
    if (EditorUi* panelUi = engine().Get<EditorUi>()) {
        _panel.Draw(*panelUi);
    }
}

}  // namespace orbitune
