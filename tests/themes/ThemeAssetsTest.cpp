/*
 * Loads theme folders and checks that a usable theme comes out whatever state the files are in,
 * with each fault logged under its file's path. The shipped folder must load without errors; the
 * broken cases start from a copy of it and overwrite single files. Colour sets hold indices into
 * the palette, pipe and sky tables, so they are judged against those tables after any repair. A
 * LogCapture has to exist before Load runs in order to see its messages.
 */
#include "themes/ThemeAssets.h"

#include "platform/Log.h"
#include "platform/Material.h"
#include "themes/ColorSetData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

using namespace orbitune;

namespace {

// Built from a path fixed at compile time, so the tests do not depend on the directory they are
// started from.
const std::string kShippedThemes = std::string(ORBITUNE_SOURCE_DIR) + "/assets/themes";

TEST(ThemeAssetsTest, TheShippedThemeIsCompleteAndValid) {
    LogCapture log;
    ThemeAssets theme = ThemeAssets::Load(kShippedThemes);
    EXPECT_TRUE(theme.errors.empty()) << ::testing::PrintToString(theme.errors);

    const auto& p = theme.palette;
    EXPECT_GE(p.obstaclesColors.size(), 5u);
    // The pipe and trail tables go with the ball colours, so each needs at least as many entries.
    // They may be longer.
    EXPECT_GE(p.pipeColor.size(), p.ballColors.size());
    EXPECT_GE(p.playerTrailColor.size(), p.ballColors.size());
    EXPECT_GE(theme.skyMaterials.size(), 3u);
    EXPECT_EQ(theme.pipeMaterials.size(), 2u);
    EXPECT_GT(theme.colorAnimationSpeed, 0.0f);
    EXPECT_EQ(theme.ringMaterial->shaderName(), "Orbitune/Ring");

    // At least eight distinct sets, and neighbours differ in their ball colour so that
    // every colour changer visibly changes something.
    const auto& sets = theme.colorSets->allColorSetData;
    ASSERT_GE(sets.size(), 8u);
    // Tuples supply the ordering that std::set needs; a repeated set is swallowed on insertion and
    // shows up as a smaller size below.
    std::set<std::tuple<int, int, int, int, int>> distinct;
    for (size_t i = 0; i < sets.size(); ++i) {
        const ColorSet& s = *sets[i];
        distinct.insert({s.playerColor, s.obstacleColorOne, s.obstacleColorTwo, s.pipeMaterialIndex,
                         s.skyboxIndex});
        // The modulo compares the last set with the first as well, because play wraps from the end
        // of the list to its start.
        EXPECT_NE(s.playerColor, sets[(i + 1) % sets.size()]->playerColor) << "set " << i;
        EXPECT_NE(s.obstacleColorOne, s.obstacleColorTwo) << "set " << i;
    }
    EXPECT_EQ(distinct.size(), sets.size());
    for (const auto& sky : theme.skyMaterials) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: a match gives 0, anything else gives npos.
        EXPECT_EQ(sky->shaderName().rfind("Orbitune/Sky", 0), 0u) << sky->name();
    }
    for (const auto& pipe : theme.pipeMaterials) {
        // The pipe changer writes the two colours and the split while the game runs, and the
        // scrolling pipe sets the speed vector, so a pipe material has to declare all four.
        EXPECT_TRUE(pipe->HasColor("_ColorA") && pipe->HasColor("_ColorB") &&
                    pipe->HasFloat("_SplitPoint") && pipe->HasVector("_ScrollSpeed"))
            << pipe->name();
    }
}

