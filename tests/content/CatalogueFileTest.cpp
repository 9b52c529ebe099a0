/*
 * Checks how a catalogue directory turns into a list of songs. Load reads catalogue.json, then the
 * level files it names, in that order, and whatever goes wrong is both returned in result.errors
 * and logged. An unreadable entry costs that one song, while an unusable catalogue.json gives an
 * empty list. Each test creates its LogCapture before the call it examines, so no early line is
 * missed. Tests that need files of their own write them under the test binary directory, in a
 * separate directory each.
 */
#include "content/CatalogueFile.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace orbitune;

namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(ORBITUNE_SOURCE_DIR) / "tests" / "data" / "fixtures";

std::vector<std::string> NamesOf(const std::vector<NewLevelData>& levels) {
    std::vector<std::string> names;
    for (const NewLevelData& level : levels) {
        names.push_back(level.Name);
    }
    return names;
}

TEST(CatalogueFile, LoadsTheLevelsInCatalogueOrder) {
    LogCapture log;
    const CatalogueLoadResult result = CatalogueFile::Load(kFixtures / "catalogue");

    EXPECT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(NamesOf(result.levels),
              (std::vector<std::string>{"First Steps", "Second Light", "Third Wave"}));
    const NewLevelData& second = result.levels[1];
    EXPECT_TRUE(second.isDataLoaded);
    EXPECT_TRUE(second.isClipLoadedFromLocal);
    EXPECT_EQ(second.audioClipPath, "songs/second_light.mp3");
    EXPECT_EQ(second.Cost, 200);
    EXPECT_FLOAT_EQ(second.NoteTime, 1.25f);
    EXPECT_EQ(second.sameSupplyNumber, -2);
    ASSERT_EQ(second.allDiskData.size(), 4u);
    EXPECT_EQ(second.allDiskData[3], (NewDiskData{1, 0, 0, 0, 60, 180.0f, 0.0f, 2.0f}));
    EXPECT_FALSE(result.levels[2].isDataLoaded);
}

TEST(CatalogueFile, BrokenEntriesAreLeftOutAndInvariantsReported) {
    const std::filesystem::path dir = kFixtures / "catalogue_broken";
    const std::string levels = (dir / "levels").string();
    LogCapture log;
    const CatalogueLoadResult result = CatalogueFile::Load(dir);

    // Readable records stay, in order, even where they break the invariants.
    EXPECT_EQ(NamesOf(result.levels),
              (std::vector<std::string>{"Opening", "Opening", "Late Offer"}));
    // The first five errors concern single entries; the last two come from checks on the finished
    // list. They count differently: songs[n] is a position in catalogue.json, while record n is a
    // position among the songs that survived. With songs[1] left out, record 1 is a later entry of
    // the file.
    const std::vector<std::string> expectedPrefixes = {
        levels + "/cut_short.json: not valid JSON: ",
        levels + "/no_cost.json: field \"Cost\" is missing",
        levels + "/missing.json: cannot be opened",
        "Catalogue songs[4]: \"../catalogue/levels/first_steps.json\" is not a path inside "
        "assets/",
        "Catalogue songs[5]: must be a level path, got 7",
        "Catalogue: song name \"Opening\" is used by records 0, 1; look-ups by name take "
        "record 0",
        "Catalogue: offered songs must be the first records, but record 1 is not offered and "
        "record(s) 2 after it are",
    };
    ASSERT_EQ(result.errors.size(), expectedPrefixes.size())
        << ::testing::PrintToString(result.errors);
    // Expected texts are matched as prefixes because some messages end in details from the JSON
    // parser. The count of one catches an error that is logged where it arises and then again by a
    // caller.
    for (size_t i = 0; i < expectedPrefixes.size(); ++i) {
        EXPECT_EQ(result.errors[i].substr(0, expectedPrefixes[i].size()), expectedPrefixes[i]);
        EXPECT_EQ(log.Count(result.errors[i]), 1) << "logged once: " << result.errors[i];
    }
    EXPECT_TRUE(
        log.Contains("Catalogue: songs[1] left out; the songs after it move up one "
                     "position"));
}

TEST(CatalogueFile, UnusableCatalogueFileGivesNoSongs) {
    const std::filesystem::path dir =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "CatalogueFileTest_unusable";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "catalogue.json").string();
    struct Case {
        std::string text;  // empty: no file
        std::string error;
    };
    // The cases go from the outside in: no file, text that does not parse, a root of the wrong
    // type, a missing field, a field of the wrong type. The value -1e400 is well-formed JSON but
    // lies beyond the range of a double, which ends near 1.8e308, so the parser reports an
    // overflow.
    const Case cases[] = {
        {"", "Catalogue " + file + ": cannot be read; no songs"},
        {"{\"songs\": [", "Catalogue " + file + ": not valid JSON: "},
        {"{\"songs\": [], \"version\": -1e400}",
         "Catalogue " + file +
             ": not valid JSON: Malformed JSON: number overflow parsing '-1e400'"},
        {"[\"levels/a.json\"]", "Catalogue " + file + ": must be a JSON object; no songs"},
        {"{\"song\": []}", "Catalogue " + file + ": field \"songs\" is missing; no songs"},
        {"{\"songs\": \"levels/a.json\"}",
         "Catalogue " + file +
             ": field \"songs\" must be an array, got \"levels/a.json\"; no "
             "songs"},
    };
    for (const Case& c : cases) {
        // Takes away the previous case's file, so a case with empty text runs with no
        // catalogue.json at all. Removing a file that is not there is no error.
        std::filesystem::remove(file);
        if (!c.text.empty()) {
            // The temporary stream is closed at the end of this statement, which puts the text on
            // disk before Load opens the file.
            std::ofstream(file) << c.text;
        }
        LogCapture log;
        const CatalogueLoadResult result = CatalogueFile::Load(dir);
        EXPECT_TRUE(result.levels.empty());
        // The reason the file was unusable comes first, then the complaint about the empty list.
        // The size check is fatal because both are indexed below.
        ASSERT_EQ(result.errors.size(), 2u) << c.error;
        EXPECT_EQ(result.errors[0].substr(0, c.error.size()), c.error);
        EXPECT_EQ(result.errors[1], "Catalogue: no songs");
        EXPECT_TRUE(log.Contains(result.errors[0]));
    }
    std::filesystem::remove_all(dir);
}

