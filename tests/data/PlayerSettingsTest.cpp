/*
 * Checks the player's settings on their way between text, memory and the preference store. Set
 * parses and checks a text value, Save and Load carry values through PlayerPrefs, and
 * ApplyOverrides takes them from the declared command-line Settings instead. Bad input is tried on
 * all three routes, and each time the value in force must stay as it was or be the default.
 */
#include "data/PlayerSettings.h"

#include "data/SettingKeys.h"
#include "platform/Settings.h"

#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orbitune;

namespace {

namespace fs = std::filesystem;

// Deletes what an earlier run left and does not recreate the directory; that is left to opening
// the store. Each test passes its own name, so they don't share a file.
fs::path FreshStore(const char* name) {
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    return dir / "prefs.sqlite3";
}

TEST(PlayerSettingsTest, ValuesSurviveARestartInTheirOwnKeys) {
    const fs::path file = FreshStore("orbitune-player-settings");
    {
        PlayerPrefs prefs(file.string());
        PlayerSettings settings;
        settings.Load(prefs);
        EXPECT_EQ(settings.Get(SettingKeys::PlayerSteering), 540.0);
        // Set returns an error only when it refuses a value, so false here means the text was
        // accepted.
        EXPECT_FALSE(settings.Set("player.musicVolume", "0.25"));
        EXPECT_FALSE(settings.Set("player.audioOffsetMs", "-40"));
        EXPECT_FALSE(settings.Set("player.keyboardSteering", "on"));
        settings.Save(prefs);
        prefs.CommitFrame();
    }
    PlayerPrefs prefs(file.string());
    PlayerSettings settings;
    settings.Load(prefs);
    EXPECT_FLOAT_EQ(settings.Get(SettingKeys::PlayerMusicVolume), 0.25);
    EXPECT_FLOAT_EQ(settings.Get(SettingKeys::PlayerAudioOffsetMs), -40.0);
    EXPECT_TRUE(settings.On(SettingKeys::PlayerKeyboardSteering));
    EXPECT_EQ(settings.Get(SettingKeys::PlayerEffectsVolume), 1.0);
    // The game's own keys are untouched.
    EXPECT_FALSE(prefs.HasKey("Music"));
    // "0" is the key under which ball 0 is marked as owned.
    EXPECT_FALSE(prefs.HasKey("0"));
}

TEST(PlayerSettingsTest, BadValuesAreRefusedByNameAndChangeNothing) {
    struct Case {
        const char* key;
        const char* text;
        const char* error;
    };
    // NaN compares false with both bounds, so a range check written as two comparisons could let
    // it through; it has to be refused as not a number. 0.5 lies between off and on, yet a switch
    // takes neither side of it.
    const Case cases[] = {
        {"player.musicVolume", "1.5", "player.musicVolume must be between 0 and 1"},
        {"player.audioOffsetMs", "-900", "player.audioOffsetMs must be between -500 and 500"},
        {"player.effectsVolume", "loud", "player.effectsVolume must be a number"},
        {"player.audioOffsetMs", "nan", "player.audioOffsetMs must be a number"},
        {"player.fullscreen", "0.5", "player.fullscreen is on or off"},
        {"player.nosuch", "1", "unknown player setting \"player.nosuch\""},
    };
    for (const Case& c : cases) {
        PlayerSettings settings;
        const PlayerSettings before = settings;
        const auto error = settings.Set(c.key, c.text);
        ASSERT_TRUE(error) << c.key << "=" << c.text;
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
        EXPECT_TRUE(settings == before) << "nothing changed";
    }
}

TEST(PlayerSettingsTest, AHandEditedStoreFallsBackToTheDefaultWithAWarning) {
    const fs::path file = FreshStore("orbitune-player-settings-edited");
    PlayerPrefs prefs(file.string());
    // Two kinds of damage: a number far out of range, and text under a key that should hold a
    // number. Each has its own warning, and neither stops the other settings from loading.
    prefs.SetFloat("player.steeringDegreesPerScreenWidth", 1e6f);
    prefs.SetString("player.musicVolume", "quiet");
    LogCapture log;
    PlayerSettings settings;
    settings.Load(prefs);
    EXPECT_EQ(settings.Get(SettingKeys::PlayerSteering), 540.0);
    EXPECT_EQ(settings.Get(SettingKeys::PlayerMusicVolume), 1.0);
    EXPECT_TRUE(log.ContainsPrefix("Stored player.steeringDegreesPerScreenWidth must be"));
    EXPECT_TRUE(log.ContainsPrefix("Player setting player.musicVolume is not a number"));
}

// --set player.X=V gives a value for one run, checked by the same ranges.
TEST(PlayerSettingsTest, CommandLineOverridesWinForTheRunAndAreChecked) {
    Settings settings;
    // The keys are declared first, so that ApplyOverride has names and ranges to check against.
    SettingKeys::DeclareAll(settings);
    std::string error;
    ASSERT_TRUE(settings.ApplyOverride("player.audioOffsetMs=60", error)) << error;
    ASSERT_TRUE(settings.ApplyOverride("player.keyboardSteering=true", error)) << error;
    EXPECT_FALSE(settings.ApplyOverride("player.musicVolume=2", error));
    EXPECT_NE(error.find("player.musicVolume"), std::string::npos) << error;

    PlayerSettings player;
    player.ApplyOverrides(settings);
    EXPECT_DOUBLE_EQ(player.Get(SettingKeys::PlayerAudioOffsetMs), 60.0);
    EXPECT_TRUE(player.On(SettingKeys::PlayerKeyboardSteering));
    // The refused volume of 2 left no trace, so the default of 1 stands.
    EXPECT_EQ(player.Get(SettingKeys::PlayerMusicVolume), 1.0);
}

}  // namespace
