/*
 * Builds the level editor's window from the state LevelEditor holds and turns clicks and typed
 * values into calls on it. Draw fetches the level, which can still be null while loading, and runs
 * the sections from top to bottom; a control that reports a click or change is acted on at once,
 * so later sections in the same pass already see the result. The panel keeps no state but its
 * reference to the editor. Some fields, such as the loop flag, the generator's window and the
 * recorder's values, are edited in place, while changes to a disk row go through the editor as a
 * whole disk.
 */
#include "editor/LevelEditorPanel.h"

#include "data/BeatDetector.h"
#include "data/DiskDebugTextController.h"
#include "data/SongRecorder.h"
#include "editor/LevelEditor.h"
#include "gameplay/LevelGenerator.h"
#include "platform/EditorUi.h"

#include <fmt/format.h>

#include <array>
#include <type_traits>
#include <utility>

namespace orbitune {

namespace {

// Joins the stamps with single spaces at three decimals: 1.5 and 2.25 give "1.500 2.250", and an
// empty list gives an empty string. The text being empty marks the first stamp, which therefore
// gets no space before it.
std::string JoinTimes(const std::vector<double>& stamps) {
    std::string text;
    for (double stamp : stamps) {
        text += text.empty() ? "" : " ";
        text += fmt::format("{:.3f}", stamp);
    }
    return text;
}

}  // namespace

void LevelEditorPanel::Draw(EditorUi& ui) {
    const NewLevelData* level = _editor.level();
    // The same mark serves twice: as the star in the title and, by being empty or not, as the test
    // for the longer note in the first line.
    const std::string mark = _editor.hasUnsavedChanges() ? " *" : "";
    // The text after ### keeps the panel one window whatever its title says.
    const std::string title =
        level ? fmt::format("Level editor: {}{}###Level editor", level->Name, mark)
              : std::string("Level editor###Level editor");
    if (ui.BeginPanel(title.c_str())) {
        ui.Text(level ? fmt::format("{} - {} disks{}", level->Name, level->allDiskData.size(),
                                    mark.empty() ? "" : " (unsaved changes)")
                      : std::string("Loading the level ..."));
        // A waiting question comes before all the tools, so its answer is handled before any other
        // control of this pass.
        DrawQuestion(ui);
        DrawHistory(ui);
        DrawSong(ui);
        DrawDataString(ui);
        DrawTimeStamps(ui);
        DrawRecorder(ui);
        DrawDebug(ui);
        DrawDisks(ui);
        DrawAudioMatch(ui);
        DrawFiles(ui);
        if (!_editor.status().empty()) {
            ui.Text(_editor.status());
        }
    }
    // Called whatever BeginPanel returned, so that begin and end stay paired.
    ui.EndPanel();
    // Outside the panel's block, so the keys are still read when BeginPanel returns false and no
    // section is drawn.
    TakeShortcuts(ui);
}

// An empty question text means that nothing waits for an answer, and then neither button exists.
// The editor holds both the question and the action behind it; this method only passes on the
// choice.
void LevelEditorPanel::DrawQuestion(EditorUi& ui) {
    if (_editor.pendingQuestion().empty()) {
        return;
    }
    ui.Text(_editor.pendingQuestion());
    if (ui.Button("Yes, go on")) {
        _editor.Confirm();
    }
    ui.SameLine();
    if (ui.Button("Cancel")) {
        _editor.Cancel();
    }
}

void LevelEditorPanel::DrawHistory(EditorUi& ui) {
    if (ui.Button("Undo")) {
        _editor.Undo();
    }
    ui.SameLine();
    if (ui.Button("Redo")) {
        _editor.Redo();
    }
}

void LevelEditorPanel::TakeShortcuts(EditorUi& ui) {
    if (ui.Shortcut(EditorShortcut::Undo)) {
        _editor.Undo();
    }
    if (ui.Shortcut(EditorShortcut::Redo)) {
        _editor.Redo();
    }
    // A running song is sought from where it plays, a stopped one from where the next run would
    // start. Both keys use this one reading, taken after any undo or redo above. No limit is
    // applied here, so near the song's start the target handed to Seek can be negative.
    const double at = _editor.isRunning() ? _editor.songTime() : _editor.nextStart();
    if (ui.Shortcut(EditorShortcut::SeekBack)) {
        _editor.Seek(at - LevelEditor::SeekStepSeconds);
    }
    if (ui.Shortcut(EditorShortcut::SeekForward)) {
        _editor.Seek(at + LevelEditor::SeekStepSeconds);
    }
}

void LevelEditorPanel::DrawSong(EditorUi& ui) {
    if (!ui.Section("Song", true)) {
        return;
    }
    if (ui.Button("Play")) {
        _editor.Play();
    }
    ui.SameLine();
    if (ui.Button("Pause")) {
        _editor.Pause();
    }
    ui.SameLine();
    if (ui.Button("Stop")) {
        _editor.Stop();
    }
    ui.SameLine();
    if (ui.Button("Restart from here")) {
        // Uses the same choice of position as the slider: the playing time during a run, otherwise
        // the start set for the next one.
        _editor.RestartFrom(_editor.isRunning() ? _editor.songTime() : _editor.nextStart());
    }
    // Read after the buttons above, so the slider shows the effect of a click in this pass. The
    // slider works on this local copy; the song moves only when the slider reports a change, and
    // otherwise the copy is dropped and read afresh at the next draw.
    double at = _editor.isRunning() ? _editor.songTime() : _editor.nextStart();
    if (ui.Slider("Song time", at, 0.0, _editor.songLength(), "%.2f s")) {
        _editor.Seek(at);
    }
    if (ui.Button("Mark loop start")) {
        _editor.MarkLoopStart();
    }
    ui.SameLine();
    if (ui.Button("Mark loop end")) {
        _editor.MarkLoopEnd();
    }
    ui.SameLine();
    // Writes straight into the editor's flag, with no call to tell the editor of the change.
    ui.Checkbox("Loop", _editor.loop);
    ui.Text(
        fmt::format("Loop {:.2f} s to {:.2f} s. Page Up / Page Down: {:.0f} s back / on; "
                    "Ctrl+Z undo, Ctrl+Shift+Z redo. A practice run: no health is lost, "
                    "nothing is paid.",
                    _editor.loopStart, _editor.loopEnd, LevelEditor::SeekStepSeconds));
}

// Buttons here take two routes. Operations wrapped in a function go to the editor's Edit under a
// name, which receives their result; the others call the generator directly and then Report with
// an empty result. Keep an operation on its route when changing it, since only the first lets the
// editor act around the change. Without a generator the test stops before Section, so not even the
// heading is drawn.
void LevelEditorPanel::DrawDataString(EditorUi& ui) {
    LevelGenerator* generator = _editor.generator;
    if (!generator || !ui.Section("Data string and mass edits", true)) {
        return;
    }
    // Edits the generator's own string, so text typed here is in place before the load buttons
    // below are handled.
    ui.InputText("Data string", generator->dataString);
    if (ui.Button("Load blank records")) {
        _editor.LoadBlankRecords();
    }
    ui.SameLine();
    if (ui.Button("Load rotations")) {
        // The function captures the generator pointer by value, so it does not depend on this
        // method's local variable.
        _editor.Edit("Load rotations",
                     [generator] { return generator->LoadRotationDataFromString(); });
    }
    ui.SameLine();
    if (ui.Button("Load rotation indexes")) {
        _editor.Edit("Load rotation indexes",
                     [generator] { return generator->LoadRotationIndexDataFromString(); });
    }
    // Start and End are the generator's own fields, written without a range check here; the
    // buttons below work with whatever they hold.
    ui.InputInt("Start", generator->startingIndexForMassEdits);
    ui.InputInt("End", generator->endingIndexForMassEdits);
    if (ui.Button("Set end by data")) {
        generator->SetEndIndexByData();
        _editor.Report("Set end by data", {});
    }
    ui.SameLine();
    if (ui.Button("Increase pair")) {
        generator->IncreasePair();
        _editor.Report("Increase pair", {});
    }
    if (ui.Button("Mass edit rotation")) {
        _editor.Edit("Mass edit rotation",
                     [generator] { return generator->MassEditDiskRotation(); });
    }
    ui.SameLine();
    if (ui.Button("Mass edit rotation indexes")) {
        _editor.Edit("Mass edit rotation indexes",
                     [generator] { return generator->MassEditRotationIndexes(); });
    }
    ui.SameLine();
    if (ui.Button("Mass edit disk index")) {
        generator->MassEditDiskIndex();
        _editor.Report("Mass edit disk index", {});
    }
    if (ui.Button("Delete the window's disks")) {
        _editor.DeleteWindowDisks();
    }
}

void LevelEditorPanel::DrawTimeStamps(EditorUi& ui) {
    LevelGenerator* generator = _editor.generator;
    if (!generator || !ui.Section("Time stamps", false)) {
        return;
    }
    if (ui.Button("Add time stamp")) {
        _editor.AddTimeStamp();
    }
    ui.SameLine();
    if (ui.Button("Stamps from lanes")) {
        _editor.StampsFromLanes();
    }
    ui.SameLine();
    if (ui.Button("Clear stamps")) {
        // Empties the generator's list directly, not through the editor's Edit. The count and the
        // text below are made afterwards and show the empty list at once.
        generator->allTimeStamps.clear();
    }
    // The detector is optional: without one the checkbox is left out, while the stamps can still
    // be added and cleared by hand.
    if (_editor.beatDetector) {
        ui.Checkbox("Beat detector", _editor.detectBeats);
    }
    ui.Text(fmt::format("{} stamps (s)", generator->allTimeStamps.size()));
    ui.OutputText("##Time stamps", JoinTimes(generator->allTimeStamps));
}

void LevelEditorPanel::DrawRecorder(EditorUi& ui) {
    SongRecorder* recorder = _editor.recorder;
    if (!recorder || !ui.Section("Key recorder", false)) {
        return;
    }
    // Pairs each key's label with the address of its field, so one row function can edit them all.
    // The table is rebuilt at each draw from the current recorder. A new key needs both a row and
    // a higher count: a count above the number of rows would leave null pointers, which the row
    // function dereferences.
    const std::array<std::pair<const char*, int32_t*>, 17> keys{{
        {"Q", &recorder->q},
        {"W", &recorder->w},
        {"E", &recorder->e},
        {"R", &recorder->r},
        {"T", &recorder->t},
        {"Y", &recorder->y},
        {"U", &recorder->u},
        {"I", &recorder->i},
        {"A", &recorder->a},
        {"S", &recorder->s},
        {"D", &recorder->d},
        {"F", &recorder->f},
        {"G", &recorder->g},
        {"H", &recorder->h},
        {"J", &recorder->j},
        {"K", &recorder->k},
        {"L", &recorder->l},
    }};
    static constexpr std::array<const char*, 2> Headers{"Key", "Value"};
    // The row function borrows the local table by reference, so it has to run before this method
    // returns and must not be kept.
    ui.Table("Recorder keys", Headers, static_cast<int>(keys.size()), [&](int row) {
        ui.NextCell();
        ui.Text(keys[static_cast<size_t>(row)].first);
        ui.NextCell();
        ui.InputInt("##value", *keys[static_cast<size_t>(row)].second);
    });
    ui.OutputText("Recorded", recorder->finalString);
    if (ui.Button("Clear recording")) {
        recorder->finalString.clear();
    }
}

void LevelEditorPanel::DrawDebug(EditorUi& ui) {
    DiskDebugTextController* debug = _editor.debugTrace;
    if (!debug || !ui.Section("Debug keys", false)) {
        return;
    }
    ui.Checkbox("Debug keys (pauseDebug)", debug->pauseDebug);
    ui.Text("Escape freezes or goes on, S slows down, D is full speed");
    // The three buttons call the controller whether or not the checkbox above is ticked.
    if (ui.Button("Freeze / go on")) {
        debug->ToggleFreeze();
    }
    ui.SameLine();
    if (ui.Button("Slow motion")) {
        debug->SlowMotion();
    }
    ui.SameLine();
    if (ui.Button("Full speed")) {
        debug->FullSpeed();
    }
    ui.OutputText("Disk trace", debug->finalString);
}

void LevelEditorPanel::DrawDisks(EditorUi& ui) {
    NewLevelData* level = _editor.level();
    if (!level || !ui.Section("Disks", true)) {
        return;
    }
    static constexpr std::array<const char*, 9> Headers{
        "#", "Time (s)", "Type", "Colour", "Obstacles", "Gap", "Area", "Rotation", "Rot. index"};
    // The number of rows is fixed when the table starts, while each row looks its disk up again by
    // index. Whatever a row triggers must therefore not shorten the list.
    ui.Table("Disk list", Headers, static_cast<int>(level->allDiskData.size()), [&](int row) {
        // A copy: the cells write into it and the level's own disk stays as it was until SetDisk,
        // which can thus still compare or keep the old values.
        NewDiskData disk = level->allDiskData[static_cast<size_t>(row)];
        // Label of the changed cell, or null when the row was left alone. Should two cells change
        // in one pass, the later label wins, but the copy carries both values.
        const char* changed = nullptr;
        const auto cell = [&](const char* label, auto& value) {
            ui.NextCell();
            bool edited = false;
            // The parameter is a reference, so its type has to be stripped before comparing it.
            // Only float fields get the float input; a field of any other type goes to InputInt.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, float>) {
                edited = ui.InputFloat(label, value);
            } else {
                edited = ui.InputInt(label, value);
            }
            if (edited) {
                changed = label;
            }
        };
        ui.NextCell();
        ui.Text(std::to_string(row));
        cell("##time", disk.timeStamp);
        cell("##type", disk.type);
        cell("##color", disk.color);
        cell("##supplyNumber", disk.supplyNumber);
        cell("##supplySpace", disk.supplySpace);
        cell("##areaAngle", disk.areaAngle);
        cell("##rotation", disk.rotation);
        cell("##rotationIndex", disk.rotationIndex);
        // For a new time in row 3 this passes index 3, the whole copied disk and "##time".
        // Untouched rows cause no call.
        if (changed) {
            _editor.SetDisk(static_cast<size_t>(row), disk, changed);
        }
    });
    if (ui.Button("Prepare the lane again")) {
        _editor.PrepareAgain();
    }
}

