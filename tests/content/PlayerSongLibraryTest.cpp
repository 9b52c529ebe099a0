#include "content/PlayerSongLibrary.h"
#include "data/LevelAsset.h"
#include "platform/Log.h"
#include "platform/io/ContentUrl.h"
#include "support/Id3TestTags.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace orbitune;

const fs::path Song =
    fs::path(ORBITUNE_SOURCE_DIR) / "assets" / "content" / "songs" / "slow-tide-tapes.mp3";
const fs::path OtherSong =
    fs::path(ORBITUNE_SOURCE_DIR) / "assets" / "content" / "songs" / "ion-drift.mp3";

struct PlayerSongLibraryTest : ::testing::Test {
    // One folder per test: ctest runs the tests of this file at the same time.
    fs::path dataDir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "player-songs" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    void SetUp() override { fs::remove_all(dataDir); }
    void TearDown() override { fs::remove_all(dataDir); }
};

TEST_F(PlayerSongLibraryTest, ASongIsMadeOnceAndKeptForTheNextLaunch) {
    PlayerSongLibrary library(dataDir);
    const auto made = library.Add(Song, LevelDifficulty::Normal, {"Glass Horizon"});
    ASSERT_TRUE(made.level) << made.error;
    EXPECT_FALSE(made.reused);
    EXPECT_EQ(made.level->Name, "slow-tide-tapes");
    EXPECT_TRUE(made.level->isDataLoaded);
    EXPECT_EQ(made.level->Audio_Link.rfind("file://", 0), 0u);
    EXPECT_TRUE(fs::exists(library.folder() / "library.json"));

    // The next launch: the same file finds its level; the list holds it once.
    PlayerSongLibrary again(dataDir);
    const auto kept = again.Add(Song, LevelDifficulty::Normal, {"slow-tide-tapes"});
    ASSERT_TRUE(kept.level);
    EXPECT_TRUE(kept.reused);
    EXPECT_EQ(kept.level->allDiskData, made.level->allDiskData);
    ASSERT_EQ(again.LoadAll().size(), 1u);

    // Another difficulty takes the song's place: one entry, its name unchanged.
    const auto hard = again.Add(Song, LevelDifficulty::Hard, {"slow-tide-tapes"});
    ASSERT_TRUE(hard.level);
    EXPECT_EQ(hard.level->Name, "slow-tide-tapes");
    EXPECT_EQ(hard.replacedName, "slow-tide-tapes");
    EXPECT_GT(hard.level->allDiskData.size(), made.level->allDiskData.size());
    std::vector<NewLevelData> all = again.LoadAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].allDiskData, hard.level->allDiskData);
    // And back: the level kept at that difficulty, still one entry.
    const auto normal = again.Add(Song, LevelDifficulty::Normal, {"slow-tide-tapes"});
    ASSERT_TRUE(normal.level);
    EXPECT_TRUE(normal.reused);
    all = again.LoadAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].allDiskData, made.level->allDiskData);
}

// An older list naming the same song at two difficulties shows it once.
TEST_F(PlayerSongLibraryTest, AnOldListWithASongTwiceShowsItOnce) {
    PlayerSongLibrary library(dataDir);
    ASSERT_TRUE(library.Add(Song, LevelDifficulty::Normal, {}).level);
    ASSERT_TRUE(library.Add(Song, LevelDifficulty::Hard, {}).level);
    std::vector<std::string> levels;
    for (const auto& entry : fs::directory_iterator(library.folder())) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-normal.json") || name.ends_with("-hard.json")) {
            levels.push_back(name);
        }
    }
    ASSERT_EQ(levels.size(), 2u);
    std::ofstream(library.folder() / "library.json", std::ios::trunc)
        << "{\"songs\": [\"" << levels[0] << "\", \"" << levels[1] << "\"]}";
    EXPECT_EQ(library.LoadAll().size(), 1u);
}

