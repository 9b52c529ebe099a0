/*
 * Each test launches the game's analytics against a fresh temporary directory, calls the
 * controller's send methods and compares the stored events with exact JSON lines. The directory
 * carries the state: the event store and the preferences, including the first-launch flag and the
 * song counter, outlive a launch, so a second launch on the same path sees what the first one
 * left. Constructing a launch already runs one frame and so stores the opening events, which later
 * expectations count or skip. The directory object has to be declared before the launches that use
 * it, so that it is removed after they have closed their files.
 */
#include "content/SongsDataUpdater.h"
#include "data/NewLevelData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/io/PlayerPrefs.h"
#include "services/AnalyticsController.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orbitune {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using analytics::AnalyticsClient;
using analytics::AnalyticsEvent;

// Owns a unique directory for one test and deletes it with its contents when the test's scope
// ends.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "orbitune-ac-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // pattern; path takes a copy before that buffer goes away.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec instead of throwing
        // filesystem_error out of a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// The path comes from StorePathIn, the same function the restart test uses to find the file again
// after the launch has ended.
analytics::AnalyticsOptions StoreIn(const std::string& dataDir) {
    analytics::AnalyticsOptions options;
    options.storePath = AnalyticsClient::StorePathIn(dataDir);
    return options;
}

// One launch of the game as far as analytics sees it: the store and event files of the
// data directory, the catalogue with the song "Song Name Two" at position 1, current.
class Launch {
  public:
    explicit Launch(const std::string& dataDir)
        : prefs(dataDir + "/prefs.sqlite3"), client(StoreIn(dataDir)) {
        // Services are registered before the components are added and before the first frame, so
        // they are in place when Start runs.
        engine.Provide<PlayerPrefs>(&prefs);
        engine.Provide<AnalyticsClient>(&client);
        GameObject* object = engine.scene().CreateObject("Services");
        auto* catalogue = object->AddComponent<SongsDataUpdater>();
        for (const char* name : {"Song One", "Song Name Two"}) {
            NewLevelData level;
            level.Name = name;
            catalogue->allLevelData.push_back(level);
        }
        // A zero-based index into allLevelData: 1 picks the second entry pushed above, which is
        // why the expected song events name "Song Name Two".
        prefs.SetInt("Music", 1);
        controller = object->AddComponent<AnalyticsController>();
        // Start sends the opening events, so they are already in the store when the constructor
        // returns: two on a new directory, one more on a directory used before.
        engine.RunFrame(1.0 / 60.0);  // Start
    }
    ~Launch() {
        // The engine goes down first, so its components are finished with the preferences before
        // these are closed.
        engine.Shutdown();
        prefs.Close();
    }

    // Event lines as the store prints them, without their ids.
    Strings Lines() {
        Strings lines;
        for (const AnalyticsEvent& event : client.StoredEvents()) {
            lines.push_back(event.ToJsonText(false, false));
        }
        return lines;
    }

    // Declaration order matters: the engine holds pointers to prefs and client, and as it is
    // declared after them it is destroyed before them.
    PlayerPrefs prefs;
    AnalyticsClient client;
    Engine engine;
    AnalyticsController* controller = nullptr;
};

// Expected once per data directory, however many launches use it.
const std::string FirstOpen =
    R"({"kind":"progression","status":"Start","part1":"FirstTimeOpen","part2":"1"})";
const std::string AppOpen =
    R"({"kind":"progression","status":"Start","part1":"AppOpen","part2":"1"})";
// A finished song. The progress events use part1 "Song Name Completion" and add a part3, so the
// two can't be confused in a comparison.
const std::string SongComplete =
    R"({"kind":"progression","status":"Complete","part1":"Song Name","part2":"Song Name Two"})";

// The value is placed between quotes, so Percentage("25") ends in "part2":"25"} and the milestone
// is compared as text, not as a number.
std::string Percentage(const std::string& value) {
    return R"({"kind":"progression","status":"Complete","part1":"Percentage","part2":")" + value +
           "\"}";
}