// The state of the search decides what is shown: progress and a cancel button while it runs,
// otherwise the find button followed by the last outcome.
void LevelEditorPanel::DrawAudioMatch(EditorUi& ui) {
    AudioMatch& match = _editor.audioMatch();
    if (!ui.Section("Audio match", false)) {
        return;
    }
    ui.InputText("Clip to find (MP3 file)", match.targetPath);
    ui.InputFloat("Match threshold", match.threshold);
    if (match.state() == AudioMatch::State::Searching) {
        // Progress is a fraction from 0 to 1, so 0.25 is written as "25 %".
        ui.ProgressBar(match.progress(),
                       fmt::format("Searching: {:.0f} %", 100.0f * match.progress()));
        if (ui.Button("Cancel the search")) {
            match.Cancel();
        }
        // Leaving here keeps the find button away during a search, so a second one cannot be
        // started from this panel.
        return;
    }
    if (ui.Button("Find in the song")) {
        _editor.FindClipInSong();
    }
    switch (match.state()) {
        case AudioMatch::State::Found:
            ui.Text(fmt::format("Found {:.3f} s into the song (alike {:.2f})",
                                match.offsetSeconds(), match.score()));
            ui.SameLine();
            if (ui.Button("Apply as a time shift")) {
                // Passes the found offset unchanged: a clip found 1.25 s into the song gives a
                // shift of 1.25.
                _editor.ShiftTimes(match.offsetSeconds());
            }
            break;
        case AudioMatch::State::NotFound:
            // The best place and its score are shown even on a miss, which tells how far the
            // threshold was from accepting it.
            ui.Text(
                fmt::format("Not found: the most alike place, {:.3f} s in, is alike {:.2f}, "
                            "below the threshold",
                            match.offsetSeconds(), match.score()));
            break;
        case AudioMatch::State::Cancelled:
            ui.Text("The search was cancelled");
            break;
        case AudioMatch::State::Failed:
            ui.Text("Cannot search: " + match.error());
            break;
        case AudioMatch::State::Idle:
        // Can still occur here when the find button above has just started a search; its progress
        // then appears at the next draw.
        case AudioMatch::State::Searching:
            break;
    }
}

void LevelEditorPanel::DrawFiles(EditorUi& ui) {
    if (!_editor.level() || !ui.Section("Save", true)) {
        return;
    }
    // An empty path means that the level is not a bundled one, so there is nothing to overwrite
    // and, further down, nothing to revert to.
    if (!_editor.files().BundledFile(_editor.level()->Name).empty()) {
        ui.Checkbox("Overwrite the bundled level", _editor.overwriteBundled);
    }
    // This reference is used again after the save and export buttons, so those calls must leave
    // the level object in place.
    const NewLevelData& level = *_editor.level();
    ui.Text(level.editedCopy.empty()
                ? "The game plays the bundled level. Saves to " + _editor.SaveTarget().string()
                : "The game plays this saved edit: " + level.editedCopy);
    if (ui.Button("Save level")) {
        _editor.Save();
    }
    ui.SameLine();
    if (ui.Button("Export JSON")) {
        _editor.ExportJson();
    }
    if (!_editor.files().BundledFile(level.Name).empty()) {
        ui.SameLine();
        if (ui.Button("Revert to the bundled level")) {
            _editor.AskRevert();
        }
    }
}

}  // namespace orbitune
