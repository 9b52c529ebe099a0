/*
 * Runs the song loader in a FlowScene against an HTTP server on the same machine and checks what
 * the player gets: the splash with its progress, the play screen, previews and pictures. A test
 * builds a catalogue whose links lead to the fixture's routes, lets frames pass until a condition
 * holds, then looks at clips, preferences, the log or the number of requests. The routes run on
 * the server's threads while the test drives the frames, so the state that changes between them is
 * atomic or behind a gate. Downloads need real time as well as frames, which RunUntil provides.
 */
#include "content/Loader.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "platform/Log.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/Texture.h"
#include "platform/media/AudioDecoder.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/ImageDownloader.h"
#include "support/Mp3TestEncoder.h"
#include "ui/FlowScene.h"
#include "ui/SplashProgress.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

using namespace std::chrono_literals;

// Encodes a grey picture in memory as RGB, three bytes a pixel with no padding between rows, so
// the row stride is width * 3. The writer hands its output to a callback that appends, so it may
// come in pieces; the vector travels through the context pointer because a plain function pointer
// cannot capture.
std::vector<uint8_t> PngPicture(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 3), 200);
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            auto* bytes = static_cast<uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, width, height, 3, pixels.data(), width * 3);
    return png;
}

// Both parts have to be in one Error entry: the prefix at its very start, the reason anywhere in
// it. The same text logged at another level does not count.
bool HasErrorStartingWith(const LogCapture& log, const std::string& prefix,
                          const std::string& reason) {
    for (const LogEntry& entry : log.Entries()) {
        if (entry.level == LogLevel::Error && entry.message.rfind(prefix, 0) == 0 &&
            entry.message.find(reason) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Each test gets a fresh server, song and counters. The routes keep a pointer to the fixture, so
// the server has to be stopped before the fixture's members are destroyed; TearDown sees to that.
class LoaderTest : public FlowFixture {
  protected:
    test::LoopbackHttpServer server;
    test::Gate secondHalf;
    std::vector<uint8_t> song = test::EncodeSineMp3(2.0);
    std::vector<uint8_t> cover = PngPicture(8, 8);
    // Counts the requests for the fixed bodies and for held.mp3, but not those under /endless/,
    // which have a tally of their own. Atomic because the server's threads add to it while the
    // test reads it.
    std::atomic<int> requests{0};
    std::shared_ptr<test::EndlessTally> endless = std::make_shared<test::EndlessTally>();

    void SetUp() override {
        auto& s = server.server();
        // Makes a route that owns its copy of the body and counts a request before answering it.
        // Type and status are given apart from the content, so a route can claim to be a picture,
        // or to succeed, and still send something else.
        auto serve = [this](std::string body, std::string type, int status = 200) {
            return [this, body = std::move(body), type = std::move(type), status](
                       const httplib::Request&, httplib::Response& res) {
                ++requests;
                res.status = status;
                res.set_content(body, type);
            };
        };
        const std::string whole(song.begin(), song.end());
        s.Get("/songs/song.mp3", serve(whole, "audio/mpeg"));
        // Keeps the first 60 percent of the bytes and announces just that length, so the transfer
        // itself succeeds and the damage shows when the MP3 is examined.
        s.Get("/songs/cut.mp3", serve(whole.substr(0, whole.size() * 6 / 10), "audio/mpeg"));
        s.Get("/songs/page.mp3", serve("<html><body>Moved</body></html>", "text/html"));
        s.Get("/songs/gone.mp3", serve("not here", "text/plain", 404));
        s.Get("/previews/gone.mp3", serve("not here", "text/plain", 404));
        s.Get("/previews/clip.mp3", serve(whole, "audio/mpeg"));
        s.Get("/pictures/cover.png", serve(std::string(cover.begin(), cover.end()), "image/png"));
        s.Get("/pictures/words.png", serve("these are words, not pixels", "image/png"));
        s.Get("/endless/(.*)", test::EndlessBody(endless));
        // The song in two halves, the second once the test opens the gate.
        s.Get("/songs/held.mp3", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            const size_t half = song.size() / 2;
            // The full length is announced at the start, so the client can know the total while
            // half is still to come. The provider is called again with the offset reached so far:
            // for 1001 bytes, half is 500, the first call sends bytes 0 to 499, and the second
            // waits for the gate, then sends the remaining 501. Returning false after ten seconds
            // ends the transfer, so a gate that stays shut cannot hold the thread for good.
            res.set_content_provider(
                song.size(), "audio/mpeg",
                [this, half](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset >= half && !secondHalf.WaitFor(10s)) {
                        return false;
                    }
                    const size_t end = offset < half ? half : song.size();
                    sink.write(reinterpret_cast<const char*>(song.data()) + offset, end - offset);
                    return true;
                });
        });
        ASSERT_TRUE(server.Start());
    }

    void TearDown() override {
        // The gate opens first so that a route still waiting in held.mp3 can finish at once and
        // does not delay the stop. The scene goes before the server, so its downloads do not lose
        // their other end while it is still up.
        secondHalf.Open();
        FlowFixture::TearDown();
        server.Stop();
    }

    // Songs by their audio links (relative to the content base on the server).
    FlowScene& BuildWithLinks(std::vector<std::string> audioLinks, bool online = true) {
        FlowScene::Options options;
        options.online = online;
        options.contentBase = server.Url("/");
        for (size_t i = 0; i < audioLinks.size(); ++i) {
            NewLevelData level = GameplayScene::Level("Song " + std::to_string(i), 1.0f,
                                                      {GameplayScene::DiskRecord(1.5f)});
            level.Audio_Link = audioLinks[i];
            level.Clip_Link = "previews/clip.mp3";
            level.Image_Link = "pictures/cover.png";
            options.levels.push_back(std::move(level));
        }
        return Build(std::move(options));
    }

    // Frames with a little real time each, for the network's threads.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::seconds limit = 120s) {
        return flow->RunUntilDone(condition, limit);
    }
};

