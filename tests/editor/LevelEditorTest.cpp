#include "content/SongsDataUpdater.h"
#include "data/DiskDebugTextController.h"
#include "data/LevelAsset.h"
#include "data/PrefKeys.h"
#include "data/SongRecorder.h"
#include "editor/EditorScene.h"
#include "editor/LevelEditor.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/EditorUi.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ads/AdNetwork.h"
#include "services/NetworkAdManager.h"
#include "support/LaunchedGame.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

// The panel as a script sees it: every section open, every table row described, and the
// controls named in the script pressed or set in the next frame they are drawn.
class ScriptedEditorUi : public EditorUi {
  public:
    void Press(const std::string& label) { _presses.insert(label); }
    void SetText(const std::string& label, std::string text) { _texts[label] = std::move(text); }
    void SetNumber(const std::string& label, double value) { _numbers[label] = value; }
    void Toggle(const std::string& label) { _toggles.insert(label); }
    // Labels drawn in the last frame (table cells as "label[row]").
    const std::set<std::string>& drawn() const { return _drawn; }
    bool scriptDone() const {
        return _presses.empty() && _texts.empty() && _numbers.empty() && _toggles.empty() &&
               _shortcuts.empty();
    }

    bool BeginPanel(const char*) override {
        _drawn.clear();
        return true;
    }
    void EndPanel() override {}
    bool Section(const char* label, bool) override { return Seen(label), true; }
    void Text(const std::string&) override {}
    void SameLine() override {}
    bool Button(const char* label) override { return _presses.erase(Seen(label)) > 0; }
    bool Checkbox(const char* label, bool& value) override {
        if (_toggles.erase(Seen(label)) == 0) {
            return false;
        }
        value = !value;
        return true;
    }
    bool InputText(const char* label, std::string& text) override {
        auto found = _texts.find(Seen(label));
        if (found == _texts.end()) {
            return false;
        }
        text = found->second;
        _texts.erase(found);
        return true;
    }
    void OutputText(const char* label, const std::string&) override { Seen(label); }
    bool InputInt(const char* label, int32_t& value) override {
        return TakeNumber(Seen(label), value);
    }
    bool InputFloat(const char* label, float& value) override {
        return TakeNumber(Seen(label), value);
    }
    bool Slider(const char* label, double& value, double, double, const char*) override {
        return TakeNumber(Seen(label), value);
    }
    void Table(const char*, std::span<const char* const>, int rowCount,
               const std::function<void(int row)>& drawRow) override {
        for (int row = 0; row < rowCount; ++row) {
            _row = row;
            drawRow(row);
        }
        _row = -1;
    }
    void NextCell() override {}
    void ProgressBar(float, const std::string&) override {}
    bool Shortcut(EditorShortcut shortcut) override { return _shortcuts.erase(shortcut) > 0; }
    void PressShortcut(EditorShortcut shortcut) { _shortcuts.insert(shortcut); }

  private:
    // Every control passes through here, which both records it as drawn and builds the key its
    // request is looked up by. Tables that use the same cell label share keys, and the first one
    // drawn takes the request.
    std::string Seen(const char* label) {
        std::string key = label;
        if (_row >= 0) {
            key += "[" + std::to_string(_row) + "]";
        }
        _drawn.insert(key);
        return key;
    }
    // Numbers are queued as double and converted to the control's own type here, so a fraction
    // given to an integer input is cut off: 7.25 would arrive as 7.
    template <class T>
    bool TakeNumber(const std::string& key, T& value) {
        auto found = _numbers.find(key);
        if (found == _numbers.end()) {
            return false;
        }
        value = static_cast<T>(found->second);
        _numbers.erase(found);
        return true;
    }

    std::set<std::string> _presses;
    std::map<std::string, std::string> _texts;
    std::map<std::string, double> _numbers;
    std::set<std::string> _toggles;
    std::set<EditorShortcut> _shortcuts;
    std::set<std::string> _drawn;
    int _row = -1;
};

// The real game scene, headless, with the editor in it and the script as its panel.
class EditorGame : public LaunchedGame {
  public:
    // Over the store of `dir` as an earlier session left it.
    explicit EditorGame(const fs::path& dir) {
        dataDir = dir;
        overrides = {"network.reachability=online"};
        manualAdClock = true;
        Launch(false);
    }
    ~EditorGame() override {
        if (engine) {
            engine->Shutdown();
            engine->Provide<EditorUi>(nullptr);
        }
        Shutdown();
    }

    // Frames until `screen` shows; the song decodes on its own thread, so this waits in
    // real time.
    bool RunUntilShown(Screen screen) {
        return RunUntil([&] { return Shown(screen); }, std::chrono::minutes(3));
    }
    // One frame after which the script has been used up.
    void RunScript() {
        backend->RunFrame();
        EXPECT_TRUE(ui.scriptDone()) << "a scripted control was not drawn";
    }