NewLevelData Record(std::string name, bool offered) {
    NewLevelData level;
    level.Name = std::move(name);
    level.isDataLoaded = offered;
    return level;
}

TEST(CatalogueFile, InvariantChecks) {
    struct Case {
        const char* what;
        std::vector<NewLevelData> levels;
        std::vector<std::string> errors;
    };
    // In the gap case the offered flags are yes, no, yes, yes: record 1 is the first one not
    // offered, and 2 and 3 are offered after it. In the duplicate case they are yes, yes, yes, no,
    // no, a proper prefix, so the names alone are reported.
    const Case cases[] = {
        {"offered prefix, unique names",
         {Record("A", true), Record("B", true), Record("C", false), Record("D", false)},
         {}},
        {"all offered", {Record("A", true), Record("B", true)}, {}},
        {"empty", {}, {"Catalogue: no songs"}},
        {"none offered",
         {Record("A", false), Record("B", false)},
         {"Catalogue: no song is offered (no record has isDataLoaded set)"}},
        {"gap in offered songs",
         {Record("A", true), Record("B", false), Record("C", true), Record("D", true)},
         {"Catalogue: offered songs must be the first records, but record 1 is not offered and "
          "record(s) 2, 3 after it are"}},
        {"first not offered",
         {Record("A", false), Record("B", true)},
         {"Catalogue: offered songs must be the first records, but record 0 is not offered and "
          "record(s) 1 after it are"}},
        {"duplicate names",
         {Record("A", true), Record("B", true), Record("A", true), Record("B", false),
          Record("A", false)},
         {"Catalogue: song name \"A\" is used by records 0, 2, 4; look-ups by name take record 0",
          "Catalogue: song name \"B\" is used by records 1, 3; look-ups by name take record 1"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(CatalogueFile::CheckInvariants(c.levels), c.errors) << c.what;
        for (const std::string& error : c.errors) {
            EXPECT_TRUE(log.Contains(error)) << error;
        }
    }
}

TEST(CatalogueFile, WrittenCatalogueLoads) {
    const std::filesystem::path dir =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "CatalogueFileTest_written";
    std::filesystem::create_directories(dir / "levels");
    for (const char* name : {"first_steps.json", "third_wave.json"}) {
        std::filesystem::copy_file(kFixtures / "catalogue" / "levels" / name, dir / "levels" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Write returns the text of catalogue.json with the paths in the order given; putting the
    // third song before the first shows that nothing sorts them.
    std::ofstream(dir / "catalogue.json")
        << CatalogueFile::Write({"levels/third_wave.json", "levels/first_steps.json"});

    LogCapture log;
    const CatalogueLoadResult result = CatalogueFile::Load(dir);
    // Everything needed is in result by now, so the files can go before the checks, and a failed
    // check leaves nothing behind.
    std::filesystem::remove_all(dir);

    EXPECT_EQ(NamesOf(result.levels), (std::vector<std::string>{"Third Wave", "First Steps"}));
    // The order puts the unoffered song first: loaded as written, and reported.
    EXPECT_EQ(result.errors,
              (std::vector<std::string>{"Catalogue: offered songs must be the first records, but "
                                        "record 0 is not offered and record(s) 1 after it are"}));
}

}  // namespace

namespace orbitune {
namespace {

// The loader checks a level as the level tool's validate does, in the same words, and
// keeps the song in its place.
TEST(CatalogueFile, LogsTheLevelChecksInTheToolsWords) {
    const std::filesystem::path dir =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "CatalogueFileTest_checks";
    // Clears levels from an earlier run, as this test leaves its files in place at the end.
    std::filesystem::remove_all(dir / "levels");
    std::filesystem::create_directories(dir / "levels");
    std::ifstream in(kFixtures / "catalogue" / "levels" / "first_steps.json");
    std::string asset((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = asset.find("\"NoteTime\":");
    ASSERT_NE(at, std::string::npos);
    // Puts a minus sign before the first digit after the key, so 1.5 becomes -1.5. The text stays
    // valid JSON with every field present, so the level loads and the value check has something to
    // object to.
    asset.insert(asset.find_first_of("0123456789", at), "-");
    std::ofstream(dir / "levels" / "negative.json") << asset;
    std::ofstream(dir / "catalogue.json") << CatalogueFile::Write({"levels/negative.json"});

    LogCapture log;
    const CatalogueLoadResult result = CatalogueFile::Load(dir);
    // A value that fails the check is reported but does not drop the song, unlike a file that
    // cannot be parsed.
    ASSERT_EQ(result.levels.size(), 1u);
    EXPECT_TRUE(log.Contains((dir / "levels" / "negative.json").string() +
                             ": error: NoteTime is -1.5; the flight time of a disk must be a "
                             "number of seconds above 0"));
}

}  // namespace
}  // namespace orbitune