TEST_F(LoaderTest, TheFirstLaunchStoresTheCurrentSongAndTheRewardOnlyOnce) {
    FlowScene& f = BuildWithLinks({"songs/song.mp3"});
    // The default of -1 differs from both expected values, so a preference that was not stored
    // cannot pass for one that was.
    EXPECT_EQ(f.prefs().GetInt("Music", -1), 0);
    EXPECT_EQ(f.prefs().GetInt("Reward", -1), 1);
    f.prefs().SetInt("Reward", 4);
    f.prefs().SetInt("Music", 0);
    // A second loader (another launch) finds "Music" and leaves both alone.
    f.loader->gameObject().scene().Destroy(&f.loader->gameObject());
    f.RunFrames(1);
    Loader* again = f.engine().scene().CreateObject("Loader2")->AddComponent<Loader>();
    EXPECT_EQ(Loader::instance, again);
    EXPECT_EQ(f.prefs().GetInt("Reward", -1), 4);
}

TEST_F(LoaderTest, ASongDownloadShowsItsProgressOnTheSplashAndEndsOnThePlayScreen) {
    FlowScene& f = BuildWithLinks({"songs/held.mp3"});
    auto* progress = f.Get<SplashProgress>("SplashScreen/Content");
    ASSERT_NE(progress, nullptr);
    LogCapture log;
    // The size arrives with curl's next progress report, soon after the first bytes.
    const auto half = static_cast<int64_t>(song.size() / 2);
    ASSERT_TRUE(
        RunUntil([&] { return progress->bytesReceived >= half && progress->bytesTotal > 0; }));
    EXPECT_TRUE(log.Contains("Loading Music."));
    EXPECT_TRUE(f.IsShown(Screen::SplashScreen));
    EXPECT_TRUE(f.loader->songLoadProgress().downloading);
    EXPECT_EQ(progress->bytesTotal, static_cast<int64_t>(song.size()));
    EXPECT_LT(progress->bytesReceived, progress->bytesTotal);
    EXPECT_TRUE(f.Find("SplashScreen/Content/DownloadProgress")->activeSelf());
    const float fill = f.Get<Image>("SplashScreen/Content/DownloadProgress/Fill")->fillAmount;
    EXPECT_GT(fill, 0.0f);
    EXPECT_LT(fill, 1.0f);
    EXPECT_EQ(f.Get<Text>("SplashScreen/Content/DownloadProgress/Label")->text,
              SplashProgress::ProgressLabel(progress->bytesReceived, progress->bytesTotal));
    EXPECT_EQ(f.Get<Text>("SplashScreen/Content/LoadingText")->text, "Loading");

    secondHalf.Open();
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    ASSERT_NE(f.game.song->clip(), nullptr);
    EXPECT_NEAR(f.game.song->clip()->length(), 2.0, 0.01);
    EXPECT_FALSE(f.game.song->isPlaying());
    EXPECT_EQ(f.game.levelGenerator->currentLevelData->Name, "Song 0");
    EXPECT_FALSE(f.Find("SplashScreen/Content/DownloadProgress")->activeSelf());
    EXPECT_EQ(requests.load(), 1);
}