    ScriptedEditorUi ui;
    LevelEditor* editor = nullptr;

  protected:
    void AfterBuild() override {
        editor = EditorScene::Add(*engine, *scene, dataDir);
        engine->Provide<EditorUi>(&ui);
    }
};

// Each call empties the folder again, so a second call with the same name loses whatever was
// written after the first.
fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "editor-tests" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A mass edit through the panel's controls, saved: the copy in the data folder is a level
// asset the game reads, its lists agree with its disks, the exported exchange form gives
// the same disks, the bundled file is untouched, and the next session edits the copy.
TEST(LevelEditorPanel, AMassEditIsSavedAsAnAssetTheNextSessionPlays) {
    const fs::path dataDir = FreshDir("mass-edit");
    std::vector<NewDiskData> original;
    std::vector<NewDiskData> edited;
    fs::path bundled;
    {
        // The scope ends the first session, so the checks below it can only find what reached the
        // disk.
        EditorGame game(dataDir);
        ASSERT_TRUE(game.RunUntilShown(Screen::PlayScreen));
        ASSERT_NE(game.editor->level(), nullptr);
        // These are copies, because the level they come from goes away with the session.
        original = game.editor->level()->allDiskData;
        ASSERT_GT(original.size(), 4u);
        bundled = game.editor->files().BundledFile(game.editor->level()->Name);
        ASSERT_FALSE(bundled.empty());

        game.ui.SetText("Data string", "90,180,270");
        game.ui.Press("Set end by data");
        game.RunScript();
        // Three values in the data string put the end index at 3, so the mass edit covers disks 0,
        // 1 and 2.
        EXPECT_EQ(game.scene->levelGenerator->endingIndexForMassEdits, 3);
        game.ui.Press("Mass edit rotation");
        game.RunScript();
        game.ui.Press("Save level");
        game.ui.Press("Export JSON");
        game.RunScript();
        edited = game.editor->level()->allDiskData;
        EXPECT_EQ(game.editor->SaveTarget(), dataDir / "levels" / bundled.filename());
    }
    ASSERT_EQ(edited.size(), original.size());
    const float rotations[] = {90.0f, 180.0f, 270.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(edited[i].rotation, rotations[i]) << i;
        EXPECT_EQ(edited[i].timeStamp, original[i].timeStamp) << i;
    }
    // The end index is exclusive: disk 3 is the first one the edit must leave alone.
    EXPECT_EQ(edited[3], original[3]);

    LevelReadResult saved = LevelAsset::ReadFile(dataDir / "levels" / bundled.filename());
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(saved->allDiskData, edited);
    // SetData rebuilds the disks from the text lists, so a list left stale by the save would bring
    // the old rotations back here.
    NewLevelData fromLists = *saved;
    ASSERT_TRUE(fromLists.SetData());
    EXPECT_EQ(fromLists.allDiskData, edited);

    std::ifstream exportedFile(dataDir / "levels" / (bundled.stem().string() + ".exchange.json"));
    const std::string exportedText((std::istreambuf_iterator<char>(exportedFile)),
                                   std::istreambuf_iterator<char>());
    LevelReadResult exported = NewLevelData::FromJson(exportedText, "export");
    ASSERT_TRUE(exported) << exported.error;
    EXPECT_EQ(exported->allDiskData, edited);

    LevelReadResult untouched = LevelAsset::ReadFile(bundled);
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->allDiskData, original);

    // A new session on the same data folder has to pick up the saved copy by itself; nothing here
    // tells it to.
    EditorGame next(dataDir);
    ASSERT_TRUE(next.RunUntilShown(Screen::PlayScreen));
    EXPECT_EQ(next.editor->level()->allDiskData, edited);
    EXPECT_EQ(next.scene->lane->timeStamps.size(), edited.size());
}