// Title, artist and cover come from the tags; a song without a title is named after its file.
TEST_F(PlayerSongLibraryTest, ASongIsNamedAndPicturedByItsTags) {
    std::ifstream in(Song, std::ios::binary);
    const std::vector<std::uint8_t> audio(std::istreambuf_iterator<char>(in), {});
    std::ifstream picture(
        fs::path(ORBITUNE_SOURCE_DIR) / "assets" / "content" / "pictures" / "ring-runner.png",
        std::ios::binary);
    const std::vector<std::uint8_t> cover(std::istreambuf_iterator<char>(picture), {});
    std::vector<std::uint8_t> tagged =
        test::Id3v2Tag({{"TIT2", test::Id3Text("Harbour Lights", 3)},
                        {"TPE1", test::Id3Text("Tide Tapes", 3)},
                        {"APIC", test::Id3Picture("image/png", cover)}},
                       3);
    tagged.insert(tagged.end(), audio.begin(), audio.end());
    fs::create_directories(dataDir);
    const fs::path song = dataDir / "track01.mp3";
    std::ofstream(song, std::ios::binary)
        .write(reinterpret_cast<const char*>(tagged.data()),
               static_cast<std::streamsize>(tagged.size()));

    const auto added = PlayerSongLibrary(dataDir).Add(song, LevelDifficulty::Normal, {});
    ASSERT_TRUE(added.level) << added.error;
    EXPECT_EQ(added.level->Name, "Harbour Lights");
    EXPECT_EQ(added.level->Artist_Name, "Tide Tapes");
    ASSERT_EQ(added.level->Image_Link.rfind("file://", 0), 0u) << added.level->Image_Link;
    const std::vector<NewLevelData> kept = PlayerSongLibrary(dataDir).LoadAll();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Image_Link, added.level->Image_Link);
    const fs::path coverFile =
        PlayerSongLibrary(dataDir).folder() / fs::path(added.level->Image_Link).filename();
    EXPECT_EQ(fs::file_size(coverFile), cover.size());

    const auto plain = PlayerSongLibrary(dataDir).Add(Song, LevelDifficulty::Normal, {});
    ASSERT_TRUE(plain.level);
    EXPECT_EQ(plain.level->Name, "slow-tide-tapes");
    EXPECT_EQ(plain.level->Artist_Name, "Your music");
    EXPECT_TRUE(plain.level->Image_Link.empty());
}

TEST_F(PlayerSongLibraryTest, ABadFileIsRefusedAndKeptSongsStay) {
    PlayerSongLibrary library(dataDir);
    ASSERT_TRUE(library.Add(Song, LevelDifficulty::Easy, {}).level);
    const fs::path bad = dataDir / "notes.mp3";
    std::ofstream(bad) << "shopping list";
    LogCapture log;
    const auto refused = library.Add(bad, LevelDifficulty::Normal, {});
    EXPECT_FALSE(refused.level);
    EXPECT_NE(refused.error.find("notes.mp3"), std::string::npos) << refused.error;
    EXPECT_TRUE(log.ContainsPrefix("No level could be made from "));
    EXPECT_EQ(library.LoadAll().size(), 1u);
    EXPECT_FALSE(library.Add(dataDir / "gone.mp3", LevelDifficulty::Normal, {}).level);

    // A damaged list is reported; the songs of the folder are still found.
    std::ofstream(library.folder() / "library.json") << "{\"songs\": 7";
    EXPECT_EQ(library.LoadAll().size(), 1u);
    EXPECT_TRUE(log.ContainsPrefix("Your songs' list "));
}

}  // namespace