// A copy of the shipped theme in a scratch folder, with one file replaced.
class BrokenThemeTest : public ::testing::Test {
  protected:
    // The folder carries the running test's name, so tests of this fixture do not overwrite each
    // other's files when they run side by side.
    std::filesystem::path dir =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
        ("BrokenTheme_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    void SetUp() override {
        // Clears what an aborted run left behind. It also allows SetUp to be called again within a
        // test, since copy_file throws when its target exists.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& entry : std::filesystem::directory_iterator(kShippedThemes)) {
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void Write(const char* file, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before Load opens the file.
        std::ofstream(dir / file, std::ios::trunc) << text;
    }
    std::string PathOf(const char* file) const { return (dir / file).string(); }
};

TEST_F(BrokenThemeTest, ShortPaletteTablesArePaddedAndNamed) {
    Write("palette.json", R"({
      "ballColors": ["#FF0000", "#00FF00", "#0000FF"],
      "pipeColor": ["#110000"],
      "playerTrailColor": ["#220000", "#002200", "#000022"],
      "obstaclesColors": ["#010101", "#020202"],
      "textEnabledColor": "#FFFFFF", "textDisabledColor": "#808080"})");
    // Obstacle colour 4 does not exist in the two-entry table written above. It becomes valid only
    // once that table has been padded to five, so the set survives only if padding comes before
    // the check.
    Write("color_sets.json", R"({"allColorSetData": [
      {"playerColor": 2, "obstacleColorOne": 4, "obstacleColorTwo": 0,
       "pipeMaterialIndex": 1, "skyboxIndex": -1}]})");
    LogCapture log;
    ThemeAssets theme = ThemeAssets::Load(dir.string());

    EXPECT_TRUE(log.Contains("Theme asset " + PathOf("palette.json") +
                             ": \"pipeColor\" has 1 entries, fewer than the 3 ball colours; "
                             "padded with the ball colours"));
    EXPECT_TRUE(log.Contains("Theme asset " + PathOf("palette.json") +
                             ": \"obstaclesColors\" has 2 entries but needs at least 5; padded "
                             "with built-in colours"));
    // Two errors and no third: the trail table already has one entry for each of the three ball
    // colours.
    EXPECT_EQ(theme.errors.size(), 2u);
    ASSERT_EQ(theme.palette.pipeColor.size(), 3u);
    EXPECT_EQ(theme.palette.pipeColor[0], *Color::FromHex("#110000"));
    // Padding fills each gap from the same position in the ball colours, so entry 2 is ball colour
    // 2, while the entry that was given stays in place.
    EXPECT_EQ(theme.palette.pipeColor[2], *Color::FromHex("#0000FF"));
    EXPECT_EQ(theme.palette.obstaclesColors.size(), 5u);
    EXPECT_EQ(theme.colorSets->Count(), 1) << "the set is valid once the table is padded";
}

TEST_F(BrokenThemeTest, SetsWithIndicesOutsideTheirTablesAreLeftOut) {
    // The first and last sets are valid and each one between them breaks a single field. The 10
    // and the 2 and 4 further down are the first indices past their tables, and the -1 is wrong
    // because only the sky index may be -1.
    Write("color_sets.json", R"({"allColorSetData": [
      {"playerColor": 0, "obstacleColorOne": 1, "obstacleColorTwo": 2, "pipeMaterialIndex": 0, "skyboxIndex": -1},
      {"playerColor": 10, "obstacleColorOne": 1, "obstacleColorTwo": 2, "pipeMaterialIndex": 0, "skyboxIndex": 0},
      {"playerColor": 1, "obstacleColorOne": 1, "obstacleColorTwo": -1, "pipeMaterialIndex": 0, "skyboxIndex": 0},
      {"playerColor": 1, "obstacleColorOne": 1, "obstacleColorTwo": 2, "pipeMaterialIndex": 2, "skyboxIndex": 0},
      {"playerColor": 1, "obstacleColorOne": 1, "obstacleColorTwo": 2, "pipeMaterialIndex": 1, "skyboxIndex": 4},
      {"playerColor": 3, "obstacleColorOne": 1, "obstacleColorTwo": 2, "pipeMaterialIndex": 1, "skyboxIndex": 3}]})");
    LogCapture log;
    ThemeAssets theme = ThemeAssets::Load(dir.string());
    const std::string prefix = "Theme asset " + PathOf("color_sets.json") + ": ";
    // The messages count sets by their place in the file, from 0, and not by their place in the
    // list that is kept.
    for (const char* problem :
         {"set 1 {10, 1, 2, 0, 0}: playerColor 10 is not one of the 10 ball colours",
          "set 2 {1, 1, -1, 0, 0}: obstacleColorTwo -1 is not one of the 8 obstacle colours",
          "set 3 {1, 1, 2, 2, 0}: pipeMaterialIndex 2 is not one of the 2 pipe materials",
          "set 4 {1, 1, 2, 1, 4}: skyboxIndex 4 is neither -1 nor one of the 4 sky materials"}) {
        EXPECT_TRUE(log.Contains(prefix + problem + "; the set is left out")) << problem;
    }
    ASSERT_EQ(theme.colorSets->Count(), 2);
    // The sets left out leave no gaps, so the file's set 5 moves up to position 1. Its sky index 3
    // is the last of the four.
    EXPECT_EQ(*theme.colorSets->At(1), (ColorSet{3, 1, 2, 1, 3}));
}