// Each section's controls reach the component they are named after.
TEST(LevelEditorPanel, TheControlsDriveTheSongAndTheAuthoringComponents) {
    EditorGame game(FreshDir("controls"));
    ASSERT_TRUE(game.RunUntilShown(Screen::PlayScreen));
    LevelGenerator& generator = *game.scene->levelGenerator;
    AudioSource& song = *game.scene->song;
    Lane& lane = *game.scene->lane;
    Time& time = game.engine->time();

    game.ui.Press("Play");
    game.RunScript();
    ASSERT_TRUE(game.RunUntilShown(Screen::GamePlayScreen));
    EXPECT_TRUE(song.isPlaying());
    game.backend->RunFrames(30);

    game.ui.Press("Pause");
    game.RunScript();
    EXPECT_FALSE(song.isPlaying());
    EXPECT_EQ(time.timeScale(), 0.0f);

    // Moving the song: the disks due from there on are the next ones released.
    game.ui.SetNumber("Song time", 30.0);
    game.RunScript();
    EXPECT_NEAR(song.time(), 30.0, 0.05);
    const double noteTime = game.scene->songManager->noteTime;
    ASSERT_GT(lane.spawnIndex, 0);
    ASSERT_LT(static_cast<size_t>(lane.spawnIndex), lane.timeStamps.size());
    EXPECT_GT(lane.timeStamps[static_cast<size_t>(lane.spawnIndex)] - noteTime, 30.0);
    EXPECT_LE(lane.timeStamps[static_cast<size_t>(lane.spawnIndex) - 1] - noteTime, 30.0);
    EXPECT_EQ(generator.currentIndex(), lane.spawnIndex);

    game.ui.Press("Play");
    game.RunScript();
    EXPECT_TRUE(song.isPlaying());
    EXPECT_EQ(time.timeScale(), 1.0f);

    game.ui.Press("Add time stamp");
    game.RunScript();
    ASSERT_EQ(generator.allTimeStamps.size(), 1u);
    EXPECT_GE(generator.allTimeStamps[0], 30.0);
    game.ui.Press("Stamps from lanes");
    game.RunScript();
    EXPECT_EQ(generator.allTimeStamps.size(), lane.timeStamps.size());

    game.ui.Toggle("Debug keys (pauseDebug)");
    game.ui.Press("Slow motion");
    game.RunScript();
    EXPECT_TRUE(game.scene->debugTrace->pauseDebug);
    EXPECT_FLOAT_EQ(time.timeScale(), 0.1f);
    game.ui.Press("Full speed");
    game.RunScript();
    EXPECT_EQ(time.timeScale(), 1.0f);

    game.ui.Toggle("Beat detector");
    game.RunScript();
    EXPECT_TRUE(game.editor->detectBeats);

    game.ui.SetNumber("##value[0]", 12);  // the Q key's value
    game.ui.SetNumber("##areaAngle[2]", 90);
    game.ui.SetNumber("##time[2]", 7.25);
    game.RunScript();
    EXPECT_EQ(game.editor->recorder->q, 12);
    EXPECT_EQ(game.editor->level()->allDiskData[2].areaAngle, 90);
    EXPECT_EQ(game.editor->level()->allDiskData[2].timeStamp, 7.25f);

    // The level's own records in a table: a row per disk.
    EXPECT_EQ(
        game.ui.drawn().count("##rotation[" +
                              std::to_string(game.editor->level()->allDiskData.size() - 1) + "]"),
        1u);

    // A mass edit that stops is told in the status line, not only in the log.
    game.ui.SetText("Data string", "12.5,3");
    game.ui.Press("Mass edit rotation");
    game.RunScript();
    EXPECT_NE(game.editor->status().find("Mass edit rotation: "), std::string::npos);
    EXPECT_EQ(game.editor->status().find(": done"), std::string::npos);
}

// The folders and the record a save test starts from. Tests edit a copy of the record and keep
// this one to compare the bundled file with.
struct SmallLevel {
    fs::path assets;
    fs::path data;
    NewLevelData record;
};

// An assets folder holding one bundled level, "Tiny", listed by its catalogue.
SmallLevel MakeSmallLevel(const std::string& name) {
    // FreshDir runs twice on the same folder, which is harmless only because nothing has been
    // written yet. Neither subfolder exists at this point.
    SmallLevel small{FreshDir(name) / "assets", FreshDir(name) / "data", {}};
    small.record.Name = "Tiny";
    small.record.NoteTime = 2.0f;
    // Each list holds one number per disk, each followed by a space, so the second number in every
    // list belongs to disk 1. All the lists need the same count.
    small.record.allDiskTypeData = "1 2 ";
    small.record.allDiskColorData = "0 0 ";
    small.record.allSupplyNumberData = "0 1 ";
    small.record.allSupplySpaceData = "0 60 ";
    small.record.allRotationData = "10 20 ";
    small.record.allRotationSpeedData = "0 0 ";
    small.record.allAngleAreaData = "180 170 ";
    small.record.allTimeStampData = "1000 2000 ";
    // This fills the disks from the lists and has to come before the record is written out below,
    // or the file would hold no disks.
    EXPECT_TRUE(small.record.SetData());
    fs::create_directories(small.assets / "levels");
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(small.assets / "levels" / "tiny.json") << LevelAsset::Write(small.record);
    std::ofstream(small.assets / "catalogue.json") << R"({"songs": ["levels/tiny.json"]})";
    return small;
}

