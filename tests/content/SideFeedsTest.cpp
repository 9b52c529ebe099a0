/*
 * Checks what the disk and particle feed loaders make of good, odd, oversized and failing replies,
 * and what the window watch does with the times it is given. A test registers its replies with
 * Serve, then Build starts the server, fills the scene and runs frames until both loaders have
 * either data or a log line. SetUpLevelOf then picks a song by its place in the catalogue and
 * FrameAt puts the song clock at a chosen time. Results are read from the loaders' fields and from
 * the captured log. The last test needs no scene: it compares the bundled feeds with the bundled
 * catalogue.
 */
#include "content/CatalogueFile.h"
#include "content/DiskDataLoader.h"
#include "content/SongParticleLoader.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/JsonHelper.h"
#include "platform/Log.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/HttpClient.h"
#include "platform/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orbitune {
namespace {

// What the server answers on one path; a test names the status first, so {404, "[]"} is an error
// status that still brings a body.
struct Reply {
    int status = 200;
    std::string body;
};

// The two side feeds served by a real HTTP server on loopback, read by the loaders of a
// small scene: the catalogue (two songs, the current one chosen through "Music") and the
// song player whose time the window watch reads.
class SideFeedsTest : public ::testing::Test {
  protected:
    // The engine was given pointers to members of this fixture, so it is shut down in the
    // destructor's body, while all of them still exist.
    ~SideFeedsTest() override { engine.Shutdown(); }

