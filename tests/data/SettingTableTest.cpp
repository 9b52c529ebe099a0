#include "data/PlayerSettings.h"
#include "data/SettingKeys.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <set>

using namespace orbitune;

namespace {

TEST(SettingTable, DeclaresEachSettingOnceWithADefaultInsideItsOwnRange) {
    std::set<std::string> keys;
    for (const SettingSpec& spec : SettingKeys::Table()) {
        EXPECT_TRUE(keys.insert(spec.key).second) << spec.key << " is declared twice";
        EXPECT_EQ(spec.Check(spec.defaultValue), "") << "the default of " << spec.key;
        EXPECT_FALSE(spec.help.empty()) << spec.key << " has no help";
        EXPECT_EQ(SettingKeys::Find(spec.key), &spec);
    }
    EXPECT_EQ(SettingKeys::Find("nosuch.key"), nullptr);
}

// The bundled file gives only what the table cannot know (the ad units, the test devices,
// the house ads' records): a value equal to its default would be a second place to change.
TEST(SettingTable, TheBundledFileHoldsOnlyDeclaredValuesInRangeThatDifferFromTheDefaults) {
    const std::string path = std::string(ORBITUNE_SOURCE_DIR) + "/assets/settings.json";
    JsonResult<std::string> text = JsonText::ReadFile(path);
    ASSERT_TRUE(text) << text.error;
    JsonResult<nlohmann::json> bundled = JsonText::Parse(*text);
    ASSERT_TRUE(bundled && bundled->is_object());
    for (const auto& [key, value] : bundled->items()) {
        const SettingSpec* spec = SettingKeys::Find(key);
        ASSERT_NE(spec, nullptr) << key << " is not in the settings table";
        EXPECT_EQ(spec->Check(value), "");
        EXPECT_NE(value, spec->defaultValue) << key << " only repeats its default";
    }

    // Loaded as the game loads it: nothing refused, and the addresses come from the table.
    LogCapture log;
    Settings settings;
    SettingKeys::LoadBundled(settings, std::string(ORBITUNE_SOURCE_DIR) + "/assets");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(settings.GetString(SettingKeys::ContentBaseUrl),
              "file://" + settings.assetsDir() + "/content/");
    EXPECT_EQ(settings.GetInt64(SettingKeys::HttpMaxSongBytes), 64 * 1024 * 1024);
}

TEST(SettingTable, WithoutTheBundledFileEverySettingReadsAsItsDefaultAndTheLackIsLogged) {
    LogCapture log;
    Settings settings;
    SettingKeys::LoadBundled(settings, ::testing::TempDir() + "/no-such-assets");
    EXPECT_TRUE(log.ContainsPrefix("The bundled settings file "));
    EXPECT_EQ(settings.GetString(SettingKeys::ConsentRegion), "not-required");
    EXPECT_EQ(settings.GetDouble(SettingKeys::AdFillRate), 1.0);
    EXPECT_EQ(settings.GetInt(SettingKeys::HttpLowSpeedTime), 30);
    EXPECT_EQ(settings.GetString(SettingKeys::Reachability), "auto");
    EXPECT_EQ(settings.GetInt(SettingKeys::Multisampling), -1);
    // The ad units have no default: their readers say what their absence costs.
    EXPECT_EQ(settings.GetRequiredString(SettingKeys::BannerAdUnit, "no banners"), "");
    EXPECT_TRUE(log.Contains("The settings have no \"ads.bannerUnitId\": no banners"));
}

// The player's settings are the table's "player." entries: a new one there is a new row
// for the store, the command line and the settings pop-up alike.
TEST(SettingTable, ThePlayersSettingsAreItsPlayerEntries) {
    std::vector<const SettingSpec*> expected;
    for (const SettingSpec& spec : SettingKeys::Table()) {
        if (spec.key.starts_with("player.")) {
            expected.push_back(&spec);
        }
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(PlayerSettings::Fields(), expected);
    const PlayerSettings fresh;
    for (const SettingSpec* field : expected) {
        EXPECT_TRUE(field->kind == SettingSpec::Kind::Number ||
                    field->kind == SettingSpec::Kind::Bool)
            << field->key << ": the store keeps a number";
        EXPECT_EQ(fresh.Get(*field), PlayerSettings::DefaultOf(*field)) << field->key;
    }
    EXPECT_EQ(PlayerSettings::DefaultOf(*PlayerSettings::FindField(SettingKeys::PlayerSteering)),
              540.0);
    EXPECT_EQ(
        PlayerSettings::DefaultOf(*PlayerSettings::FindField(SettingKeys::PlayerKeyboardSteering)),
        0.0);
}

}  // namespace