// The editor on its own: a level generator holding the record, no scene around it.
struct BareEditor {
    Engine engine;
    LevelGenerator* generator = nullptr;
    LevelEditor* editor = nullptr;

    // The generator keeps a pointer to the caller's record, not a copy. The record must outlive
    // this object, and whatever a test changes in it is what the next save writes.
    BareEditor(const SmallLevel& small, NewLevelData& record) {
        GameObject* object = engine.scene().CreateObject("Editor");
        generator = object->AddComponent<LevelGenerator>();
        generator->currentLevelData = &record;
        editor = object->AddComponent<LevelEditor>(LevelEditorFiles(small.assets, small.data));
        editor->generator = generator;
    }
};

TEST(LevelEditorSave, GoesToACopyUnlessTheBundledLevelIsToBeOverwritten) {
    SmallLevel small = MakeSmallLevel("save-targets");
    NewLevelData record = small.record;
    BareEditor bare(small, record);
    record.allDiskData[1].rotation = 95.5f;

    ASSERT_TRUE(bare.editor->Save());
    LevelReadResult copy = LevelAsset::ReadFile(small.data / "levels" / "tiny.json");
    ASSERT_TRUE(copy) << copy.error;
    EXPECT_EQ(copy->allDiskData[1].rotation, 95.5f);
    EXPECT_EQ(copy->allRotationData, "10 95.5 ");
    EXPECT_EQ(LevelAsset::ReadFile(small.assets / "levels" / "tiny.json")->allDiskData,
              small.record.allDiskData);

    bare.editor->overwriteBundled = true;
    ASSERT_TRUE(bare.editor->Save());
    EXPECT_EQ(LevelAsset::ReadFile(small.assets / "levels" / "tiny.json")->allDiskData[1].rotation,
              95.5f);

    // A level that is not bundled (a player's song) is saved in the folder of such songs.
    record.Name = "My Song: Live!";
    const fs::path target = bare.editor->SaveTarget();
    EXPECT_EQ(target.parent_path(), small.data / "levels" / "own");
    EXPECT_EQ(target.filename().string().rfind("my-song-live-", 0), 0u) << target;
    ASSERT_TRUE(bare.editor->Save());
    EXPECT_TRUE(fs::exists(target));
}

// A bundled song and songs of the player's whose names give the same letters ("tiny.mp3"
// makes a song named "tiny"): each is saved to a file of its own and the next session edits
// each one's own copy, its exchange form beside it.
TEST(LevelEditorSave, SongsWhoseNamesGiveTheSameLettersNeverShareAFile) {
    SmallLevel small = MakeSmallLevel("same-name");
    const std::vector<std::string> names = {"Tiny", "tiny", "Tiny!", "TINY?", "tiny (2)"};
    std::set<fs::path> targets;
    std::set<fs::path> exports;
    for (size_t n = 0; n < names.size(); ++n) {
        NewLevelData record = small.record;
        record.Name = names[n];
        record.allDiskData[0].rotation = 100.0f + static_cast<float>(n);
        BareEditor bare(small, record);
        ASSERT_TRUE(bare.editor->Save()) << names[n];
        ASSERT_TRUE(bare.editor->ExportJson()) << names[n];
        targets.insert(bare.editor->SaveTarget());
        exports.insert(LevelEditorFiles(small.assets, small.data).ExportFile(names[n]));
    }
    EXPECT_EQ(targets.size(), names.size());
    EXPECT_EQ(exports.size(), names.size());
    EXPECT_TRUE(fs::exists(small.data / "levels" / "tiny.json"));
    const LevelEditorFiles files(small.assets, small.data);
    for (size_t n = 0; n < names.size(); ++n) {
        NewLevelData again = small.record;
        again.Name = names[n];
        LogCapture log;
        ASSERT_TRUE(files.AdoptSavedCopy(again)) << names[n];
        EXPECT_EQ(again.allDiskData[0].rotation, 100.0f + static_cast<float>(n)) << names[n];
        EXPECT_FALSE(log.ContainsPrefix("The saved copy ")) << names[n];
    }
}

