/*
 * Checks how a Settings object takes values from a JSON file, from key=value assignments and from
 * code, and what its typed getters then return. Every test builds its own Settings, and where
 * declarations matter they are made before values arrive, because the refusals and defaults
 * checked here come from them. LoadFile and ApplyOverride answer with a bool and an error text,
 * while single entries refused inside a readable file go to the log, which LogCapture lets a test
 * inspect. Temporary files carry the process id in their names, so test processes running side by
 * side do not overwrite each other's.
 */
#include "data/SettingKeys.h"
#include "platform/Log.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace orbitune;

TEST(Settings, FileOverridesAndAssetsToken) {
    auto dir = std::filesystem::temp_directory_path() /
               ("orbitune-settings-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "s.json";
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before LoadFile opens it.
    std::ofstream(file) << R"({"content.baseUrl": "file://{assets}/content/", "n": 3,
                              "ids": ["A", "{assets}"]})";
    Settings s;
    s.SetAssetsDir("/opt/orbitune/assets");
    std::string error;
    ASSERT_TRUE(s.LoadFile(file.string(), error));
    EXPECT_EQ(s.GetString("content.baseUrl"), "file:///opt/orbitune/assets/content/");
    EXPECT_EQ(s.GetInt("n"), 3);
    EXPECT_EQ(s.GetStringList("ids"), (std::vector<std::string>{"A", "/opt/orbitune/assets"}));

    // Nothing is declared in this Settings, so unknown keys such as flag are accepted. The text
    // after the equals sign decides the kind: 7 reads back as a number, true as a bool, and an
    // address, which is not valid JSON, as plain text.
    EXPECT_TRUE(s.ApplyOverride("n=7", error));
    EXPECT_TRUE(s.ApplyOverride("content.baseUrl=http://127.0.0.1:8765/", error));
    EXPECT_TRUE(s.ApplyOverride("flag=true", error));
    EXPECT_EQ(s.GetInt("n"), 7);
    EXPECT_EQ(s.GetString("content.baseUrl"), "http://127.0.0.1:8765/");
    EXPECT_TRUE(s.GetBool("flag"));
    // An empty key is refused even when there are no declarations to check it against.
    EXPECT_FALSE(s.ApplyOverride("=x", error));
    EXPECT_EQ(s.GetString("absent"), "") << "nothing declared: absent reads as empty";
}

TEST(Settings, AnUnreadableFileIsNamedAndChangesNothing) {
    auto file = std::filesystem::temp_directory_path() /
                ("orbitune-settings-broken-" + std::to_string(::getpid()) + ".json");
    Settings s;
    s.Set("keep", 1);
    // Three different failures share one message: broken syntax, valid JSON whose top level is an
    // array, and a number too large for a double. The last one names the key that is already set,
    // so a partly applied file would show up in the check of keep.
    for (const char* text : {"{ not json", "[1, 2]", "{\"keep\": 1e400}"}) {
        std::ofstream(file) << text;
        std::string error;
        EXPECT_FALSE(s.LoadFile(file.string(), error));
        // Searching with rfind from position 0 can match only at the start, so this tests the
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(error.rfind("settings file " + file.string() + " is not a JSON object", 0), 0u)
            << error;
        EXPECT_EQ(error.find("keeping the defaults"), std::string::npos);
        EXPECT_EQ(s.GetInt("keep"), 1);
    }
    std::string error;
    EXPECT_FALSE(s.LoadFile("/nonexistent/settings.json", error));
    EXPECT_EQ(error, "settings file /nonexistent/settings.json cannot be opened");
}