TEST_F(BrokenThemeTest, BadSweepSpeedsFallBackToTheDefault) {
    // Each value is pasted into the JSON as it stands, so the quoted one arrives as a string and
    // tests the wrong type instead of a bad number.
    for (const char* speed : {"0", "-2.5", "\"fast\""}) {
        Write("pipe_materials.json",
              std::string(R"({"colorAnimationSpeed": )") + speed + R"(, "allPipeMaterials": [
                {"shader": "Orbitune/Pipe"}, {"shader": "Orbitune/Pipe"}]})");
        LogCapture log;
        ThemeAssets theme = ThemeAssets::Load(dir.string());
        EXPECT_EQ(theme.colorAnimationSpeed, ThemeAssets::kDefaultColorAnimationSpeed) << speed;
        // Two pipe materials are supplied so that the speed is the only fault. The assertion also
        // guards the errors[0] read that follows.
        ASSERT_EQ(theme.errors.size(), 1u) << speed;
        EXPECT_EQ(theme.errors[0].rfind("Theme asset " + PathOf("pipe_materials.json") +
                                            ": \"colorAnimationSpeed\" is ",
                                        0),
                  0u)
            << theme.errors[0];
    }
}

TEST_F(BrokenThemeTest, UnreadableFilesFallBackToTheBuiltInTheme) {
    // Four files fail in one load, each in its own way: one is missing, one is not JSON, one has
    // too short a list and one has a misspelt member. Each must be reported and replaced without
    // disturbing the others.
    std::filesystem::remove(dir / "sky_materials.json");
    Write("palette.json", "{ not json");
    Write("pipe_materials.json",
          R"({"colorAnimationSpeed": 7, "allPipeMaterials": [{"shader": "Orbitune/Pipe"}]})");
    Write("ring_material.json", R"({"shader": "Orbitune/Ring", "flaots": {}})");
    LogCapture log;
    ThemeAssets theme = ThemeAssets::Load(dir.string());
    const ThemeAssets builtIn = ThemeAssets::Defaults();

    EXPECT_TRUE(log.Contains("Theme asset " + PathOf("sky_materials.json") +
                             ": cannot be opened; the built-in sky is used"));
    EXPECT_TRUE(log.ContainsPrefix("Theme asset " + PathOf("palette.json") +
                                   ": is not valid JSON (Malformed JSON: "));
    EXPECT_TRUE(log.Contains("Theme asset " + PathOf("pipe_materials.json") +
                             ": \"allPipeMaterials\" has 1 entries but needs 2; filled in with "
                             "built-in materials"));
    EXPECT_TRUE(log.Contains("Theme asset " + PathOf("ring_material.json") +
                             ": unknown or malformed member \"flaots\"; the built-in ring "
                             "material is used"));
    EXPECT_EQ(theme.palette.ballColors, builtIn.palette.ballColors);
    EXPECT_EQ(theme.skyMaterials.size(), builtIn.skyMaterials.size());
    EXPECT_EQ(theme.pipeMaterials.size(), 2u);
    // The speed is kept although the material list beside it needed filling in, so a fault in one
    // member does not discard the rest of the file.
    EXPECT_EQ(theme.colorAnimationSpeed, 7.0f);
    // The shipped sets point at skies and colours the built-in theme lacks: they are left
    // out, and what remains is still a usable list.
    EXPECT_GE(theme.colorSets->Count(), 1);
    for (const auto& set : theme.colorSets->allColorSetData) {
        EXPECT_LT(set->playerColor, static_cast<int>(theme.palette.ballColors.size()));
        EXPECT_LT(set->skyboxIndex, static_cast<int>(theme.skyMaterials.size()));
    }
}