// A player's song saved where the letters of its name alone put it is still edited; the
// bundled song's copy in that place is left to the bundled song.
TEST(LevelEditorSave, ACopySavedUnderTheLettersOfItsNameIsStillEdited) {
    SmallLevel small = MakeSmallLevel("earlier-copy");
    fs::create_directories(small.data / "levels");
    NewLevelData earlier = small.record;
    earlier.Name = "Night Drive";
    earlier.allDiskData[1].rotation = 77.0f;
    std::ofstream(small.data / "levels" / "night-drive.json")
        << LevelAsset::Write(LevelEditorFiles::WithListsFromDisks(earlier));
    NewLevelData bundledCopy = small.record;
    bundledCopy.allDiskData[1].rotation = 55.0f;
    std::ofstream(small.data / "levels" / "tiny.json")
        << LevelAsset::Write(LevelEditorFiles::WithListsFromDisks(bundledCopy));

    const LevelEditorFiles files(small.assets, small.data);
    NewLevelData record = small.record;
    record.Name = "Night Drive";
    ASSERT_TRUE(files.AdoptSavedCopy(record));
    EXPECT_EQ(record.allDiskData[1].rotation, 77.0f);
    NewLevelData player = small.record;
    player.Name = "tiny";
    LogCapture log;
    EXPECT_FALSE(files.AdoptSavedCopy(player));
    EXPECT_EQ(player.allDiskData, small.record.allDiskData);
    EXPECT_TRUE(log.Entries().empty());
    NewLevelData bundled = small.record;
    ASSERT_TRUE(files.AdoptSavedCopy(bundled));
    EXPECT_EQ(bundled.allDiskData[1].rotation, 55.0f);
}

TEST(LevelEditorSave, AFailedSaveSaysWhyAndKeepsTheLastGoodFile) {
    SmallLevel small = MakeSmallLevel("save-fails");
    NewLevelData record = small.record;
    // The data folder's place is taken by a file: no folder can be made there.
    fs::remove_all(small.data);
    std::ofstream(small.data) << "not a folder";
    BareEditor bare(small, record);
    LogCapture log;
    // One failure has to show in three places: the returned result, the log and the panel's status
    // line.
    LevelDataResult result = bare.editor->Save();
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.ContainsPrefix("Save: Cannot make the folder "));
    EXPECT_NE(bare.editor->status().find("Save: Cannot make the folder"), std::string::npos);

    // Saving over an existing copy goes through a file aside: the old copy is whole until
    // the new one replaces it, and nothing is left aside.
    fs::remove(small.data);
    // The same editor saves once the obstacle is gone, so a failed save leaves nothing behind that
    // blocks the next one.
    ASSERT_TRUE(bare.editor->Save());
    record.allDiskData[0].type = 7;
    ASSERT_TRUE(bare.editor->Save());
    EXPECT_EQ(LevelAsset::ReadFile(small.data / "levels" / "tiny.json")->allDiskData[0].type, 7);
    EXPECT_FALSE(fs::exists(small.data / "levels" / "tiny.json.part"));
}

TEST(LevelEditorSave, ABrokenSavedCopyIsNamedAndTheBundledLevelIsEdited) {
    SmallLevel small = MakeSmallLevel("broken-copy");
    const LevelEditorFiles files(small.assets, small.data);
    fs::create_directories(small.data / "levels");
    NewLevelData record = small.record;
    LogCapture log;

    std::ofstream(small.data / "levels" / "tiny.json") << "{\"Name\": \"Tiny\", \"allDisk";
    EXPECT_FALSE(files.AdoptSavedCopy(record));
    EXPECT_TRUE(log.ContainsPrefix("The saved copy "));
    EXPECT_EQ(record.allDiskData, small.record.allDiskData);

    // A copy of another level under this level's file name is not taken either.
    NewLevelData other = small.record;
    other.Name = "Other";
    std::ofstream(small.data / "levels" / "tiny.json", std::ios::trunc) << LevelAsset::Write(other);
    EXPECT_FALSE(files.AdoptSavedCopy(record));

    NewLevelData edited = small.record;
    edited.allDiskData[0].rotation = 33.0f;
    std::ofstream(small.data / "levels" / "tiny.json", std::ios::trunc)
        << LevelAsset::Write(LevelEditorFiles::WithListsFromDisks(edited));
    EXPECT_TRUE(files.AdoptSavedCopy(record));
    EXPECT_EQ(record.allDiskData, edited.allDiskData);
}

// The lists are written so that reading them gives the very disks they came from, for
// times and turns that have no short decimal form.
TEST(LevelEditorFiles, ListsWrittenFromTheDisksReadBackToTheSameDisks) {
    // A float can need nine significant digits to read back the same. With a stream's default six,
    // 123.456789 would be written as 123.457 and 16777.217 as 16777.2, and both would come back as
    // other numbers.
    const std::vector<NewDiskData> disks = {
        {1, 0, 0, 0, 180, 0.0f, 0.0f, 0.0f},
        {2, 3, 1, 60, 170, 210.0f, 0.0f, 4.364f},
        {10, 0, 0, 0, 360, -12.5f, 1.5f, 0.1f},
        {1, 1, 2, 35, 150, 359.99f, -0.25f, 123.456789f},
        {3, 2, 1, 5, 5, 1.0e-3f, 1.0e-6f, 1.0e-4f},
        {1, 0, 0, 0, 90, 1234567.0f, 0.0f, 16777.217f},
    };
    NewLevelData level;
    level.Name = "Rounding";
    level.allDiskData = disks;
    NewLevelData written = LevelEditorFiles::WithListsFromDisks(level);
    // Writing the lists must not alter the disks. This check comes before SetData, which replaces
    // the disks with ones read from the text.
    EXPECT_EQ(written.allDiskData, disks);
    ASSERT_TRUE(written.SetData()) << written.allTimeStampData;
    ASSERT_EQ(written.allDiskData.size(), disks.size());
    for (size_t i = 0; i < disks.size(); ++i) {
        EXPECT_EQ(written.allDiskData[i], disks[i])
            << "disk " << i << " from " << written.allTimeStampData;
    }
    // Time stamps are written as plain decimals, even the very small one, never with an exponent.
    EXPECT_EQ(written.allTimeStampData.find('e'), std::string::npos);
}