// The game's own declarations: a wrong value is refused by name wherever it comes from.
TEST(Settings, DeclaredRangesKindsAndKeysAreEnforced) {
    Settings s;
    SettingKeys::DeclareAll(s);
    struct Case {
        const char* assignment;
        const char* error;  // empty: accepted
    };
    // The cases run in order on one Settings, so an accepted value has to survive the refusals
    // after it. 1e308 still fits a double and is reported as the number 1e+308, whereas 1e400 does
    // not fit and is reported as a quoted text, like abc.
    const Case cases[] = {
        {"ads.loadDelaySeconds=2.5", ""},
        {"ads.loadDelaySeconds=1e308",
         "ads.loadDelaySeconds must be a number from 0 to 600, got 1e+308"},
        {"ads.loadDelaySeconds=-1", "ads.loadDelaySeconds must be a number from 0 to 600, got -1"},
        {"ads.fillRate=abc", "ads.fillRate must be a number from 0 to 1, got \"abc\""},
        {"ads.fillRate=1e400", "ads.fillRate must be a number from 0 to 1, got \"1e400\""},
        {"http.lowSpeedTimeSeconds=0",
         "http.lowSpeedTimeSeconds must be a whole number from 1 to 600, got 0"},
        {"http.lowSpeedTimeSeconds=-1",
         "http.lowSpeedTimeSeconds must be a whole number from 1 to 600, got -1"},
        {"http.lowSpeedTimeSeconds=1e30",
         "http.lowSpeedTimeSeconds must be a whole number from 1 to 600, got 1e+30"},
        {"http.lowSpeedTimeSeconds=2.5",
         "http.lowSpeedTimeSeconds must be a whole number from 1 to 600, got 2.5"},
        {"http.lowSpeedTimeSeconds=20", ""},
        {"nosuch.key=1", "there is no setting nosuch.key"},
        {"ads.testDeviceIds=[\"A\", 3]",
         "ads.testDeviceIds must be a list of texts, got [\"A\",3]"},
        {"ads.targetingKeyword=12", "ads.targetingKeyword must be a text, got 12"},
    };
    for (const Case& c : cases) {
        std::string error;
        // An empty expected error doubles as the expected success: the call must return true
        // exactly when the case lists no message.
        EXPECT_EQ(s.ApplyOverride(c.assignment, error), std::string(c.error).empty())
            << c.assignment;
        EXPECT_EQ(error, c.error);
    }
    // 2.5 was accepted first, then 1e308 and -1 were refused, and the value is still 2.5.
    EXPECT_EQ(s.GetDouble("ads.loadDelaySeconds"), 2.5);
    EXPECT_EQ(s.GetInt("http.lowSpeedTimeSeconds"), 20);

    auto file = std::filesystem::temp_directory_path() /
                ("orbitune-settings-ranges-" + std::to_string(::getpid()) + ".json");
    // Unlike a broken file, a bad entry does not fail the load. The 7 and the unknown key are each
    // logged and passed over, while the 3 is taken and replaces the 2.5 given earlier by an
    // override.
    std::ofstream(file) << R"({"ads.fillRate": 7, "nosuch.key": 1, "ads.loadDelaySeconds": 3})";
    LogCapture log;
    std::string error;
    EXPECT_TRUE(s.LoadFile(file.string(), error));
    EXPECT_TRUE(
        log.Contains("Settings file " + file.string() +
                     ": ads.fillRate must be a number from 0 to 1, got 7; keeping the default"));
    EXPECT_TRUE(log.Contains("Settings file " + file.string() +
                             ": there is no setting nosuch.key; keeping the default"));
    // Neither the refused 7 nor the refused overrides before it count as a given value.
    EXPECT_FALSE(s.Has("ads.fillRate"));
    EXPECT_EQ(s.GetDouble("ads.loadDelaySeconds"), 3.0);
}

TEST(Settings, NumbersOutsideTheIntRangeReadAsTheDefault) {
    Settings s;
    for (const char* key : {"huge", "half", "big"}) {
        // The declared range reaches 1e12, well past a 32-bit int, so a value can respect its
        // declaration and still not fit GetInt.
        s.Declare(SettingSpec::Integer(key, 4, 0, 1e12, ""));
    }
    // Trusted values from code are not checked.
    s.Set("huge", 1e308);
    s.Set("half", 2.5);
    s.Set("big", 5000000000LL);
    // GetInt falls back to the declared 4 instead of truncating or wrapping: 1e308 is far too
    // large, 2.5 is not whole, and 5000000000 exceeds 2147483647. GetInt64 can hold the last one
    // and returns it unchanged.
    EXPECT_EQ(s.GetInt("huge"), 4);
    EXPECT_EQ(s.GetInt("half"), 4);
    EXPECT_EQ(s.GetInt("big"), 4);
    EXPECT_EQ(s.GetInt64("big"), 5000000000LL);
}