namespace {

// What is refused before anything is read: files the game could not load, and paths that
// are no files at all. Each answer comes at once (a pipe with no writer would block a
// whole read for ever, /dev/zero never ends).
TEST_F(PlayerSongLibraryTest, WhatCannotBeASongIsRefusedBeforeItIsRead) {
    fs::create_directories(dataDir / "music" / "a folder.mp3");
    const fs::path big = dataDir / "music" / "big.mp3";
    fs::copy_file(Song, big);
    fs::resize_file(big, 100 * 1024 * 1024);  // sparse: a real MP3 followed by silence
    const fs::path pipe = dataDir / "music" / "pipe.mp3";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        fs::path file;
        std::string error;
    };
    const Case cases[] = {
        {big, "is 100.0 MB, more than the limit of 64.0 MB"},
        {pipe, "is a named pipe, not a file"},
        {"/dev/zero", "is a device, not a file"},
        {dataDir / "music" / "a folder.mp3", "is a folder, not a file"},
        {dataDir / "music" / "gone.mp3", "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        PlayerSongLibrary library(dataDir);
        LogCapture log;
        auto added = std::async(std::launch::async,
                                [&] { return library.Add(c.file, LevelDifficulty::Normal, {}); });
        if (added.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let a read blocked on the pipe end, so the test can.
            close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << "no answer within 20 s";
            continue;
        }
        const PlayerSongLibrary::AddResult result = added.get();
        EXPECT_FALSE(result.level);
        EXPECT_EQ(result.error, "Your song " + c.file.string() + " " + c.error);
        EXPECT_TRUE(log.ContainsPrefix("Your song " + c.file.string()));
        EXPECT_FALSE(fs::exists(library.folder())) << "something was kept";
    }
    // The settings' own limit is the one that holds.
    const fs::path song = dataDir / "music" / "song.mp3";
    fs::copy_file(Song, song);
    const auto size = static_cast<std::int64_t>(fs::file_size(song));
    const auto refused =
        PlayerSongLibrary(dataDir).Add(song, LevelDifficulty::Normal, {}, {}, size - 1);
    EXPECT_FALSE(refused.level);
    EXPECT_NE(refused.error.find("more than the limit"), std::string::npos) << refused.error;
    EXPECT_TRUE(PlayerSongLibrary(dataDir).Add(song, LevelDifficulty::Normal, {}, {}, size).level);
}

// A song is named after its file, cleaned: no name of dots alone, no control characters.
TEST(PlayerSongNames, AreCleanedOfWhatNamesNoSong) {
    const std::pair<std::string, std::string> cases[] = {
        {"Night Drive", "Night Drive"},
        {".", ""},
        {"..", ""},
        {". .", ""},
        {"line\nbreak", "line break"},
        {"tab\there\r\n", "tab here"},
        {"  two   spaces ", "two spaces"},
        {"bell\x07", "bell"},
        {"c1\xc2\x85"
         "control",
         "c1 control"},
        {"Ünïcødé 歌", "Ünïcødé 歌"},
        {".hidden", ".hidden"},
        {"1.5", "1.5"},
        // A Latin-1 file name is not UTF-8: its bytes read as replacement characters.
        {"caf\xe9", "caf\xef\xbf\xbd"},
        {"\xc0\xaf overlong", "\xef\xbf\xbd\xef\xbf\xbd overlong"},
    };
    for (const auto& [file, name] : cases) {
        EXPECT_EQ(PlayerSongLibrary::CleanName(file), name) << file;
    }
}

TEST_F(PlayerSongLibraryTest, ASongFromAFileNamedBadlyGetsAName) {
    fs::create_directories(dataDir / "music");
    const std::pair<std::string, std::string> cases[] = {
        {"..mp3", "My song"},
        {"...mp3", "My song (2)"},
        {"new\nline.mp3", "new line"},
    };
    std::vector<std::string> taken;
    for (const auto& [file, name] : cases) {
        const fs::path song = dataDir / "music" / file;
        // Each its own bytes: the same bytes would be one song.
        fs::copy_file(Song, song);
        std::ofstream(song, std::ios::app | std::ios::binary) << file;
        const auto added = PlayerSongLibrary(dataDir).Add(song, LevelDifficulty::Easy, taken);
        ASSERT_TRUE(added.level) << added.error;
        EXPECT_EQ(added.level->Name, name) << file;
        taken.push_back(added.level->Name);
    }
}

// The data folder moves (a new disk, a restored backup): the songs come along. Levels kept
// with the absolute address of their MP3 are still read, and rewritten relative.
TEST_F(PlayerSongLibraryTest, SongsFollowTheirDataFolderWhenItMoves) {
    const fs::path before = dataDir / "before";
    const fs::path after = dataDir / "after";
    const auto made = PlayerSongLibrary(before).Add(Song, LevelDifficulty::Normal, {});
    ASSERT_TRUE(made.level) << made.error;
    const auto old = PlayerSongLibrary(before).Add(OtherSong, LevelDifficulty::Hard, {});
    ASSERT_TRUE(old.level) << old.error;
    // As an earlier version kept it: the address of the MP3 where it was then.
    const fs::path oldLevel =
        before / "songs" / (fs::path(old.level->Audio_Link).stem().string() + "-hard.json");
    ASSERT_TRUE(fs::exists(oldLevel));
    NewLevelData earlier = *old.level;
    std::ofstream(oldLevel, std::ios::trunc) << LevelAsset::Write(earlier);

    fs::rename(before, after);
    LogCapture log;
    const std::vector<NewLevelData> songs = PlayerSongLibrary(after).LoadAll();
    ASSERT_EQ(songs.size(), 2u);
    for (const NewLevelData& song : songs) {
        EXPECT_EQ(song.Audio_Link.rfind(FileUrlForFolder(after / "songs"), 0), 0u)
            << song.Audio_Link;
        EXPECT_EQ(song.Clip_Link, song.Audio_Link);
    }
    EXPECT_TRUE(log.ContainsPrefix("Your song \"" + old.level->Name + "\" is now kept relative"));
    // Rewritten: the level file names its MP3 by name alone.
    const fs::path movedLevel = after / "songs" / oldLevel.filename();
    EXPECT_EQ(LevelAsset::ReadFile(movedLevel)->Audio_Link,
              fs::path(old.level->Audio_Link).filename().string());
    EXPECT_EQ(PlayerSongLibrary(after).LoadAll().size(), 2u);

    // A level naming a sound outside the folder, or one that is gone, is left out.
    NewLevelData outside = songs[1];
    outside.Audio_Link = "../../elsewhere.mp3";
    std::ofstream(movedLevel, std::ios::trunc) << LevelAsset::Write(outside);
    fs::remove(after / "songs" / fs::path(songs[0].Audio_Link).filename());
    LogCapture left;
    EXPECT_TRUE(PlayerSongLibrary(after).LoadAll().empty());
    EXPECT_TRUE(left.ContainsPrefix("Your song \"" + songs[0].Name + "\" is left out"));
    EXPECT_TRUE(left.ContainsPrefix("Your song \"" + songs[1].Name + "\" names its sound"));
}

}  // namespace