// A run in the editor is practice: the ball hits what it meets (nobody steers), yet no
// health is lost and no game over comes; the song plays to its end; no ad, no reward offer
// comes up while the ad network is given all the time it needs; nothing is paid or stored.
TEST(LevelEditorPractice, ARunLosesNothingPaysNothingAndShowsNoAdOrOffer) {
    EditorGame game(FreshDir("practice"));
    ASSERT_TRUE(game.RunUntilShown(Screen::PlayScreen));
    const int diamonds = game.Diamonds();
    const int reward = game.Pref(PrefKeys::Reward.name, -1);
    const int best = game.Pref(PrefKeys::HighScore.name, -1);
    game.ui.Press("Play");
    game.RunScript();
    ASSERT_TRUE(game.RunUntilShown(Screen::GamePlayScreen));

    bool lost = false;
    bool adShown = false;
    bool offered = false;
    int frames = 0;
    const bool finished = game.RunFramesUntil(
        [&] {
            lost |= game.scene->game->phase() == RunPhase::CountingDown;
            adShown |= game.services->adNetwork().shownAd().has_value();
            const GameObject* offer = game.Find("FreeRewardPopUp/Content/Offer");
            offered |= offer && offer->activeInHierarchy();
            if (++frames % 60 == 0) {
                game.AdvanceAds(1.0);
            }
            return game.Shown(Screen::GameFinishScreen);
        },
        60 * 60 * 6);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(lost);
    EXPECT_FALSE(adShown);
    EXPECT_FALSE(offered);
    EXPECT_EQ(game.scene->game->health, GameManager::MaxHealth);
    for (int i = 0; i < 120; ++i) {
        game.backend->RunFrame();
        if (i % 30 == 0) {
            game.AdvanceAds(2.0);
        }
        adShown |= game.services->adNetwork().shownAd().has_value();
    }
    EXPECT_FALSE(adShown);
    EXPECT_EQ(game.Diamonds(), diamonds);
    EXPECT_EQ(game.Pref(PrefKeys::Reward.name, -1), reward);
    EXPECT_EQ(game.Pref(PrefKeys::HighScore.name, -1), best);

    // After the end, Play plays the level again from its start.
    game.ui.Press("Play");
    game.RunScript();
    ASSERT_TRUE(game.RunUntilShown(Screen::GamePlayScreen));
    EXPECT_LT(game.editor->songTime(), 5.0);
}

// Stop, restart from a moment, the seek keys and a loop over a marked stretch.
TEST(LevelEditorPractice, StopRestartSeekAndLoop) {
    EditorGame game(FreshDir("practice-controls"));
    ASSERT_TRUE(game.RunUntilShown(Screen::PlayScreen));
    // Before a run, the slider says where the next one starts.
    game.ui.SetNumber("Song time", 20.0);
    game.RunScript();
    game.ui.Press("Play");
    game.RunScript();
    ASSERT_TRUE(game.RunUntilShown(Screen::GamePlayScreen));
    EXPECT_NEAR(game.editor->songTime(), 20.0, 0.2);

    game.ui.PressShortcut(EditorShortcut::SeekForward);
    game.RunScript();
    EXPECT_NEAR(game.editor->songTime(), 25.0, 0.2);
    for (int press = 0; press < 2; ++press) {
        game.ui.PressShortcut(EditorShortcut::SeekBack);
        game.RunScript();
    }
    EXPECT_NEAR(game.editor->songTime(), 15.0, 0.3);

    game.ui.Press("Stop");
    game.RunScript();
    EXPECT_FALSE(game.Shown(Screen::GamePlayScreen));
    ASSERT_TRUE(game.RunUntilShown(Screen::PlayScreen));

    game.ui.SetNumber("Song time", 40.0);
    game.RunScript();
    game.ui.Press("Restart from here");
    game.RunScript();
    ASSERT_TRUE(game.RunUntilShown(Screen::GamePlayScreen));
    EXPECT_NEAR(game.editor->songTime(), 40.0, 0.2);

    game.ui.Press("Mark loop start");
    game.RunScript();
    game.backend->RunFrames(120);
    game.ui.Press("Mark loop end");
    game.ui.Toggle("Loop");
    game.RunScript();
    EXPECT_NEAR(game.editor->loopEnd - game.editor->loopStart, 2.0, 0.2);
    double latest = 0.0;
    bool wentBack = false;
    for (int i = 0; i < 600; ++i) {
        game.backend->RunFrame();
        const double at = game.editor->songTime();
        wentBack |= at < latest - 1.0;
        latest = at;
        EXPECT_LE(at, game.editor->loopEnd + 0.1);
    }
    EXPECT_TRUE(wentBack);
    EXPECT_TRUE(game.Shown(Screen::GamePlayScreen));
}