// The preferences decide whether the first-open event is due: the flag is stored during the first
// launch and found again by the second, which then sends the app-open event alone.
TEST(AnalyticsControllerTest, TheFirstLaunchIsReportedOnceBeforeTheAppOpen) {
    TempDir dir;
    LogCapture log;
    {
        Launch first(dir.path);
        EXPECT_EQ(first.Lines(), (Strings{FirstOpen, AppOpen}));
        EXPECT_EQ(first.prefs.GetString("IsFirstTime"), "true");
        EXPECT_TRUE(first.client.isInitialized());
    }
    // Checked before the second launch, whose own app-open line would also land in this capture.
    EXPECT_EQ(log.Lines(), (Strings{"Sending First Time Open Event", "Sending App Open Event."}));
    Launch second(dir.path);
    // The store is appended to, not restarted: two lines from the first launch plus one from the
    // second.
    EXPECT_EQ(second.Lines(), (Strings{FirstOpen, AppOpen, AppOpen}));
}

// A milestone follows the completion that triggers it: calls 1 to 5 store one line each, call 6
// stores the completion and then "25", and call 11 does the same with "50". Running on to 12 shows
// that a milestone isn't repeated by the next call.
TEST(AnalyticsControllerTest, TheSixthAndEleventhCompletionsSendTheMilestones) {
    TempDir dir;
    Launch launch(dir.path);
    Strings expected{FirstOpen, AppOpen};
    for (int completion = 1; completion <= 12; ++completion) {
        launch.controller->SendSongCompleteEvent();
        expected.push_back(SongComplete);
        if (completion == 6) {
            expected.push_back(Percentage("25"));
        } else if (completion == 11) {
            expected.push_back(Percentage("50"));
        }
        // The counter is kept in the preferences and goes up by one with each call, so its
        // progress survives a restart.
        EXPECT_EQ(launch.prefs.GetInt("PLAYERPREFS_SONGCOUNTER"), completion);
    }
    EXPECT_EQ(launch.Lines(), expected);
}

TEST(AnalyticsControllerTest, SongEventsCarryTheCurrentSongAndTheirLogLines) {
    TempDir dir;
    Launch launch(dir.path);
    // Capturing starts after the launch, so the first captured line is the song start and not one
    // of the opening messages.
    LogCapture log;
    launch.controller->SendSongStartEvent();
    // The amounts pin down the number format: 0.2f must be written as "0.2" without float noise,
    // and whole values as "1" and "0" without a decimal point.
    for (float amount : {0.2f, 0.5f, 0.75f, 1.0f, 0.0f}) {
        launch.controller->SendSongCompletionEvent(amount);
    }
    launch.controller->SendFailedEvent();
    launch.controller->SendBoughtBallWithAds(4);
    launch.controller->SendBoughtBallWithCoins(9);
    launch.controller->SendAdImpressionEvent("BANNER_AD");

    Strings lines = launch.Lines();
    // Skips the first-open and app-open events stored by the launch itself.
    Strings sent(lines.begin() + 2, lines.end());
    auto completion = [](const char* amount) {
        return std::string(R"({"kind":"progression","status":"Complete","part1":)") +
               R"("Song Name Completion","part2":"Song Name Two","part3":")" + amount + "\"}";
    };
    EXPECT_EQ(
        sent,
        (Strings{
            R"({"kind":"progression","status":"Start","part1":"Song Name","part2":"Song Name Two"})",
            completion("0.2"),
            completion("0.5"),
            completion("0.75"),
            completion("1"),
            completion("0"),
            R"({"kind":"progression","status":"Fail","part1":"Song Name","part2":"Song Name Two"})",
            R"({"kind":"progression","status":"Complete","part1":"BOUGHT_BALL_ADS","score":4})",
            R"({"kind":"progression","status":"Complete","part1":"BOUGHT_BALL_COINS","score":9})",
            R"({"kind":"progression","status":"Complete","part1":"AD_IMPRESSION","part2":"BANNER_AD"})",
        }));
    Strings logged = log.Lines();
    EXPECT_EQ(logged.front(), "Sending Song Start Event with name Song Name Two");
    // Progress events log the "Song Complete" wording too, so the five amounts above give five
    // such lines although SendSongCompleteEvent isn't called here.
    EXPECT_EQ(std::count(logged.begin(), logged.end(),
                         "Sending Song Complete Event with name Song Name Two"),
              5);
    EXPECT_TRUE(log.Contains("Sending Song Failed Event with name Song Name Two"));
    EXPECT_EQ(logged.back(), "Sending Ad Impression Event with type of BANNER_AD");
}

