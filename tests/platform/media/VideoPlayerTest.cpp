/*
 * Runs a VideoPlayer inside a headless engine and follows it through preparing, playing, looping,
 * stopping and failing. The fixture provides the HTTP client and the audio device to the engine
 * and ties the audio to the backend's ticks. Tests set a url, start the player and wait with
 * RunUntil, which keeps the backend running until a condition holds. Failures arrive through
 * errorReceived and are counted in errors, and a loopback server supplies the bad answers.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Texture.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/ContentUrl.h"
#include "platform/io/HttpClient.h"
#include "platform/media/VideoCodecModule.h"
#include "platform/media/VideoPlayer.h"

#include "platform/LoopbackHttpServer.h"
#include "support/TestHttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace orbitune {
namespace {

const std::string kVideoPath =
    std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/house-ads/videos/lumen-maze.mp4";

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class VideoPlayerTest : public ::testing::Test {
  protected:
    // Declared first because http and backend are built from it; members are destroyed in reverse
    // order, so it also outlives them.
    Engine engine;
    HttpClient http{engine.dispatcher(), Options()};
    HeadlessAudioDevice audio;
    HeadlessBackend backend{engine};
    VideoPlayer* player = nullptr;
    int errors = 0;

    // Static because it is called while http is being initialised, before the fixture is fully
    // built.
    static HttpOptions Options() {
        HttpOptions options = test::LocalTestHttp();
        // A stalled server is given up on after a second.
        options.lowSpeedTime = std::chrono::seconds(1);
        return options;
    }

    VideoPlayerTest() {
        engine.Provide<HttpClient>(&http);
        engine.Provide<AudioDevice>(&audio);
        // The headless device is moved on by hand here; without this, a clock that follows the
        // sound's position would stand still.
        backend.AddTicker([this](double seconds) { audio.Advance(seconds); });
        player = engine.scene().CreateObject("Player")->AddComponent<VideoPlayer>();
        player->errorReceived.AddListener([this](const std::string&) { ++errors; });
    }
    // Shut down in the destructor's body, while http and audio, whose addresses the engine was
    // given, still exist.
    ~VideoPlayerTest() override { engine.Shutdown(); }

    // The video decodes on its own thread.
    bool RunUntil(const std::function<bool()>& condition) {
        return condition() || backend.RunUntilWithin(condition);
    }
};

TEST_F(VideoPlayerTest, PlaysToTheEndLoopsAndStopsBackAtTheFirstPicture) {
    player->url =
        FileUrlForFolder(std::filesystem::path(kVideoPath).parent_path()) + "lumen-maze.mp4";
    player->Prepare();
    EXPECT_TRUE(player->isPreparing());
    ASSERT_TRUE(RunUntil([&] { return player->isPrepared(); }));
    ASSERT_NE(player->texture(), nullptr);
    // A copy, since playing changes the texture; it is compared once during playback and again
    // after Stop.
    const std::vector<std::uint8_t> first = player->texture()->Pixels();
    EXPECT_NEAR(player->info().duration, 4.0, 0.1);

    int ends = 0;
    player->loopPointReached.AddListener([&] { ++ends; });
    player->isLooping = true;
    player->Play();
    // Sound and picture together: the clock is the sound's position.
    // Pictures come from a worker thread, which a loaded machine can hold back.
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }));
    EXPECT_TRUE(player->isPlaying()) << "a looping video goes on";
    EXPECT_GT(player->framesShown(), 60);
    // A second into a pass the picture must differ from the first, so that Stop below has
    // something to reset.
    ASSERT_TRUE(RunUntil([&] { return player->time() > 1.0; }));
    EXPECT_NE(player->texture()->Pixels(), first);

    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isPrepared());
    EXPECT_EQ(player->texture()->Pixels(), first);
    EXPECT_EQ(errors, 0);
}

TEST_F(VideoPlayerTest, BadMediaIsLoggedRaisedAndLeavesThePlayerUnprepared) {
    test::LoopbackHttpServer server;
    const std::string whole = ReadAll(kVideoPath);
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such video", "text/plain");
    });
    server.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body>Download</body></html>", "text/html");
    });
    server.server().Get("/cut", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(whole.substr(0, whole.size() / 2), "video/mp4");
    });
    server.server().Get("/stall", [](const httplib::Request&, httplib::Response& res) {
        // Sends nothing for 3 s, longer than the 1 s of lowSpeedTime, so the client gives up
        // before the stream ends.
        res.set_chunked_content_provider("video/mp4", [](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            sink.done();
            return true;
        });
    });
    ASSERT_TRUE(server.Start());
    // The first three fail while being fetched, the second because nothing is expected to listen
    // on port 1. The page and the half file arrive as successful answers, so they are refused only
    // when opened as video.
    struct Case {
        std::string url;
        const char* logged;
    } cases[] = {
        {server.Url("/missing"), "could not be fetched"},
        {"http://127.0.0.1:1/refused.mp4", "could not be fetched"},
        {server.Url("/stall"), "could not be fetched"},
        {server.Url("/page"), "not a video container"},
        {server.Url("/cut"), "cannot be played"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so a line logged for an earlier url cannot satisfy the check.
        // The player is kept, so the later cases also show that a failed video does not block the
        // next.
        LogCapture log;
        errors = 0;
        player->url = c.url;
        player->Play();
        ASSERT_TRUE(RunUntil([&] { return errors > 0; })) << c.url;
        EXPECT_FALSE(player->isPrepared()) << c.url;
        EXPECT_FALSE(player->isPlaying()) << c.url;
        bool found = false;
        for (const LogEntry& entry : log.Entries()) {
            // Position 0 in the last condition means the message must begin with the prefix, not
            // just contain it.
            found |= entry.level == LogLevel::Error &&
                     entry.message.find(c.logged) != std::string::npos &&
                     entry.message.find("Video ") == 0;
        }
        EXPECT_TRUE(found) << c.url;
    }
}

TEST_F(VideoPlayerTest, WithoutTheDecoderModuleAVideoFailsLikeAnyBadVideo) {
    test::LoopbackHttpServer server;
    const std::string whole = ReadAll(kVideoPath);
    server.server().Get("/ad.mp4", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(whole, "video/mp4");
    });
    ASSERT_TRUE(server.Start());
    // There are no candidate paths at all, while the server sends an intact video, so the failure
    // has to come from the module.
    VideoCodecModule nowhere({});
    engine.Provide<VideoCodecModule>(&nowhere);
    LogCapture log;
    player->url = server.Url("/ad.mp4");
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return errors > 0; }));
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(log.Contains("Video " + server.Url("/ad.mp4") +
                             " cannot be played: the video decoder module orbitune-ffmpeg.so "
                             "cannot be loaded (no place to look for it)"));
}

}  // namespace
}  // namespace orbitune