// The tools that need a playing song or a prepared lane say so instead of doing nothing
// or recording a zero.
TEST(LevelEditorPractice, ToolsThatNeedTheSongSayWhatToDo) {
    EditorGame game(FreshDir("practice-advice"));
    ASSERT_TRUE(game.RunUntilShown(Screen::PlayScreen));
    game.ui.Press("Add time stamp");
    game.RunScript();
    EXPECT_TRUE(game.scene->levelGenerator->allTimeStamps.empty());
    EXPECT_EQ(game.editor->status(),
              "Add time stamp: the song is not playing; press Play and add stamps as it plays");
    game.ui.Press("Pause");
    game.RunScript();
    EXPECT_EQ(game.editor->status(), "Pause: the song is not playing");
    // An operation's error names the action once.
    game.ui.SetText("Data string", "12.5,3");
    game.ui.Press("Mass edit rotation");
    game.RunScript();
    const std::string status = game.editor->status();
    EXPECT_EQ(status.rfind("Mass edit rotation: ", 0), 0u) << status;
    EXPECT_EQ(status.find("MassEditDiskRotation"), std::string::npos) << status;
}

// Undo of a mass edit and of the blank records (asked first) gives back the very disks;
// redo gives the edit again; the unsaved mark follows.
TEST(LevelEditorHistory, UndoRestoresTheDisksOfAMassEditAndOfBlankRecordsExactly) {
    EditorGame game(FreshDir("undo"));
    ASSERT_TRUE(game.RunUntilShown(Screen::PlayScreen));
    game.RunScript();
    const std::vector<NewDiskData> original = game.editor->level()->allDiskData;
    ASSERT_GT(original.size(), 6u);
    EXPECT_FALSE(game.editor->hasUnsavedChanges());

    game.ui.SetText("Data string", "90,180,270");
    game.ui.Press("Set end by data");
    game.RunScript();
    game.ui.Press("Mass edit rotation");
    game.RunScript();
    const std::vector<NewDiskData> massEdited = game.editor->level()->allDiskData;
    ASSERT_NE(massEdited, original);
    EXPECT_TRUE(game.editor->hasUnsavedChanges());
    game.ui.Press("Undo");
    game.RunScript();
    EXPECT_EQ(game.editor->level()->allDiskData, original);
    EXPECT_FALSE(game.editor->hasUnsavedChanges());
    game.ui.PressShortcut(EditorShortcut::Redo);
    game.RunScript();
    EXPECT_EQ(game.editor->level()->allDiskData, massEdited);

    // Blank records replace the whole level: asked first, nothing changes on a cancel.
    game.ui.SetText("Data string", "a b c d e f");
    game.ui.Press("Load blank records");
    game.RunScript();
    EXPECT_NE(game.editor->pendingQuestion().find("replaces all"), std::string::npos);
    EXPECT_EQ(game.editor->level()->allDiskData, massEdited);
    game.ui.Press("Cancel");
    game.RunScript();
    EXPECT_EQ(game.editor->level()->allDiskData, massEdited);
    game.ui.Press("Load blank records");
    game.RunScript();
    game.ui.Press("Yes, go on");
    game.RunScript();
    EXPECT_EQ(game.editor->level()->allDiskData, std::vector<NewDiskData>(6));
    game.ui.PressShortcut(EditorShortcut::Undo);
    game.RunScript();
    EXPECT_EQ(game.editor->level()->allDiskData, massEdited);
    game.ui.Press("Undo");
    game.RunScript();
    EXPECT_EQ(game.editor->level()->allDiskData, original);
    game.ui.Press("Undo");
    game.RunScript();
    EXPECT_EQ(game.editor->status(), "Undo: nothing to undo");

    // Typing into a cell is one step, however many changes it made.
    game.ui.SetNumber("##areaAngle[1]", 9);
    game.RunScript();
    game.ui.SetNumber("##areaAngle[1]", 90);
    game.RunScript();
    game.ui.Press("Undo");
    game.RunScript();
    EXPECT_EQ(game.editor->level()->allDiskData, original);

    // Quitting with unsaved changes asks first.
    game.ui.Press("Redo");
    game.RunScript();
    EXPECT_TRUE(game.editor->HoldQuit());
    EXPECT_FALSE(game.engine->quitRequested());
    game.ui.Press("Yes, go on");
    game.RunScript();
    EXPECT_TRUE(game.engine->quitRequested());
}

