/*
 * Draws the editor's controls anew each frame from the live state of the editor and its
 * components. Draw opens the panel and calls the section methods in turn; a section whose
 * component or level is missing returns before drawing its header. Some controls edit a
 * component's fields in place, while others call an action on the editor or the generator.
 * Outcomes come back as the editor's status text, which is drawn last.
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
#include <utility>

namespace orbitune {

namespace {

// Three decimals and single spaces: 1.5 and 2.25 give "1.500 2.250". The text is for reading; the
// stamps keep their full precision.
std::string JoinTimes(const std::vector<double>& stamps) {
    std::string text;
    for (double stamp : stamps) {
        text += text.empty() ? "" : " ";
        text += fmt::format("{:.3f}", stamp);
    }
    return text;
}

}  // namespace

// EndPanel stands outside the condition, so it is called even when BeginPanel returns false. The
// status comes after the sections, so a button pressed in this frame shows its outcome in the same
// frame.
void LevelEditorPanel::Draw(EditorUi& ui) {
    if (ui.BeginPanel("Level editor")) {
        const NewLevelData* level = _editor.level();
        ui.Text(level ? fmt::format("{} - {} disks", level->Name, level->allDiskData.size())
                      : std::string("Loading the level ..."));
        DrawSong(ui);
        DrawDataString(ui);
        DrawTimeStamps(ui);
        DrawRecorder(ui);
        DrawDebug(ui);
        DrawDisks(ui);
        DrawFiles(ui);
        if (!_editor.status().empty()) {
            ui.Text(_editor.status());
        }
    }
    ui.EndPanel();
}

void LevelEditorPanel::DrawSong(EditorUi& ui) {
    if (!ui.Section("Song", true)) {
        return;
    }
    if (ui.Button("Play")) {
        // The returned bool can be dropped because Play puts its outcome in the status.
        _editor.Play();
    }
    ui.SameLine();
    if (ui.Button("Pause")) {
        _editor.Pause();
    }
    // The slider works on a local value that is read from the song again every frame. Only a
    // change made by the user reaches Seek; otherwise the playing song would be moved to its own
    // position each frame.
    double at = _editor.songTime();
    if (ui.Slider("Song time", at, 0.0, _editor.songLength(), "%.2f s")) {
        _editor.Seek(at);
    }
}

void LevelEditorPanel::DrawDataString(EditorUi& ui) {
    LevelGenerator* generator = _editor.generator;
    // The generator is tested before Section is called, so without one not even the header
    // appears.
    if (!generator || !ui.Section("Data string and mass edits", true)) {
        return;
    }
    // The field edits the generator's own string, so there is no separate step to apply the text.
    ui.InputText("Data string", generator->dataString);
    if (ui.Button("Load blank records")) {
        // The load operations return a result that can carry an error; Report turns it into the
        // status line.
        _editor.Report("Load blank records", generator->LoadDataFromString());
    }
    ui.SameLine();
    if (ui.Button("Load rotations")) {
        _editor.Report("Load rotations", generator->LoadRotationDataFromString());
    }
    ui.SameLine();
    if (ui.Button("Load rotation indexes")) {
        _editor.Report("Load rotation indexes", generator->LoadRotationIndexDataFromString());
    }
    // Both limits are the generator's own fields. The two buttons below go through the generator
    // as well, so what they change shows in these fields on the next draw.
    ui.InputInt("Start", generator->startingIndexForMassEdits);
    ui.InputInt("End", generator->endingIndexForMassEdits);
    if (ui.Button("Set end by data")) {
        generator->SetEndIndexByData();
        // This operation returns nothing to report, so an empty result stands for success.
        _editor.Report("Set end by data", {});
    }
    ui.SameLine();
    if (ui.Button("Increase pair")) {
        generator->IncreasePair();
        _editor.Report("Increase pair", {});
    }
    if (ui.Button("Mass edit rotation")) {
        _editor.Report("Mass edit rotation", generator->MassEditDiskRotation());
    }
    ui.SameLine();
    if (ui.Button("Mass edit rotation indexes")) {
        _editor.Report("Mass edit rotation indexes", generator->MassEditRotationIndexes());
    }
    ui.SameLine();
    if (ui.Button("Mass edit disk index")) {
        generator->MassEditDiskIndex();
        _editor.Report("Mass edit disk index", {});
    }
}

void LevelEditorPanel::DrawTimeStamps(EditorUi& ui) {
    LevelGenerator* generator = _editor.generator;
    if (!generator || !ui.Section("Time stamps", false)) {
        return;
    }
    if (ui.Button("Add time stamp")) {
        generator->AddCurrentTimeStamp();
        _editor.Report("Add time stamp", {});
    }
    ui.SameLine();
    if (ui.Button("Stamps from lanes")) {
        generator->GenerateTimeStampFromLanes();
        _editor.Report("Stamps from lanes", {});
    }
    ui.SameLine();
    if (ui.Button("Clear stamps")) {
        // Nothing is reported here, so the status line keeps the previous action's outcome.
        generator->allTimeStamps.clear();
    }
    if (_editor.beatDetector) {
        // The checkbox only sets the flag; LevelEditor::Update runs the detection, and only while
        // the song is playing.
        ui.Checkbox("Beat detector", _editor.detectBeats);
    }
    ui.Text(fmt::format("{} stamps (s)", generator->allTimeStamps.size()));
    // The joined text is made again on each draw while the section is open, so stamps added by
    // other means show up as well.
    ui.OutputText("##Time stamps", JoinTimes(generator->allTimeStamps));
}

void LevelEditorPanel::DrawRecorder(EditorUi& ui) {
    SongRecorder* recorder = _editor.recorder;
    if (!recorder || !ui.Section("Key recorder", false)) {
        return;
    }
    // Each label is paired with a pointer to the recorder's own field, so a number typed in the
    // table is written straight into the recorder. The array is rebuilt on each draw and holds no
    // pointers between frames. Its stated size has to follow the number of entries.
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
    // Each row fills two cells, one for each header; a new column needs both a header and another
    // NextCell.
    ui.Table("Recorder keys", Headers, static_cast<int>(keys.size()), [&](int row) {
        ui.NextCell();
        ui.Text(keys[static_cast<size_t>(row)].first);
        ui.NextCell();
        ui.InputInt("##value", *keys[static_cast<size_t>(row)].second);
    });
    ui.OutputText("Recorded", recorder->finalString);
    if (ui.Button("Clear recording")) {
        // Clears the recorded text and leaves the key values as they are.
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
    // These buttons call the debug controller directly and do not pass through the editor, so its
    // _paused flag stays unchanged and Play does not treat a freeze made here as a pause.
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

// Draws one row for each disk. The row count is taken before the table is drawn, and it stays
// right because SetDisk replaces records without adding or removing any.
void LevelEditorPanel::DrawDisks(EditorUi& ui) {
    NewLevelData* level = _editor.level();
    if (!level || !ui.Section("Disks", true)) {
        return;
    }
    static constexpr std::array<const char*, 9> Headers{
        "#", "Time (s)", "Type", "Colour", "Obstacles", "Gap", "Area", "Rotation", "Rot. index"};
    ui.Table("Disk list", Headers, static_cast<int>(level->allDiskData.size()), [&](int row) {
        // The inputs work on a copy, which is written back once for the whole row and only if a
        // cell changed.
        NewDiskData disk = level->allDiskData[static_cast<size_t>(row)];
        bool changed = false;
        ui.NextCell();
        ui.Text(std::to_string(row));
        ui.NextCell();
        // The |= matters: with a short-circuiting || the remaining inputs of the row would not be
        // drawn after the first change.
        changed |= ui.InputFloat("##time", disk.timeStamp);
        ui.NextCell();
        changed |= ui.InputInt("##type", disk.type);
        ui.NextCell();
        changed |= ui.InputInt("##color", disk.color);
        ui.NextCell();
        changed |= ui.InputInt("##supplyNumber", disk.supplyNumber);
        ui.NextCell();
        changed |= ui.InputInt("##supplySpace", disk.supplySpace);
        ui.NextCell();
        changed |= ui.InputInt("##areaAngle", disk.areaAngle);
        ui.NextCell();
        changed |= ui.InputFloat("##rotation", disk.rotation);
        ui.NextCell();
        changed |= ui.InputFloat("##rotationIndex", disk.rotationIndex);
        if (changed) {
            _editor.SetDisk(static_cast<size_t>(row), disk);
        }
    });
    // Edits reach the level's records at once, but changed times wait for this button before the
    // lane takes them up.
    if (ui.Button("Prepare the lane again")) {
        _editor.PrepareAgain();
    }
}

void LevelEditorPanel::DrawFiles(EditorUi& ui) {
    if (!_editor.level() || !ui.Section("Save", true)) {
        return;
    }
    // The choice is offered for bundled levels alone. The flag itself belongs to the editor and
    // stays set when another level is loaded.
    if (!_editor.files().BundledFile(_editor.level()->Name).empty()) {
        ui.Checkbox("Overwrite the bundled level", _editor.overwriteBundled);
    }
    // The path is worked out again on each draw, so it follows the checkbox in the same frame.
    ui.Text("Saves to " + _editor.SaveTarget().string());
    if (ui.Button("Save level")) {
        // The result is dropped because Save has already logged it and set the status.
        _editor.Save();
    }
    ui.SameLine();
    if (ui.Button("Export JSON")) {
        _editor.ExportJson();
    }
}

}  // namespace orbitune