    // The reply is captured by value because the handler runs for a later request, after Serve has
    // returned and its argument is gone.
    void Serve(const std::string& path, Reply reply) {
        server.server().Get(path, [reply](const httplib::Request&, httplib::Response& res) {
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
    }

    // Builds the scene with the content base at `base` (the server when empty) and runs
    // frames until both feed routines have ended.
    void Build(std::string base = {}) {
        // A base passed in is used as it stands and the server is not started, which lets a test
        // point the loaders at a port where nothing listens. A failed ASSERT here ends Build only,
        // not the test that called it.
        if (base.empty()) {
            ASSERT_TRUE(server.Start());
            base = server.Url("/db/");
        }
        // The base address and the services are in place before any component is added, so a
        // loader finds them however early it starts.
        settings.Set(SettingKeys::ContentBaseUrl, base);
        engine.Provide<Settings>(&settings);
        engine.Provide<HttpClient>(&http);
        engine.Provide<PlayerPrefs>(&prefs);
        engine.Provide<AudioDevice>(&device);
        auto* catalogue =
            engine.scene().CreateObject("Catalogue")->AddComponent<SongsDataUpdater>();
        // The order matters: "Music" 0 means Glass Horizon and 1 means Ion Drift in the tests
        // below.
        for (const char* name : {"Glass Horizon", "Ion Drift"}) {
            NewLevelData level;
            level.Name = name;
            level.isDataLoaded = true;
            catalogue->allLevelData.push_back(level);
        }
        song = engine.scene().CreateObject("SongPlayer")->AddComponent<AudioSource>();
        // 44100 frames x 2 channels x 30 s = 2,646,000 zero samples, half a minute of silence, so
        // every song time used below lies inside the clip.
        song->SetClip(std::make_shared<AudioClip>("silence", 44100, 2,
                                                  std::vector<int16_t>(44100 * 2 * 30, 0)));
        GameObject* feeds = engine.scene().CreateObject("ContentDb");
        disks = feeds->AddComponent<DiskDataLoader>();
        particles = feeds->AddComponent<SongParticleLoader>();
        particles->audioSource = song;
        // A feed has ended when its data is there or when a line tells of its failure; waiting for
        // data alone would not end in the failure tests. Both loaders log connection failures as
        // "Error", so the level tells them apart: Warning for the particle feed, Info for the disk
        // feed. Other failures start with the name of the feed's file.
        backend.RunUntilWithin([&] {
            const bool particlesDone = particles->hasParticleData() ||
                                       HasLine(LogLevel::Warning, "Error") ||
                                       log.ContainsPrefix("ParticleTimes.json");
            const bool disksDone = disks->dynamicDiskData.has_value() ||
                                   HasLine(LogLevel::Info, "Error") ||
                                   log.ContainsPrefix("DiskData.json");
            return particlesDone && disksDone;
        });
    }

    // The preference is written first, because the set-up looks up the current song through it.
    void SetUpLevelOf(int music) {
        WritePref(prefs, PrefKeys::Music, music);
        particles->SetParticleSongData();
    }

    // A frame whose song time is exactly t.
    void FrameAt(double t) {
        // Play followed by Pause leaves a source that has been started but does not run on by
        // itself. The time is set after both, so nothing they do to the position can change what
        // the frame reads.
        if (!song->isPlaying()) {
            song->Play();
            song->Pause();
        }
        song->SetTime(t);
        backend.RunFrame();
    }

    // Level and prefix have to match in the same entry. The log's own ContainsPrefix takes no
    // level, which is not enough where both loaders write the same text. rfind with position 0 can
    // match only at the start of the message.
    bool HasLine(LogLevel level, const std::string& prefix) const {
        for (const LogEntry& entry : log.Entries()) {
            if (entry.level == level && entry.message.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // Declared first, so it is constructed before the other members and destroyed after them, and
    // what they log falls within its life.
    LogCapture log;
    test::LoopbackHttpServer server;
    HeadlessAudioDevice device;
    Settings settings;
    PlayerPrefs prefs;
    // The engine has to stand before backend and http: members are initialised in the order they
    // are declared, and both take something from it.
    Engine engine;
    HeadlessBackend backend{engine};
    HttpClient http{engine.dispatcher()};
    // Null until a test fills the scene, and not owned by the fixture. Build sets all three; the
    // test that sets up its own scene sets only particles, so FrameAt cannot be used there.
    AudioSource* song = nullptr;
    DiskDataLoader* disks = nullptr;
    SongParticleLoader* particles = nullptr;
};

// Values are read leniently: a record without "off" gets an empty string, and the OffTime "20", a
// string, becomes the number 20.
TEST_F(SideFeedsTest, BothFeedsAreReadAndASongMissingFromTheParticleFeedGetsZero) {
    Serve("/db/DiskData.json", {200, R"([{"off": "a", "over": "b"}, {"over": "only"}])"});
    Serve("/db/ParticleTimes.json",
          {200, R"({"Glass Horizon": {"OnTime": 12.5, "OffTime": "20"}, "Other": {}})"});
    Build();

    ASSERT_TRUE(disks->dynamicDiskData.has_value());
    EXPECT_EQ(*disks->dynamicDiskData, (std::vector<DiskData>{{"a", "b"}, {"", "only"}}));
    EXPECT_TRUE(log.ContainsPrefix("All Song Particle Data is {\"Glass Horizon\""));

    SetUpLevelOf(0);
    EXPECT_FLOAT_EQ(particles->currentStartTime, 12.5f);
    EXPECT_FLOAT_EQ(particles->currentEndTime, 20.0f);
    // The log shows the member as the feed wrote it, with "20" still in quotes, although the field
    // above holds a number.
    EXPECT_TRUE(
        log.Contains("Current Song Data Glass Horizon  {\"OnTime\":12.5,\"OffTime\":\"20\"}"));
    // Ion Drift is in the catalogue but not in the feed. The zeros also show that 12.5 and 20 do
    // not linger from the song before.
    SetUpLevelOf(1);
    EXPECT_EQ(particles->currentStartTime, 0.0f);
    EXPECT_EQ(particles->currentEndTime, 0.0f);
    EXPECT_TRUE(log.Contains("Current Song Data Ion Drift  null"));
}

// With OnTime 5 the frames at 4.98 and 5.012 miss and the one at 4.995 hits, so the edge of the
// band lies between 0.005 s and 0.012 s from the start.
TEST_F(SideFeedsTest, TheWindowStartIsSeenOnlyNearOnTimeAndAgainAfterANewSetUp) {
    Serve("/db/DiskData.json", {200, "[]"});
    Serve("/db/ParticleTimes.json", {200, R"({"Glass Horizon": {"OnTime": 5, "OffTime": 7.5}})"});
    Build();
    ASSERT_TRUE(particles->hasParticleData());
    SetUpLevelOf(0);

    FrameAt(4.98);
    FrameAt(5.012);
    EXPECT_FALSE(particles->isParticleOn()) << "0.02 s and 0.012 s away are outside the band";
    FrameAt(4.995);
    EXPECT_TRUE(particles->isParticleOn());
    // 7.5 - 5 = 2.5, the length of the window. The line is logged once per sighting, so its count
    // tells how often the start was seen.
    EXPECT_EQ(log.Count("Difference is 2.5"), 1);
    EXPECT_TRUE(particles->IsInvoking("StopSongParticle"));
    // 5.002 is inside the band too, so only the memory of the first sighting keeps the count at 1.
    FrameAt(5.002);
    EXPECT_EQ(log.Count("Difference is 2.5"), 1) << "seen once per level set-up";
    EXPECT_NEAR(particles->songAudioSourceTime, 5.002f, 1e-4);

    // Setting up the same song again clears that memory, and the next frame inside the band counts
    // as a new sighting.
    SetUpLevelOf(0);
    EXPECT_FALSE(particles->isParticleOn());
    FrameAt(5.005);
    EXPECT_EQ(log.Count("Difference is 2.5"), 2);
}

// Ion Drift has no member in the empty feed, so its window runs from 0 to 0 and the logged
// difference is 0.
TEST_F(SideFeedsTest, ASongWithoutTimesSeesItsWindowOnlyJustAfterZero) {
    Serve("/db/DiskData.json", {200, "[]"});
    Serve("/db/ParticleTimes.json", {200, "{}"});
    Build();
    SetUpLevelOf(1);
    FrameAt(0.0);
    EXPECT_FALSE(particles->isParticleOn()) << "a song time of exactly 0 is not looked at";
    FrameAt(0.005);
    EXPECT_TRUE(particles->isParticleOn());
    EXPECT_TRUE(log.Contains("Difference is 0"));
}

// A feed server whose bodies never end: each feed stops at the feed limit, reported like
// any connection failure, and nothing is read from it.
TEST_F(SideFeedsTest, AnEndlessFeedStopsAtTheFeedLimit) {
    // One tally serves both feeds, since the pattern below matches either path; the count of 2
    // further down therefore means one hang-up for each.
    auto endless = std::make_shared<test::EndlessTally>();
    server.server().Get("/db/(.*)", test::EndlessBody(endless));
    settings.Set(SettingKeys::HttpMaxFeedBytes, 65536);
    Build();
    // Build returns as soon as the client has logged its failures. The server may notice the
    // closed connections later, so the tally gets time to catch up.
    backend.RunUntilWithin([&] { return endless->hungUp.load() == 2; });
    EXPECT_EQ(endless->hungUp.load(), 2) << "the client hung up on both";
    for (const char* feed : {"DiskData.json", "ParticleTimes.json"}) {
        EXPECT_TRUE(log.ContainsPrefix(std::string(feed) +
                                       ": Response is larger than the limit of 65536 bytes"))
            << feed;
    }
    EXPECT_FALSE(disks->dynamicDiskData.has_value());
    EXPECT_FALSE(particles->hasParticleData());
}

// A particle feed that is one object of a million members: read on the HTTP client's
// conversion thread, in time linear in its size, while the game's frames go on; the
// current song's member is found in it like in any other feed.
TEST_F(SideFeedsTest, AFeedOfAMillionMembersIsReadWhileFramesRun) {
    constexpr int kMembers = 1000000;
    // Shared, because the handler and the content provider keep using the text from the server's
    // side. It grows to about 11.9 million bytes.
    auto text = std::make_shared<std::string>("{");
    for (int i = 0; i < kMembers; ++i) {
        *text += (i ? ",\"s" : "\"s") + std::to_string(i) + "\":0";
        // The song's member stands in the middle, after "s500000", so it is neither the first nor
        // the last one read. It brings its own leading comma, and so does the member after it,
        // which keeps the text valid JSON.
        if (i == kMembers / 2) {
            *text += R"(,"Ion Drift":{"OnTime":3.5,"OffTime":9})";
        }
    }
    *text += "}";
    // Set on the server's side and read by the frame loop, hence atomic.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    server.server().Get("/db/ParticleTimes.json",
                        [text, sent](const httplib::Request&, httplib::Response& res) {
                            // The provider hands out pieces of the one shared text instead of
                            // copying it into the response. The last callback runs when the server
                            // is done with the body, which marks the moment from which frames are
                            // counted.
                            res.set_content_provider(
                                text->size(), "application/json",
                                [text](size_t offset, size_t length, httplib::DataSink& sink) {
                                    return sink.write(text->data() + offset, length);
                                },
                                [sent](bool) { sent->store(true); });
                        });
    Serve("/db/DiskData.json", {200, "[]"});
    // The limit is exactly the length of the body, so this also checks that a feed of just that
    // size is let through.
    settings.Set(SettingKeys::HttpMaxFeedBytes, static_cast<std::int64_t>(text->size()));
    ASSERT_TRUE(server.Start());
    settings.Set(SettingKeys::ContentBaseUrl, server.Url("/db/"));

    // Build() waits for the feeds; this test counts the frames while one is read.
    engine.Provide<Settings>(&settings);
    engine.Provide<HttpClient>(&http);
    engine.Provide<PlayerPrefs>(&prefs);
    auto* catalogue = engine.scene().CreateObject("Catalogue")->AddComponent<SongsDataUpdater>();
    for (const char* name : {"Glass Horizon", "Ion Drift"}) {
        NewLevelData level;
        level.Name = name;
        level.isDataLoaded = true;
        catalogue->allLevelData.push_back(level);
    }
    particles = engine.scene().CreateObject("ContentDb")->AddComponent<SongParticleLoader>();
    std::optional<std::int64_t> framesWhenSent;
    // The log line ends the wait early if the feed fails, and the assertion after it then tells
    // the two endings apart.
    ASSERT_TRUE(backend.RunUntilWithin(
        [&] {
            // Only the first frame that sees the flag is noted; later ones must not move the
            // starting point.
            if (!framesWhenSent && sent->load()) {
                framesWhenSent = backend.framesRun();
            }
            return particles->hasParticleData() || log.ContainsPrefix("ParticleTimes.json");
        },
        std::chrono::seconds(300)));
    ASSERT_TRUE(particles->hasParticleData());
    ASSERT_TRUE(framesWhenSent.has_value());
    // Had the frame loop done the conversion itself, the frame count would have stood still
    // meanwhile, and the data would be there within a frame or so of the last byte.
    EXPECT_GT(backend.framesRun() - *framesWhenSent, 2) << "frames ran on while the feed was read";
    EXPECT_TRUE(log.ContainsPrefix("All Song Particle Data is {\"s0\":0,\"s1\":0,"));
    SetUpLevelOf(1);
    EXPECT_FLOAT_EQ(particles->currentStartTime, 3.5f);
    EXPECT_FLOAT_EQ(particles->currentEndTime, 9.0f);
}

// A number beyond the range of a double reads as 0 where it stands; the rest of the feed
// is read as it is.
TEST_F(SideFeedsTest, ANumberBeyondADoubleReadsAsZeroAndKeepsTheRestOfTheFeed) {
    // A double ends near 1.8e308, so 1e400 does not fit. The disk record holds strings, so there
    // the number leaves an empty "off" rather than a "0".
    Serve("/db/DiskData.json",
          {200, R"([{"off": 1e400, "over": "b"}, {"off": "c", "over": "d"}])"});
    Serve("/db/ParticleTimes.json", {200, R"({"Glass Horizon": {"OnTime": 1e400, "OffTime": 20},
                    "Ion Drift": {"OnTime": 3, "OffTime": -1e999}})"});
    Build();
    ASSERT_TRUE(disks->dynamicDiskData.has_value());
    EXPECT_EQ(*disks->dynamicDiskData, (std::vector<DiskData>{{"", "b"}, {"c", "d"}}));
    ASSERT_TRUE(particles->hasParticleData());
    struct Case {
        int music;
        float on;
        float off;
    };
    // Each song has one number too large and one ordinary one, on opposite sides: 1e400 and 20
    // give 0 and 20, 3 and -1e999 give 3 and 0.
    for (const Case& c : {Case{0, 0.0f, 20.0f}, Case{1, 3.0f, 0.0f}}) {
        SetUpLevelOf(c.music);
        EXPECT_EQ(particles->currentStartTime, c.on) << c.music;
        EXPECT_EQ(particles->currentEndTime, c.off) << c.music;
    }
    // The warning quotes the number as it was written, which lets a reader find it in the feed.
    EXPECT_TRUE(HasLine(LogLevel::Warning, "DiskData.json: the number 1e400 is beyond"));
    EXPECT_TRUE(HasLine(LogLevel::Warning, "ParticleTimes.json: the number 1e400 is beyond"));
    EXPECT_TRUE(HasLine(LogLevel::Warning, "ParticleTimes.json: the number -1e999 is beyond"));
}

// One row of the table below: the two replies, whether each loader should end up with data, and
// the level and beginning of a line that must be logged.
struct FeedFailure {
    const char* name;
    Reply disks;
    Reply particles;
    bool diskDataKept;
    bool particleDataKept;
    LogLevel level;
    const char* line;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// FeedFailure; failures then show the row's name instead of its raw bytes.
void PrintTo(const FeedFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class SideFeedFailures : public SideFeedsTest, public ::testing::WithParamInterface<FeedFailure> {};

// An HTTP error status fails the disk feed, but the particle feed reads the body it
// brings; text that is not what the feed holds leaves the data absent, with a log line.
TEST_P(SideFeedFailures, LeaveTheDataAbsentAndSaySo) {
    const FeedFailure& c = GetParam();
    Serve("/db/DiskData.json", c.disks);
    Serve("/db/ParticleTimes.json", c.particles);
    Build();
    EXPECT_EQ(disks->dynamicDiskData.has_value(), c.diskDataKept);
    EXPECT_EQ(particles->hasParticleData(), c.particleDataKept);
    EXPECT_TRUE(HasLine(c.level, c.line)) << c.name;
}

// In each row one feed is at fault and the other is well formed, so a failure that spilled over to
// the other loader would show. DiskData404 carries a valid array and still yields nothing, while
// Particles404WithBody yields its data. The names become part of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Feeds, SideFeedFailures,
    ::testing::Values(
        FeedFailure{"DiskData404", {404, "[]"}, {200, "{}"}, false, true, LogLevel::Info, "Error"},
        FeedFailure{"DiskDataNotAnArray",
                    {200, R"({"off": "a"})"},
                    {200, "{}"},
                    false,
                    true,
                    LogLevel::Error,
                    "DiskData.json is not an array"},
        FeedFailure{"DiskDataCutShort",
                    {200, R"([{"off": "a")"},
                    {200, "{}"},
                    false,
                    true,
                    LogLevel::Error,
                    "DiskData.json is not an array"},
        FeedFailure{"Particles404WithBody",
                    {200, "[]"},
                    {404, R"({"A": {"OnTime": 1}})"},
                    true,
                    true,
                    LogLevel::Info,
                    "All Song Particle Data is {\"A\""},
        FeedFailure{"ParticlesMalformed",
                    {200, "[]"},
                    {200, "{\"A\": "},
                    true,
                    false,
                    LogLevel::Error,
                    "ParticleTimes.json is not JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SideFeedsTest, AnUnreachableDatabaseLogsAndNoWindowIsWatched) {
    // Nothing listens on the server's port once it is stopped.
    ASSERT_TRUE(server.Start());
    // The address is taken while the server runs and has a port. Passing it to Build keeps Build
    // from starting the server again.
    const std::string base = server.Url("/db/");
    server.Stop();
    Build(base);
    EXPECT_FALSE(disks->dynamicDiskData.has_value());
    EXPECT_FALSE(particles->hasParticleData());
    EXPECT_TRUE(HasLine(LogLevel::Info, "Error"));
    EXPECT_TRUE(HasLine(LogLevel::Warning, "Error"));

    SetUpLevelOf(0);
    EXPECT_TRUE(log.Contains("Current Song Data Glass Horizon  null"));
    // At 0.005 s an empty feed does show a window, as an earlier test checks; a feed that never
    // arrived must not.
    FrameAt(0.005);
    EXPECT_FALSE(log.ContainsPrefix("Difference is"))
        << "without the feed the level has no window, not one at 0";
}

// The bundled content database: the content tool's feeds name every bundled song, and
// each song's window lies inside its music.
TEST(BundledFeeds, EverySongHasAParticleWindowInsideItsMusic) {
    const std::filesystem::path assets = std::filesystem::path(ORBITUNE_SOURCE_DIR) / "assets";
    // A file that cannot be opened gives an empty text here, not an error.
    auto read = [&](const char* file) {
        std::ifstream in(assets / "content" / file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    JsonResult<JsonNode> windows = JsonNode::Parse(read("ParticleTimes.json"));
    ASSERT_TRUE(windows) << windows.error;
    JsonResult<std::vector<DiskData>> records =
        JsonHelper::getJsonArray<DiskData>(read("DiskData.json"));
    ASSERT_TRUE(records) << records.error;
    const CatalogueLoadResult catalogue = CatalogueFile::Load(assets.string());
    // Without this an empty catalogue would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(catalogue.levels.empty());
    for (const NewLevelData& level : catalogue.levels) {
        const JsonNode window = (*windows)[level.Name];
        ASSERT_TRUE(window.Exists()) << level.Name;
        // Here a disk record's "off" holds the song's name and its "over" the length of the music
        // in seconds, as text.
        auto record = std::find_if(records->begin(), records->end(),
                                   [&](const DiskData& r) { return r.off == level.Name; });
        ASSERT_NE(record, records->end()) << level.Name;
        EXPECT_GT(window["OnTime"].AsDouble(), 0.0) << level.Name;
        // The window has to last more than 5 s: one starting at 10 must end after 15. It may end
        // exactly with the music, but not later.
        EXPECT_GT(window["OffTime"].AsDouble(), window["OnTime"].AsDouble() + 5.0) << level.Name;
        EXPECT_LE(window["OffTime"].AsDouble(), std::stod(record->over)) << level.Name;
    }
}

}  // namespace
}  // namespace orbitune