// A saved edit is the level the game itself plays for that song (the shop says it is an
// edit), a copy the checks refuse is not, and a revert gives the game the bundled level back.
TEST(EditedLevels, TheGamePlaysTheSavedEditUntilItIsReverted) {
    const fs::path dataDir = FreshDir("edited-game");
    std::vector<NewDiskData> bundled;
    std::vector<NewDiskData> edited;
    fs::path bundledFile;
    {
        EditorGame editor(dataDir);
        ASSERT_TRUE(editor.RunUntilShown(Screen::PlayScreen));
        bundled = editor.editor->level()->allDiskData;
        bundledFile = editor.editor->files().BundledFile(editor.editor->level()->Name);
        editor.ui.SetNumber("Start", 0);
        editor.ui.SetNumber("End", 9);
        editor.ui.Press("Delete the window's disks");
        editor.RunScript();
        edited = editor.editor->level()->allDiskData;
        ASSERT_EQ(edited.size(), bundled.size() - 10);
        editor.ui.Press("Save level");
        editor.RunScript();
        EXPECT_FALSE(editor.editor->hasUnsavedChanges());
    }
    const auto playedByTheGame = [&] {
        LaunchedGame game;
        game.dataDir = dataDir;
        game.manualAdClock = true;
        game.Launch(false);
        EXPECT_TRUE(
            game.RunUntil([&] { return game.Shown(Screen::PlayScreen); }, std::chrono::minutes(3)));
        const NewLevelData* current = game.scene->catalogue->GetCurrentSongData();
        std::pair<std::vector<NewDiskData>, std::string> out{current->allDiskData,
                                                             current->editedCopy};
        EXPECT_EQ(game.scene->lane->timeStamps.size(), current->allDiskData.size());
        game.Shutdown();
        return out;
    };
    // Play after an edit made at the play screen plays the edit: the lane is prepared again.
    {
        EditorGame editor(FreshDir("edited-play"));
        ASSERT_TRUE(editor.RunUntilShown(Screen::PlayScreen));
        editor.ui.SetNumber("End", 4);
        editor.ui.Press("Delete the window's disks");
        editor.RunScript();
        editor.ui.Press("Play");
        editor.RunScript();
        ASSERT_TRUE(editor.RunUntilShown(Screen::GamePlayScreen));
        EXPECT_EQ(editor.scene->lane->timeStamps.size(), bundled.size() - 5);
    }
    auto [played, copy] = playedByTheGame();
    EXPECT_EQ(played, edited);
    EXPECT_NE(copy.find("levels"), std::string::npos);

    {
        EditorGame editor(dataDir);
        ASSERT_TRUE(editor.RunUntilShown(Screen::PlayScreen));
        EXPECT_EQ(editor.editor->level()->allDiskData, edited);
        editor.ui.Press("Revert to the bundled level");
        editor.RunScript();
        EXPECT_FALSE(editor.editor->pendingQuestion().empty());
        editor.ui.Press("Yes, go on");
        editor.RunScript();
        EXPECT_EQ(editor.editor->level()->allDiskData, bundled);
        EXPECT_TRUE(editor.editor->level()->editedCopy.empty());
        EXPECT_FALSE(fs::exists(copy));
        // Undo brings the edit back into the editor (to be saved again).
        editor.ui.Press("Undo");
        editor.RunScript();
        EXPECT_EQ(editor.editor->level()->allDiskData, edited);
    }
    auto [reverted, none] = playedByTheGame();
    EXPECT_EQ(reverted, bundled);
    EXPECT_TRUE(none.empty());

    // A copy that cannot be played as meant is left for the bundled level, in the checks'
    // words.
    NewLevelData broken = *LevelAsset::ReadFile(bundledFile);
    broken.NoteTime = -1.0f;
    std::ofstream(copy) << LevelAsset::Write(broken);
    LogCapture log;
    auto [refused, notTaken] = playedByTheGame();
    EXPECT_EQ(refused, bundled);
    EXPECT_TRUE(notTaken.empty());
    EXPECT_TRUE(log.Contains(copy + ": error: NoteTime is -1; the flight time of a disk must be a "
                                    "number of seconds above 0"));
}

}  // namespace
}  // namespace orbitune::testing
