/*
 * Drops files on the running game and follows each one through the importer to the pop-up's
 * message, the catalogue, the shop's panels and the library file on disk. A test launches the
 * game, opens the pop-up, drops a file and pumps frames until the importer is idle; only then are
 * the results looked at. Launching again with false then shows what outlasts a restart. Dropped
 * files are written to a folder beside the game's data directory, which is removed after each
 * test.
 */
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/LevelGenerator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "support/ShopScene.h"
#include "ui/AddSongPanel.h"
#include "ui/PlayerSongImporter.h"
#include "ui/SongShop_Button.h"
#include "ui/SongsShop.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* PopUpContent = "AddSongPopUp/Content";
constexpr const char* Message = "AddSongPopUp/Content/Card/Message";
constexpr const char* PlayButton = "AddSongPopUp/Content/Card/Play_Button";
// Also the index of the first added song and of its panel: the bundled ones are 0 to 4, the
// player's first is 5.
constexpr int BundledSongs = 5;

// The shipped game: the song shop's "Add your own song" button, its pop-up, and files
// dropped on the window as the window backend hands them to the engine.
class AddYourOwnSongTest : public ShopScene {
  protected:
    void OpenPopUp() {
        ASSERT_TRUE(Click("PlayScreen/Content/Music_Button"));
        ASSERT_TRUE(Shown(Screen::SongsShopScreen));
        backend->RunFrames(2);
        ASSERT_TRUE(Click("SongsShopScreen/Content/AddSong_Button"));
        backend->RunFrames(2);
        ASSERT_TRUE(Find(PopUpContent)->activeInHierarchy());
    }
    void Drop(const fs::path& file) { engine->onFileDropped.Invoke(file.string()); }
    // The level is made on the importer's thread: frames with real time until it is done.
    bool WaitForImport() {
        // A steady clock is not moved by changes of the system time. Past the limit the wait gives
        // up with false, so a stuck import fails the test and does not hang it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // One frame runs before busy() is first asked, so that a drop taken up during a frame is
        // not mistaken for a finished import.
        backend->RunFrame();
        while (PlayerSongImporter::Instance->busy()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            backend->RunFrame();
            // The sleep gives the importer's thread real time; frames alone could spin through
            // without it getting far.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Two more frames let the finished import reach the pop-up and the shop before the caller
        // looks at them.
        backend->RunFrames(2);
        return true;
    }
    // The pop-up's text, its line breaks read as spaces.
    std::string ShownMessage() const {
        std::string text = Find(Message)->GetComponent<Text>()->text;
        // Wrapping may put a break inside a phrase that a test searches for. With spaces back in
        // place, "is in\nyour songs" is found as "is in your songs".
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }
    bool PlayOffered() const { return Find(PlayButton)->activeInHierarchy(); }
    SongsShop& Shop() const {
        return *Find("SongsShopScreen/Content/SongList")->GetComponent<SongsShop>();
    }
    size_t Songs() const { return scene->catalogue->allLevelData.size(); }
    void TearDown() override {
        // The game is taken down first, and the files it was given are deleted after that.
        // remove_all does nothing when the folder does not exist.
        ShopScene::TearDown();
        fs::remove_all(Files());
    }
    // The player's own music, outside the game's data.
    fs::path Files() const {
        // A sibling of the data directory: for a data directory named "x" it is "x-music" in the
        // same parent.
        return dataDir.parent_path() / (dataDir.filename().string() + "-music");
    }
    // A bundled song under a name of the player's.
    fs::path PlayerFile(const std::string& name) const {
        fs::create_directories(Files());
        const fs::path file = Files() / name;
        // A real MP3 is copied because a level has to be made from it. The file name matters as
        // well: the song is named after it, without the extension.
        fs::copy_file(fs::path(ORBITUNE_SOURCE_DIR) / "assets/content/songs/ion-drift.mp3", file,
                      fs::copy_options::overwrite_existing);
        return file;
    }
    fs::path FileWith(const std::string& name, const std::string& bytes) const {
        fs::create_directories(Files());
        const fs::path file = Files() / name;
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before the path is returned. Binary mode keeps them exactly as given.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

TEST_F(AddYourOwnSongTest, ADroppedMp3BecomesAnOwnedSongOfTheShopThatPlaysAndStays) {
    Launch();
    OpenPopUp();
    EXPECT_EQ(ShownMessage(), AddSongPanel::Invitation);
    EXPECT_FALSE(PlayOffered());
    ASSERT_EQ(Shop().panelCount(), BundledSongs);

    const fs::path file = PlayerFile("Night Drive.mp3");
    LogCapture log;
    Drop(file);
    // Just one frame, to catch the message shown while the level is still being made;
    // WaitForImport would run past it.
    backend->RunFrame();
    EXPECT_NE(ShownMessage().find("Making a level"), std::string::npos) << ShownMessage();
    ASSERT_TRUE(WaitForImport());

    EXPECT_NE(ShownMessage().find("is in your songs"), std::string::npos) << ShownMessage();
    EXPECT_TRUE(PlayOffered());
    ASSERT_EQ(Songs(), BundledSongs + 1u);
    const NewLevelData& added = scene->catalogue->allLevelData.back();
    // A copy, not a reference: the name is compared again after the second launch, when the
    // catalogue that `added` points into may be gone.
    const std::string name = added.Name;
    EXPECT_EQ(name, "Night Drive");
    EXPECT_GT(added.allDiskData.size(), 20u);
    // Its panel follows the bundled ones, owned: play, no price.
    ASSERT_EQ(Shop().panelCount(), BundledSongs + 1);
    GameObject& panel = Shop().PanelAt(BundledSongs)->gameObject();
    // The panel's parts are reached by position, so a change in the order of its children has to
    // be followed here.
    EXPECT_TRUE(panel.transform().GetChild(5)->gameObject().activeSelf());
    EXPECT_FALSE(panel.transform().GetChild(2)->gameObject().activeSelf());
    EXPECT_EQ(Pref(PrefKeys::SongOwned(name)), 1);
    EXPECT_TRUE(fs::exists(dataDir / "songs" / "library.json"));

    ASSERT_TRUE(Click(PlayButton));
    ASSERT_TRUE(RunUntil([&] {
        // currentLevelData is tested before its name is read, as it can still be null while the
        // level is being prepared.
        return Shown(Screen::PlayScreen) && scene->levelGenerator->currentLevelData &&
               scene->levelGenerator->currentLevelData->Name == name;
    }));
    // The chosen song is kept as its index in the catalogue, which is 5 for the first one after
    // the five bundled songs.
    EXPECT_EQ(Pref("Music"), BundledSongs);

    // The next launch finds it without making it again.
    Launch(false);
    // Six songs again: five would mean that the import was lost, seven that it was added twice.
    ASSERT_EQ(Songs(), BundledSongs + 1u);
    EXPECT_EQ(scene->catalogue->allLevelData.back().Name, name);
}

TEST_F(AddYourOwnSongTest, AFileThatGivesNoLevelIsNamedOnScreenAndLosesNothingKept) {
    Launch();
    OpenPopUp();
    // A good song goes in first, so there is something to lose when the bad files follow.
    const fs::path good = PlayerFile("Kept.mp3");
    Drop(good);
    ASSERT_TRUE(WaitForImport());
    ASSERT_EQ(Songs(), BundledSongs + 1u);
    std::ifstream listFile(dataDir / "songs" / "library.json");
    // The list is kept as raw bytes and compared whole at the end, so a rewrite that changes
    // anything in it shows up.
    const std::string listBefore((std::istreambuf_iterator<char>(listFile)),
                                 std::istreambuf_iterator<char>());

    std::ifstream song(good, std::ios::binary);
    // The bytes of the good song serve as raw material for the shortened and the oversized file
    // below.
    const std::string mp3((std::istreambuf_iterator<char>(song)), std::istreambuf_iterator<char>());
    struct Case {
        std::string file;
        std::string bytes;
        std::string shown;        // what the pop-up says
        std::uintmax_t size = 0;  // grown to this size (silence after the song)
    };
    const Case cases[] = {
        {"notes.txt", "la la la", "\"notes.txt\" is not an MP3 file."},
        {"page.mp3", "<html><body>Not found</body></html>", "No level could be made from page.mp3"},
        {"empty.mp3", "", "No level could be made from empty.mp3"},
        {"cut.mp3", mp3.substr(0, mp3.size() / 3 + 7), "No level could be made from cut.mp3"},
        // Larger than the game loads a song: refused before it is read.
        {"long mix.mp3", mp3, "Your song long mix.mp3 is 100.0 MB, more than the limit of 64.0 MB",
         100u << 20},
    };
    for (const Case& c : cases) {
        const fs::path file = FileWith(c.file, c.bytes);
        // Only the last case sets a size: 100u << 20 is 104857600 bytes, which the message gives
        // as 100.0 MB. Growing the file on disk avoids holding all of that in a string. For the
        // others 0 means to leave the file as written, so empty.mp3 stays empty.
        if (c.size > 0) {
            fs::resize_file(file, c.size);
        }
        // A new capture for each case, so that an error logged for an earlier file cannot count
        // for this one.
        LogCapture log;
        Drop(file);
        ASSERT_TRUE(WaitForImport()) << c.file;
        const std::string shown = ShownMessage();
        // A search, not a comparison, since the message may go on after the expected part.
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.file << ": " << shown;
        EXPECT_FALSE(PlayOffered()) << c.file;
        bool logged = false;
        for (const LogEntry& entry : log.Entries()) {
            // The entry must be an error and must name the file; either alone is not enough.
            logged = logged || (entry.level == LogLevel::Error &&
                                entry.message.find(c.file) != std::string::npos);
        }
        EXPECT_TRUE(logged) << c.file;
        EXPECT_EQ(Songs(), BundledSongs + 1u) << c.file;
        EXPECT_EQ(Shop().panelCount(), BundledSongs + 1) << c.file;
    }
    std::ifstream listAfter(dataDir / "songs" / "library.json");
    EXPECT_EQ(
        std::string((std::istreambuf_iterator<char>(listAfter)), std::istreambuf_iterator<char>()),
        listBefore);
    Launch(false);
    EXPECT_EQ(Songs(), BundledSongs + 1u);
}

TEST_F(AddYourOwnSongTest, AFileDroppedDuringARunIsLeftAlone) {
    Launch();
    ASSERT_TRUE(Click("PlayScreen/Content/Play_Button"));
    ASSERT_TRUE(Shown(Screen::GamePlayScreen));
    LogCapture log;
    Drop(FileWith("later.mp3", "x"));
    // No WaitForImport here: nothing may start, so two frames are enough to see that the importer
    // stays idle and the pop-up closed.
    backend->RunFrames(2);
    EXPECT_FALSE(PlayerSongImporter::Instance->busy());
    EXPECT_FALSE(Find(PopUpContent)->activeInHierarchy());
    EXPECT_TRUE(Shown(Screen::GamePlayScreen));
    EXPECT_TRUE(log.ContainsPrefix("A file dropped during a run is left alone: "));
}

TEST(AddSongPanelText, WrapsBetweenWords) {
    // "one two" is exactly 7 long and fits, so the limit is inclusive; "three" would exceed it and
    // starts a new line. A word longer than the limit is kept whole on its own line, and empty
    // text gives no line break.
    EXPECT_EQ(AddSongPanel::Wrapped("one two three", 7), "one two\nthree");
    EXPECT_EQ(AddSongPanel::Wrapped("averyveryverylongword x", 5), "averyveryverylongword\nx");
    EXPECT_EQ(AddSongPanel::Wrapped("", 5), "");
}

}  // namespace
}  // namespace orbitune::testing
