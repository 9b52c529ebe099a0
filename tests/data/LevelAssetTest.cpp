/*
 * Checks that a level record turned to text by LevelAsset::Write comes back unchanged through Read
 * and ReadFile, and that damaged text is refused with a message naming the file and the field.
 * SampleLevel supplies a filled record, ExpectSameRecord compares two of them, and the failure
 * cases edit the text of a good asset. Read takes the name used in its messages as its second
 * argument, while ReadFile uses the path it was given. A LogCapture has to exist before the call
 * whose log lines it checks.
 */
#include "data/LevelAsset.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace orbitune;

namespace {

// Builds a level with two disks. The number lists are filled before SetData runs because it turns
// them into allDiskData: the second piece of each list gives the disk {2, 0, 2, 45, 360, 12.5,
// 0.5, 1.333}, with 1333 milliseconds becoming 1.333 seconds.
NewLevelData SampleLevel() {
    NewLevelData level;
    level.isClipLoadedFromLocal = true;
    level.isDataLoaded = true;
    level.Name = "Second Light";
    level.Artist_Name = "Orbitune Band";
    level.Image_Link = "https://media.example/second-light.png";
    level.Audio_Link = "https://media.example/second-light.mp3";
    level.audioClipPath = "songs/second_light.mp3";
    level.Clip_Link = "https://media.example/second-light-preview.mp3";
    level.Cost = 200;
    level.NoteTime = 0.1f;
    level.sameSupplySpace = -45;
    level.sameSupplyNumber = -2;
    level.allDiskTypeData = "1 2 ";
    level.allDiskColorData = "3 0 ";
    level.allSupplyNumberData = "1 2 ";
    level.allSupplySpaceData = "30 45 ";
    level.allRotationData = "0 12.5 ";
    level.allRotationSpeedData = "1 0.5 ";
    level.allAngleAreaData = "90 360 ";
    level.allTimeStampData = "250 1333 ";
    // SetData works from the lists above and not from this text, so the text may describe one disk
    // while the lists hold two.
    level.allTextFileData = "1\t250\t3\t0\t90\t\t1\t\t\t1\t30n";
    EXPECT_TRUE(level.SetData());
    return level;
}

void ExpectSameRecord(const NewLevelData& a, const NewLevelData& b) {
    // ToJsonShape covers the values of the exchange form. The fields compared below are not in
    // that form, so a new asset-only field needs its own line here or its loss would go unnoticed.
    EXPECT_EQ(a.ToJsonShape(), b.ToJsonShape());
    EXPECT_EQ(a.isClipLoadedFromLocal, b.isClipLoadedFromLocal);
    EXPECT_EQ(a.isDataLoaded, b.isDataLoaded);
    EXPECT_EQ(a.audioClipPath, b.audioClipPath);
    EXPECT_EQ(a.allTextFileData, b.allTextFileData);
    EXPECT_EQ(a.allDiskData, b.allDiskData);
}

TEST(LevelAsset, RoundTripKeepsEveryField) {
    NewLevelData level = SampleLevel();
    // The stored list is what the game reads, even where it no longer matches the lists.
    level.allDiskData[1].rotation = 33.3f;
    // The lists hold two pieces each, so a reader that rebuilt the disks from them would lose this
    // third one. Fractions such as -0.1f have no exact binary form and are compared without a
    // tolerance, so the text has to carry enough digits to restore the same float.
    level.allDiskData.push_back({12, -1, 0, 0, 360, -0.1f, 1e-3f, 61.0005f});

    const LevelReadResult read = LevelAsset::Read(LevelAsset::Write(level), "second_light.json");

    ASSERT_TRUE(read) << read.error;
    ExpectSameRecord(*read, level);
}

TEST(LevelAsset, EmptyLevelRoundTrips) {
    // Nothing is set and SetData is not called, so the default values themselves have to be
    // acceptable to Read.
    NewLevelData level;
    const LevelReadResult read = LevelAsset::Read(LevelAsset::Write(level), "empty.json");
    ASSERT_TRUE(read) << read.error;
    ExpectSameRecord(*read, level);
}

TEST(LevelAsset, WritesRecordOrderOneDiskPerLine) {
    const std::string text = LevelAsset::Write(SampleLevel());
    const char* keys[] = {"isClipLoadedFromLocal",
                          "isDataLoaded",
                          "Name",
                          "Artist_Name",
                          "Image_Link",
                          "Audio_Link",
                          "audioClip",
                          "Clip_Link",
                          "Cost",
                          "NoteTime",
                          "sameSupplySpace",
                          "sameSupplyNumber",
                          "allDiskData",
                          "allDiskTypeData",
                          "allDiskColorData",
                          "allSupplyNumberData",
                          "allSupplySpaceData",
                          "allRotationData",
                          "allRotationSpeedData",
                          "allAngleAreaData",
                          "allTimeStampData",
                          "allTextFileData"};
    size_t last = 0;
    for (const char* key : keys) {
        // The newline and two-space indent tie the match to a top-level key, since disk lines
        // start with four spaces and a brace. Comparing each position with the one before checks
        // order as well as presence.
        const size_t at = text.find("\n  \"" + std::string(key) + "\": ");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // 0.1f widened to double would print as 0.10000000149011612; the asset has to show the short
    // form.
    EXPECT_NE(text.find("\"NoteTime\": 0.1,"), std::string::npos);
    EXPECT_NE(text.find("\n    {\"type\":2,\"color\":0,\"supplyNumber\":2,\"supplySpace\":45,"
                        "\"areaAngle\":360,\"rotation\":12.5,\"rotationIndex\":0.5,"
                        "\"timeStamp\":1.333}\n  ],\n"),
              std::string::npos)
        << text;
}

TEST(LevelAsset, BrokenAssetsNameFileAndProblem) {
    const std::string good = LevelAsset::Write(SampleLevel());
    // Replaces the first match in a fresh copy of the good text, so edits do not pile up. If the
    // searched text is absent the expectation fails and replace throws std::out_of_range, so a
    // change in Write's format cannot quietly leave a case unedited.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // The number cases separate two limits: 1e400 overflows a double and is refused while parsing,
    // whereas 1e300 parses but exceeds the float maximum of about 3.4e38. Putting 7 before the
    // second disk makes it element 1, hence allDiskData[1]. The "none" case hands the old array to
    // an "unused" key so that the text stays valid JSON and the type check is what fails.
    const Case cases[] = {
        {"", "lvl.json: not valid JSON: "},
        {good.substr(0, good.size() / 2), "lvl.json: not valid JSON: "},
        {edited("\"rotation\":12.5", "\"rotation\":1e400"),
         "lvl.json: not valid JSON: Malformed JSON: number overflow parsing '1e400'"},
        {"\"text\"", "lvl.json: a level asset must be a JSON object, got \"text\""},
        {edited("\"isDataLoaded\": true,", ""), "lvl.json: field \"isDataLoaded\" is missing"},
        {edited("\"isDataLoaded\": true", "\"isDataLoaded\": 1"),
         "lvl.json: field \"isDataLoaded\" must be true or false, got 1"},
        {edited("\"Clip_Link\": \"https://media.example/second-light-preview.mp3\",", ""),
         "lvl.json: field \"Clip_Link\" is missing"},
        {edited("\"audioClip\": \"songs/second_light.mp3\"", "\"audioClip\": \"../../etc/passwd\""),
         "lvl.json: field \"audioClip\" must be a path inside assets/, got \"../../etc/passwd\""},
        {edited("\"audioClip\": \"songs/second_light.mp3\"", "\"audioClip\": \"/tmp/x.mp3\""),
         "lvl.json: field \"audioClip\" must be a path inside assets/, got \"/tmp/x.mp3\""},
        {edited("\"allTextFileData\": ", "\"allTextFile\": "),
         "lvl.json: field \"allTextFileData\" is missing"},
        {edited("\"allDiskData\": [", "\"allDiskData\": \"none\", \"unused\": ["),
         "lvl.json: field \"allDiskData\" must be an array, got \"none\""},
        {edited("{\"type\":2", "7, {\"type\":2"),
         "lvl.json: allDiskData[1]: must be an object, got 7"},
        {edited("\"timeStamp\":1.333", "\"timeStamp\":\"1.333\""),
         "lvl.json: allDiskData[1]: field \"timeStamp\" must be a number, got \"1.333\""},
        {edited(",\"timeStamp\":1.333", ""),
         "lvl.json: allDiskData[1]: field \"timeStamp\" is missing"},
        {edited("\"type\":2", "\"type\":2.5"),
         "lvl.json: allDiskData[1]: field \"type\" must be an integer, got 2.5"},
        {edited("\"rotation\":12.5", "\"rotation\":1e300"),
         "lvl.json: allDiskData[1]: field \"rotation\" is outside the float range, got 1e+300"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const LevelReadResult read = LevelAsset::Read(c.text, "lvl.json");
        EXPECT_FALSE(read) << c.error;
        // Only the start is compared, because some expected texts stop where the parser's own
        // wording begins. The log check below uses the whole message.
        EXPECT_EQ(read.error.substr(0, c.error.size()), c.error);
        EXPECT_TRUE(log.Contains(read.error));
    }
}

TEST(LevelAsset, PackedFlagWithoutClipIsReadWithAWarning) {
    NewLevelData level = SampleLevel();
    // SampleLevel sets isClipLoadedFromLocal, so clearing the path makes the two disagree. That is
    // worth a warning, but the read still succeeds.
    level.audioClipPath.clear();
    LogCapture log;
    EXPECT_TRUE(LevelAsset::Read(LevelAsset::Write(level), "lvl.json"));
    EXPECT_TRUE(
        log.Contains("lvl.json: isClipLoadedFromLocal is set but \"audioClip\" names no file"));
}

TEST(LevelAsset, ReadFileNamesAMissingFile) {
    const std::filesystem::path missing =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "no-such-dir" / "level.json";
    LogCapture log;
    const LevelReadResult read = LevelAsset::ReadFile(missing);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.error, missing.string() + ": cannot be opened");
    EXPECT_TRUE(log.Contains(read.error));
}

TEST(LevelAsset, ReadFileReadsWhatWriteWrote) {
    const std::filesystem::path file =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "LevelAssetTest_level.json";
    const NewLevelData level = SampleLevel();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadFile opens it.
    std::ofstream(file, std::ios::binary) << LevelAsset::Write(level);
    const LevelReadResult read = LevelAsset::ReadFile(file);
    // Removed before the assertion, which would leave the test early on failure and keep the file
    // behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(read) << read.error;
    ExpectSameRecord(*read, level);
}

}  // namespace