// The 64-bit amount is cut to its low 32 bits for both the log and the event. 2^32 + 250 becomes
// 250, 2^31 becomes INT32_MIN (-2147483648), and -5 keeps its value.
TEST(AnalyticsControllerTest, AdRevenueIsABusinessEventOfThirtyTwoBits) {
    TempDir dir;
    Launch launch(dir.path);
    LogCapture log;
    struct Case {
        int64_t amount;
        int32_t sent;
    };
    for (Case c : {Case{250, 250}, Case{(int64_t{1} << 32) + 250, 250},
                   Case{int64_t{1} << 31, INT32_MIN}, Case{-5, -5}}) {
        launch.controller->SendAdRevenueEvent(c.amount, "BANNER_AD", "Precise");
        // The precision appears in the log line only; the JSON below has no field for it. What the
        // log calls itemType is stored as itemId, while the event's itemType is "ADS".
        EXPECT_TRUE(
            log.Contains("Sending Business event with data amount : " + std::to_string(c.sent) +
                         " and itemType : BANNER_AD with precision of Precise"))
            << c.amount;
        AnalyticsEvent event = launch.client.StoredEvents().back();
        EXPECT_EQ(event.ToJsonText(false, false),
                  R"({"kind":"business","currency":"USD","amount":)" + std::to_string(c.sent) +
                      R"(,"itemType":"ADS","itemId":"BANNER_AD","cartType":"AD"})");
    }
}

// A run and a restart: what the store holds afterwards is every event in the order sent.
TEST(AnalyticsControllerTest, TheEventsOfARunReadBackInOrderAfterARestart) {
    TempDir dir;
    {
        // The inner scope ends the launch, so the engine is shut down and the client destroyed
        // before the store is read from its path.
        Launch launch(dir.path);
        launch.controller->SendSongStartEvent();
        launch.controller->SendSongCompletionEvent(0.2f);
        launch.controller->SendFailedEvent();
        launch.controller->SendSongStartEvent();
        launch.controller->SendSongCompleteEvent();
        launch.controller->SendSongCompletionEvent(1.0f);
        launch.controller->SendAdRevenueEvent(5000, "INTERSTITIAL_AD", "Estimated");
    }
    std::ostringstream printed;
    // Nine events: two from the launch and one for each of the seven calls. The single completed
    // song is far from the sixth, so no percentage event is added.
    EXPECT_EQ(AnalyticsClient::PrintStoredEvents(AnalyticsClient::StorePathIn(dir.path), printed),
              9);
    // The shared tail of the plain song events, including the brace that closes the JSON object.
    std::string song = R"("part1":"Song Name","part2":"Song Name Two"})";
    EXPECT_EQ(
        printed.str(),
        R"({"id":1,"kind":"progression","status":"Start","part1":"FirstTimeOpen","part2":"1"})"
        "\n"
        R"({"id":2,"kind":"progression","status":"Start","part1":"AppOpen","part2":"1"})"
        "\n"
        R"({"id":3,"kind":"progression","status":"Start",)" +
            song +
            "\n"
            R"({"id":4,"kind":"progression","status":"Complete","part1":"Song Name Completion","part2":"Song Name Two","part3":"0.2"})"
            "\n"
            R"({"id":5,"kind":"progression","status":"Fail",)" +
            song +
            "\n"
            R"({"id":6,"kind":"progression","status":"Start",)" +
            song +
            "\n"
            R"({"id":7,"kind":"progression","status":"Complete",)" +
            song +
            "\n"
            R"({"id":8,"kind":"progression","status":"Complete","part1":"Song Name Completion","part2":"Song Name Two","part3":"1"})"
            "\n"
            R"({"id":9,"kind":"business","currency":"USD","amount":5000,"itemType":"ADS","itemId":"INTERSTITIAL_AD","cartType":"AD"})"
            "\n");
}

}  // namespace
}  // namespace orbitune