// Songs are kept compressed: one longer than the engine's cap on decoded sound still plays.
TEST_F(LoaderTest, ASongLongerThanTheDecodedSoundCapLoads) {
    FlowScene& f = BuildWithLinks({"songs/song.mp3"});
    // A limit of 1.0 is below the two seconds of the song, so decoding it whole would run into the
    // limit.
    DecodeLimits cap{1.0};
    f.engine().Provide<DecodeLimits>(&cap);
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    ASSERT_NE(f.game.song->clip(), nullptr);
    EXPECT_NEAR(f.game.song->clip()->length(), 2.0, 0.01);
}

TEST_F(LoaderTest, ASongThatCannotBeLoadedIsLoggedAndTheGameStaysOnTheSplash) {
    struct Case {
        const char* link;
        const char* reason;
    };
    const Case cases[] = {
        {"songs/cut.mp3", "MP3 stream ("},        // cut short: incomplete or truncated
        {"songs/page.mp3", "not an MP3 stream"},  // a web page where the song should be
        {"songs/gone.mp3", "404"},
        {"", "the song has no download link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Captures from before the scene is built, so a failure in the very first frames is
        // included; each case starts with a new scene.
        LogCapture log;
        FlowScene& f = BuildWithLinks({c.link});
        ASSERT_TRUE(RunUntil([&] { return log.ContainsPrefix("Error in Song loading "); }));
        EXPECT_TRUE(HasErrorStartingWith(log, "Error in Song loading ", c.reason))
            << log.Lines().back();
        f.RunFrames(120);
        EXPECT_TRUE(f.IsShown(Screen::SplashScreen));
        EXPECT_EQ(f.game.song->clip(), nullptr);
        EXPECT_EQ(f.game.levelGenerator->currentLevelData, nullptr);
        EXPECT_FALSE(f.loader->songLoadProgress().downloading);
    }
}

TEST_F(LoaderTest, APackedSongLoadsWithoutAnyRequest) {
    FlowScene::Options options;
    options.contentBase = server.Url("/");
    options.levels.push_back(FlowScene::PackedLevel("Packed", 3.0, 1.0f, {}));
    FlowScene& f = Build(std::move(options));
    ASSERT_TRUE(f.RunUntilShown(Screen::PlayScreen, 30));
    // The player holds the very clip object of the catalogue, not a copy. The zero below also
    // covers the fixture's previews and pictures, which the same counter would include.
    EXPECT_EQ(f.game.song->clip(), f.game.catalogue->allLevelData[0].audioClip);
    EXPECT_EQ(requests.load(), 0);
}

// A long level is set up over as many frames as it has disks; the splash shows how far.
TEST_F(LoaderTest, TheLevelPreparationShowsItsProgressOnTheSplash) {
    // Forty disks keep the preparation going for many frames, enough to catch it at ten or a
    // little over and still see it advance later.
    std::vector<NewDiskData> disks;
    for (int i = 0; i < 40; ++i) {
        disks.push_back(GameplayScene::DiskRecord(2.0f + 0.5f * static_cast<float>(i)));
    }
    FlowScene::Options options;
    options.contentBase = server.Url("/");
    options.levels.push_back(FlowScene::PackedLevel("Long", 30.0, 1.0f, disks));
    FlowScene& f = Build(std::move(options));
    auto* progress = f.Get<SplashProgress>("SplashScreen/Content");
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(f.game.backend.RunUntil([&] { return progress->preparation.prepared >= 10; }, 60));
    // Copied because the live counter moves on with the frames, while label and bar are checked
    // against this one number. At 10 prepared, the bar stands at 10 / 40 = 0.25.
    const size_t early = progress->preparation.prepared;
    EXPECT_TRUE(f.IsShown(Screen::SplashScreen));
    EXPECT_EQ(progress->preparation.total, 40u);
    EXPECT_TRUE(f.Find("SplashScreen/Content/DownloadProgress")->activeSelf());
    EXPECT_EQ(f.Get<Text>("SplashScreen/Content/DownloadProgress/Label")->text,
              "Preparing " + std::to_string(early) + " / 40 disks");
    EXPECT_NEAR(f.Get<Image>("SplashScreen/Content/DownloadProgress/Fill")->fillAmount,
                static_cast<float>(early) / 40.0f, 1e-6);
    f.RunFrames(10);
    EXPECT_GT(progress->preparation.prepared, early) << "it visibly moves on";

    ASSERT_TRUE(f.RunUntilShown(Screen::PlayScreen, 60));
    EXPECT_FALSE(f.Find("SplashScreen/Content/DownloadProgress")->activeSelf());
}

TEST_F(LoaderTest, ANewerLoadReplacesOneStillDownloading) {
    FlowScene& f = BuildWithLinks({"songs/held.mp3", "songs/song.mp3"});
    // With the gate shut, a first byte received means the load of Song 0 is under way and cannot
    // have finished.
    ASSERT_TRUE(RunUntil([&] { return f.loader->songLoadProgress().bytesReceived > 0; }));
    LogCapture log;
    // "Music" holds the index of the current song, and LoadMusic takes its song from there, so it
    // has to be set before the call.
    f.prefs().SetInt("Music", 1);
    f.loader->LoadMusic();
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    // Lets the server send the rest of the replaced song; the further frames would show it if the
    // old load still pushed out the new one.
    secondHalf.Open();
    f.RunFrames(60);
    EXPECT_TRUE(log.Contains("Loading of Song 0 gave way to a newer load."));
    EXPECT_FALSE(log.ContainsPrefix("Error in Song loading "));
    EXPECT_EQ(f.game.levelGenerator->currentLevelData->Name, "Song 1");
    EXPECT_NEAR(f.game.song->clip()->length(), 2.0, 0.01);
}

TEST_F(LoaderTest, APreviewPlaysAndAMissingOneIsAFailure) {
    FlowScene& f = BuildWithLinks({"songs/song.mp3", "songs/song.mp3"});
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    // Changed after the scene is built, which works because LoadClip takes the link from the
    // catalogue when it is asked for the preview.
    f.game.catalogue->allLevelData[1].Clip_Link = "previews/gone.mp3";
    LogCapture log;
    GameObject* shopEntry = f.engine().scene().CreateObject("Entry");
    auto* owner = shopEntry->AddComponent<SplashProgress>();  // any component owns the routine
    owner->StartCoroutine(f.loader->LoadClip(1));
    ASSERT_TRUE(RunUntil([&] { return log.ContainsPrefix("Error in loading Clip "); }));
    EXPECT_TRUE(log.Contains("Loading Clip..."));
    for (const LogEntry& entry : log.Entries()) {
        if (entry.message.rfind("Error in loading Clip ", 0) == 0) {
            // A failed preview is logged as Info, while a failed song is an Error: the game goes
            // on without a preview but does not reach the play screen without a song.
            EXPECT_EQ(entry.level, LogLevel::Info);
            EXPECT_NE(entry.message.find("404"), std::string::npos) << entry.message;
        }
    }
    EXPECT_EQ(f.preview->clip(), nullptr);

    owner->StartCoroutine(f.loader->LoadClip(0));
    ASSERT_TRUE(RunUntil([&] { return f.preview->isPlaying(); }));
    EXPECT_NEAR(f.preview->clip()->length(), 2.0, 0.01);
}

// A player's song is its own preview: previewing the song the player holds plays that very
// clip, so its bytes (tens of megabytes for an hour) are not read a second time.
TEST_F(LoaderTest, ThePreviewOfTheSongInThePlayerIsThatSongsClip) {
    FlowScene& f = BuildWithLinks({"songs/song.mp3", "songs/song.mp3"});
    f.game.catalogue->allLevelData[0].Clip_Link = "songs/song.mp3";
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    ASSERT_NE(f.game.song->clip(), nullptr);
    const int before = requests.load();
    GameObject* shopEntry = f.engine().scene().CreateObject("Entry");
    auto* owner = shopEntry->AddComponent<SplashProgress>();  // any component owns the routine
    owner->StartCoroutine(f.loader->LoadClip(0));
    ASSERT_TRUE(RunUntil([&] { return f.preview->isPlaying(); }));
    EXPECT_EQ(f.preview->clip(), f.game.song->clip());
    EXPECT_EQ(requests.load(), before);

    // A bundled song's preview is a file of its own, downloaded as before.
    owner->StartCoroutine(f.loader->LoadClip(1));
    // Entry 1 keeps previews/clip.mp3, which differs from its audio link. The bytes served are the
    // same as the song's, so the clip pointer and the extra request are what tell the two apart.
    ASSERT_TRUE(RunUntil([&] { return f.preview->clip() != f.game.song->clip(); }));
    EXPECT_EQ(requests.load(), before + 1);
}

TEST_F(LoaderTest, APictureReplacesTheTargetsTextureOnlyWhenItIsOne) {
    FlowScene& f = BuildWithLinks({"songs/song.mp3"});
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    f.RunFrames(60);  // the free ball offer's check has had its turn too
    GameObject* entry = f.engine().scene().CreateObject("Entry");
    auto* album = entry->AddComponent<RawImage>();
    auto* owner = entry->AddComponent<SplashProgress>();
    LogCapture log;
    owner->StartCoroutine(f.loader->GetImage("pictures/cover.png", album));
    ASSERT_TRUE(RunUntil([&] { return album->texture != nullptr; }));
    EXPECT_EQ(album->texture->Width(), 8);
    const std::shared_ptr<Texture> before = album->texture;

    owner->StartCoroutine(f.loader->GetImage("pictures/words.png", album));
    // The routine's opening line also contains the link, so it is skipped; otherwise the wait
    // would end before the response had been looked at.
    auto reported = [&] {
        for (const std::string& line : log.Lines()) {
            if (line.find("words.png") != std::string::npos &&
                line.rfind("URL in GetImage", 0) != 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(RunUntil(reported));
    f.RunFrames(30);
    EXPECT_TRUE(log.Contains("URL in GetImage is pictures/words.png"));
    EXPECT_EQ(album->texture, before);

    // An empty link asks for nothing.
    log.Clear();
    const int requestsNow = requests.load();
    owner->StartCoroutine(f.loader->GetImage("", album));
    f.RunFrames(10);
    // The log has to match exactly, so a line from any other part of the scene would fail this;
    // the frames run at the start of the test let such work finish first.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"URL in GetImage is "});
    EXPECT_EQ(requests.load(), requestsNow);
    EXPECT_EQ(album->texture, before);
}

// A server whose bodies never end: each download stops at the body limit of its kind (a
// different one each here, so the message shows which applied), hangs up, and the game
// goes on.
TEST_F(LoaderTest, AnEndlessBodyStopsAtTheLimitOfItsKind) {
    FlowScene& f = BuildWithLinks({"songs/song.mp3", "endless/song.mp3"});
    f.game.settings.Set(SettingKeys::HttpMaxSongBytes, 300000);
    f.game.settings.Set(SettingKeys::HttpMaxPreviewBytes, 200000);
    f.game.settings.Set(SettingKeys::HttpMaxPictureBytes, 100000);
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    f.game.catalogue->allLevelData[1].Clip_Link = "endless/preview.mp3";
    GameObject* entry = f.engine().scene().CreateObject("Entry");
    auto* album = entry->AddComponent<RawImage>();
    auto* icon = f.engine().scene().CreateObject("Icon")->AddComponent<RawImage>();
    auto* owner = entry->AddComponent<SplashProgress>();
    LogCapture log;
    owner->StartCoroutine(f.loader->LoadClip(1));
    owner->StartCoroutine(f.loader->GetImage("endless/cover.png", album));
    // Takes a whole URL, whereas the loader's links are relative to the content base. It is held
    // to the same picture limit as GetImage.
    ImageDownloader::DownloadAndSetImage(*owner, server.Url("/endless/icon.png"), {icon}, {});
    f.prefs().SetInt("Music", 1);
    f.loader->LoadMusic();

    struct Case {
        const char* download;
        const char* prefix;  // of the log line that reports it
        std::int64_t limit;
    };
    const Case cases[] = {
        {"preview.mp3", "Error in loading Clip ", 200000},
        {"cover.png", "Response is larger", 100000},
        {"icon.png", "Failed to download image: ", 100000},
        {"song.mp3", "Error in Song loading ", 300000},
    };
    // Returns an empty string while the download has not been reported, so the same search serves
    // for waiting and for checking. The downloads overlap and may be reported in any order.
    auto line = [&](const Case& c) -> std::string {
        for (const std::string& each : log.Lines()) {
            if (each.rfind(c.prefix, 0) == 0 && each.find(c.download) != std::string::npos) {
                return each;
            }
        }
        return {};
    };
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(std::begin(cases), std::end(cases),
                           [&](const Case& c) { return !line(c).empty(); });
    })) << log.Lines().back();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.download);
        EXPECT_NE(line(c).find("larger than the limit of " + std::to_string(c.limit) + " bytes"),
                  std::string::npos)
            << line(c);
    }
    // The client hung up on every body rather than reading on.
    EXPECT_TRUE(RunUntil([&] { return endless->hungUp.load() == 4; }))
        << endless->hungUp.load() << " of 4 hung up";
    EXPECT_EQ(f.preview->clip(), nullptr);
    EXPECT_EQ(album->texture, nullptr);
    EXPECT_EQ(icon->texture, nullptr);
    EXPECT_EQ(f.game.levelGenerator->currentLevelData->Name, "Song 0")
        << "the song that was there stays";
}

TEST_F(LoaderTest, LosingTheNetworkDuringARunReloadsTheSongFromTheSplash) {
    FlowScene& f = BuildWithLinks({"songs/song.mp3"});
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    ASSERT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
    f.RunFrames(30);
    f.reachability.SetForced(ReachabilityMode::Offline);
    f.RunFrames(1);
    // The pop-up lies over the run, which stays on its screen until the connection is back.
    EXPECT_TRUE(f.PopUpShown(PopUp::CheckConnectionPopUp));
    EXPECT_TRUE(f.IsShown(Screen::GamePlayScreen));
    f.reachability.SetForced(ReachabilityMode::Online);
    f.RunFrames(3);
    EXPECT_FALSE(f.PopUpShown(PopUp::CheckConnectionPopUp));
    EXPECT_TRUE(f.IsShown(Screen::SplashScreen));
    ASSERT_TRUE(RunUntil([&] { return f.IsShown(Screen::PlayScreen); }));
    // One download at the start and one after the reconnection: the song is fetched again and not
    // taken from the first load.
    EXPECT_EQ(requests.load(), 2);
}

}  // namespace
}  // namespace orbitune::testing
