#include "platform/Log.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace orbitune;

TEST(Settings, FileOverridesAndAssetsToken) {
    auto dir = std::filesystem::temp_directory_path() / "orbitune-settings-test";
    std::filesystem::create_directories(dir);
    auto file = dir / "s.json";
    std::ofstream(file) << R"({"content.baseUrl": "file://{assets}/content/", "n": 3,
                              "ids": ["A", "{assets}"]})";
    Settings s;
    s.SetAssetsDir("/opt/orbitune/assets");
    ASSERT_TRUE(s.LoadFile(file.string()));
    EXPECT_EQ(s.GetString("content.baseUrl"), "file:///opt/orbitune/assets/content/");
    EXPECT_EQ(s.GetInt("n"), 3);
    EXPECT_EQ(s.GetStringList("ids"), (std::vector<std::string>{"A", "/opt/orbitune/assets"}));

    EXPECT_TRUE(s.ApplyOverride("n=7"));
    EXPECT_TRUE(s.ApplyOverride("content.baseUrl=http://127.0.0.1:8765/"));
    EXPECT_TRUE(s.ApplyOverride("flag=true"));
    EXPECT_EQ(s.GetInt("n"), 7);
    EXPECT_EQ(s.GetString("content.baseUrl"), "http://127.0.0.1:8765/");
    EXPECT_TRUE(s.GetBool("flag"));
    EXPECT_FALSE(s.ApplyOverride("=x"));
    EXPECT_EQ(s.GetString("absent", "fallback"), "fallback");
}

TEST(Settings, BrokenFileIsLoggedAndValuesStay) {
    auto file = std::filesystem::temp_directory_path() / "orbitune-settings-broken.json";
    std::ofstream(file) << "{ not json";
    Settings s;
    s.Set("keep", 1);
    LogCapture log;
    EXPECT_FALSE(s.LoadFile(file.string()));
    EXPECT_TRUE(log.Contains("Settings file " + file.string() +
                             " is not a JSON object; keeping the defaults"));
    EXPECT_EQ(s.GetInt("keep"), 1);
    EXPECT_FALSE(s.LoadFile("/nonexistent/settings.json"));
}

TEST(Settings, BundledSettingsHoldEveryAddressAndIdentifier) {
    Settings s;
    ASSERT_TRUE(s.LoadFile(std::string(ORBITUNE_SOURCE_DIR) + "/assets/settings.json"));
    for (const char* key :
         {"content.baseUrl", "content.houseAdFeedUrl", "content.fileHostDownloadUrl",
          "ads.bannerUnitId", "ads.interstitialUnitId", "ads.rewardedUnitId", "ads.appOpenUnitId",
          "ads.targetingKeyword"}) {
        EXPECT_FALSE(s.GetString(key).empty()) << key;
    }
    EXPECT_EQ(s.GetStringList("ads.testDeviceIds").size(), 2u);
}
