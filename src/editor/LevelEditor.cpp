#include "editor/LevelEditor.h"

#include "data/BeatDetector.h"
#include "data/LevelAsset.h"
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

#include <algorithm>
#include <system_error>

namespace orbitune {

LevelEditor::LevelEditor(LevelEditorFiles files) : _files(std::move(files)), _panel(*this) {}

NewLevelData* LevelEditor::level() const {
    return generator ? generator->currentLevelData : nullptr;
}

void LevelEditor::Report(const std::string& action, const LevelDataResult& result) {
    _status = result ? action + ": done" : action + ": " + result.error;
}

bool LevelEditor::Play() {
    if (_paused) {
        if (song) {
            song->UnPause();
        }
        time().SetTimeScale(1.0f);
        _paused = false;
        _status = "Playing";
        return true;
    }
    if (view && view->IsShown(Screen::GamePlayScreen)) {
        _status = "Playing";
        return true;
    }
    if (!ui || !view || !view->IsShown(Screen::PlayScreen)) {
        _status = "Play: the level is not ready yet";
        return false;
    }
    ui->OnPlay_Button();
    _status = "Playing";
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
    _status = "Paused at " + std::to_string(song->time()) + " s";
}

double LevelEditor::songTime() const {
    return song ? song->time() : 0.0;
}

double LevelEditor::songLength() const {
    return song && song->clip() ? song->clip()->length() : 0.0;
}

void LevelEditor::Seek(double seconds) {
    if (!song || !song->clip()) {
        _status = "Seek: no song is loaded";
        return;
    }
    seconds = std::clamp(seconds, 0.0, songLength());
    song->SetTime(seconds);
    Realign(seconds);
    _status = "Moved to " + std::to_string(seconds) + " s";
}

// The disks that should already be flying at `seconds` are skipped; the first one still
// to come is released next.
void LevelEditor::Realign(double seconds) {
    const Run run(engine());
    run.ReturnSpawnedToPool();
    if (!lane) {
        return;
    }
    const double noteTime = SongManager::Instance->noteTime;
    const auto next = std::find_if(lane->timeStamps.begin(), lane->timeStamps.end(),
                                   [&](double stamp) { return stamp - noteTime > seconds; });
    lane->spawnIndex = static_cast<int32_t>(next - lane->timeStamps.begin());
    if (generator) {
        generator->SetCurrentIndex(lane->spawnIndex);
    }
}

void LevelEditor::PrepareAgain() {
    if (view && view->IsShown(Screen::GamePlayScreen)) {
        _status = "Prepare again: end the run first";
        return;
    }
    if (!lane || !level()) {
        _status = "Prepare again: no level is loaded";
        return;
    }
    lane->SetCurrentLevelTimeStamps();
    _status = "Preparing the level again";
}

bool LevelEditor::SetDisk(size_t index, const NewDiskData& disk) {
    NewLevelData* edited = level();
    if (!edited || index >= edited->allDiskData.size()) {
        return false;
    }
    edited->allDiskData[index] = disk;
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
    const NewLevelData saved = LevelEditorFiles::WithListsFromDisks(*edited);
    return Written("Save", "saved", target,
                   LevelEditorFiles::WriteFile(target, LevelAsset::Write(saved)));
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

LevelDataResult LevelEditor::Written(const std::string& action, const std::string& pastTense,
                                     const std::filesystem::path& target, LevelDataResult result) {
    if (!result) {
        result.error = action + ": " + result.error;
        Log::Error(result.error);
        _status = result.error;
        return result;
    }
    _status = "Level " + pastTense + " to " + target.string();
    Log::Info(_status);
    return result;
}

bool LevelEditor::AdoptSavedCopy(const LevelEditorFiles& files, NewLevelData& record) {
    std::filesystem::path copy = files.CopyFile(record.Name);
    std::error_code error;
    const bool earlier = !std::filesystem::exists(copy, error);
    if (earlier) {
        // A copy saved before the song had a file of its own is taken when it is this
        // song's (that file may be another song's); the next save goes to the song's own.
        copy = files.EarlierCopyFile(record.Name);
        if (copy.empty() || !std::filesystem::exists(copy, error)) {
            return false;
        }
    }
    LevelReadResult saved = LevelAsset::ReadFile(copy);
    if (earlier && (!saved || saved->Name != record.Name)) {
        return false;
    }
    if (!saved) {
        // A broken copy is left as it is; the bundled level is edited instead.
        Log::Error("The saved copy " + copy.string() + " is not used: " + saved.error);
        return false;
    }
    if (saved->Name != record.Name) {
        Log::Error("The saved copy " + copy.string() + " is of \"" + saved->Name + "\", not of \"" +
                   record.Name + "\"; it is not used");
        return false;
    }
    record.NoteTime = saved->NoteTime;
    record.allDiskData = std::move(saved->allDiskData);
    record.allDiskTypeData = std::move(saved->allDiskTypeData);
    record.allDiskColorData = std::move(saved->allDiskColorData);
    record.allSupplyNumberData = std::move(saved->allSupplyNumberData);
    record.allSupplySpaceData = std::move(saved->allSupplySpaceData);
    record.allRotationData = std::move(saved->allRotationData);
    record.allRotationSpeedData = std::move(saved->allRotationSpeedData);
    record.allAngleAreaData = std::move(saved->allAngleAreaData);
    record.allTimeStampData = std::move(saved->allTimeStampData);
    Log::Info("Editing the saved copy " + copy.string());
    return true;
}

void LevelEditor::Update() {
    if (detectBeats && beatDetector && song && song->isPlaying()) {
        beatDetector->DetectBeat();
    }
    if (EditorUi* panelUi = engine().Get<EditorUi>()) {
        _panel.Draw(*panelUi);
    }
}

}  // namespace orbitune