TEST_F(BrokenThemeTest, AnEmptyOrOverflowingFileFallsBackWithoutCrashing) {
    // 1e400 is beyond the range of a double, so the parser itself fails. 1e308 still fits a
    // double, so that file parses and the complaint is about the colour entry.
    const struct {
        const char* file;
        const char* text;
        const char* expected;
    } cases[] = {
        {"color_sets.json", R"({"allColorSetData": []})",
         ": no usable colour set; the built-in sets are used"},
        {"color_sets.json", R"({"allColorSetData": [{"playerColor": 1e400}]})",
         ": is not valid JSON (Malformed JSON: number overflow parsing '1e400')"},
        {"palette.json", R"({"ballColors": [[1e308, 0, 0]]})", ": \"ballColors\" entry 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Run by hand to restore the full shipped copy; without it, the broken colour sets of an
        // earlier case would still be there when the palette is tested.
        SetUp();
        Write(c.file, c.text);
        LogCapture log;
        ThemeAssets theme = ThemeAssets::Load(dir.string());
        EXPECT_TRUE(log.ContainsPrefix("Theme asset " + PathOf(c.file) + c.expected));
        EXPECT_GE(theme.colorSets->Count(), 1);
    }
}

TEST(ThemeAssetsMaterialTest, ReadsEveryKindOfPropertyAndRejectsBadOnes) {
    std::string error;
    // A colour may be a hex string or an array whose fourth number is alpha. The two-number vector
    // is filled up with zeros to (1, 2, 0, 0).
    auto material = ThemeAssets::ReadMaterial(nlohmann::json::parse(R"({
        "name": "Sky", "shader": "Orbitune/SkyStars", "renderQueue": 1000,
        "floats": {"_Density": 0.5}, "colors": {"_Top": "#336699", "_Glow": [1, 0.5, 0, 0.25]},
        "vectors": {"_Wind": [1, 2]}})"),
                                              error);
    ASSERT_TRUE(material) << error;
    EXPECT_EQ(material->name(), "Sky");
    EXPECT_EQ(material->renderQueue(), 1000);
    EXPECT_EQ(material->GetFloat("_Density"), 0.5f);
    EXPECT_EQ(material->GetColor("_Top"), Color::FromBytes(0x33, 0x66, 0x99));
    EXPECT_EQ(material->GetColor("_Glow"), Color(1.0f, 0.5f, 0.0f, 0.25f));
    EXPECT_EQ(material->GetVector("_Wind"), glm::vec4(1.0f, 2.0f, 0.0f, 0.0f));

    // In turn: no shader, a hex colour with five digits, a colour component of 2, a vector with
    // five numbers and a negative render queue.
    for (const char* bad : {R"({"name": "x"})", R"({"shader": "s", "colors": {"_C": "#12345"}})",
                            R"({"shader": "s", "colors": {"_C": [2, 0, 0]}})",
                            R"({"shader": "s", "vectors": {"_V": [1, 2, 3, 4, 5]}})",
                            R"({"shader": "s", "renderQueue": -1})"}) {
        // All of these are well-formed JSON, since parse would throw otherwise, so the refusal
        // comes from ReadMaterial.
        EXPECT_FALSE(ThemeAssets::ReadMaterial(nlohmann::json::parse(bad), error)) << bad;
    }
}

}  // namespace