// A table declares each setting once: until a file, the command line or code gives a
// value, every reader gets the declared default.
TEST(Settings, ADeclaredSettingReadsAsItsDefaultUntilOneIsGiven) {
    Settings s;
    s.SetAssetsDir("/opt/game");
    s.Declare(SettingTable{
        SettingSpec::Number("rate", 0.5, 0, 1, "a share"),
        SettingSpec::Integer("count", 3, 1, 9, "how many"),
        SettingSpec::Text("base", "file://{assets}/content/", "where from"),
        SettingSpec::Bool("loud", true, "whether loud"),
        SettingSpec::TextList("ids", {"A", "{assets}"}, "who"),
        SettingSpec::RecordList("records", "what"),
    });
    EXPECT_EQ(s.GetDouble("rate"), 0.5);
    EXPECT_EQ(s.GetInt("count"), 3);
    EXPECT_EQ(s.GetInt64("count"), 3);
    // The assets token is replaced in declared defaults too, not just in values that were given.
    EXPECT_EQ(s.GetString("base"), "file:///opt/game/content/");
    EXPECT_TRUE(s.GetBool("loud"));
    EXPECT_EQ(s.GetStringList("ids"), (std::vector<std::string>{"A", "/opt/game"}));
    // A record list is declared without a default and reads as an empty array, not as null.
    EXPECT_EQ(s.GetJson("records"), nlohmann::json::array());
    EXPECT_FALSE(s.Has("rate")) << "a default is not a given value";

    std::string error;
    for (const char* assignment : {"rate=0.25", "count=7", "base=http://127.0.0.1:1/", "loud=false",
                                   "ids=[]", "records=[{}]"}) {
        ASSERT_TRUE(s.ApplyOverride(assignment, error)) << assignment << ": " << error;
    }
    EXPECT_EQ(s.GetDouble("rate"), 0.25);
    EXPECT_EQ(s.GetInt("count"), 7);
    EXPECT_EQ(s.GetString("base"), "http://127.0.0.1:1/");
    EXPECT_FALSE(s.GetBool("loud"));
    // An empty list is a given value in its own right, so it must hide the two declared ids.
    EXPECT_TRUE(s.GetStringList("ids").empty());
    EXPECT_EQ(s.GetJson("records").size(), 1u);
    EXPECT_TRUE(s.Has("rate"));

    // The refusals name what the declaration allows.
    EXPECT_FALSE(s.ApplyOverride("count=10", error));
    EXPECT_EQ(error, "count must be a whole number from 1 to 9, got 10");
    // A refusal keeps the last accepted value, 7, and does not go back to the declared 3.
    EXPECT_EQ(s.GetInt("count"), 7);

    // Code that reads a setting no one declared has a mistake in it: it is logged.
    LogCapture log;
    EXPECT_EQ(s.GetDouble("nosuch"), 0.0);
    EXPECT_TRUE(log.Contains("The setting nosuch is read but not declared; it reads as empty"));
}

TEST(Settings, BundledSettingsHoldEveryAddressAndIdentifier) {
    Settings s;
    SettingKeys::DeclareAll(s);
    std::string error;
    LogCapture log;
    ASSERT_TRUE(s.LoadFile(std::string(ORBITUNE_SOURCE_DIR) + "/assets/settings.json", error));
    // Refused entries are logged while LoadFile still returns true, so the empty log is what
    // proves that the whole file was accepted.
    EXPECT_TRUE(log.Lines().empty()) << "every bundled setting is declared and in range";
    for (const char* key :
         {"content.baseUrl", "content.houseAdFeedUrl", "content.fileHostDownloadUrl",
          "ads.bannerUnitId", "ads.interstitialUnitId", "ads.rewardedUnitId", "ads.appOpenUnitId",
          "ads.targetingKeyword"}) {
        EXPECT_FALSE(s.GetString(key).empty()) << key;
    }
    // This pins the exact number of bundled test devices; adding or removing one in the file means
    // changing it here.
    EXPECT_EQ(s.GetStringList("ads.testDeviceIds").size(), 2u);
}
