/*
 * Drives the house-ad components one at a time in a bare engine: the rotating banner, the timed
 * interstitial, the filling bar and the JSON feed view. Each test builds its objects by hand,
 * fills in the fields a component reads and then runs headless frames until a condition holds.
 * Downloads finish on the HTTP client's threads while game time moves only with the frames, so
 * durations are measured on the engine's clock and waits for content are bounded by real time. The
 * results are read from the components' own fields, the captured log and the opener's list of
 * opened addresses.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/ContentUrl.h"
#include "platform/io/HttpClient.h"
#include "platform/media/VideoPlayer.h"
#include "platform/opener/AddressOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/BannerAd.h"
#include "services/InAppAdsLoader.h"
#include "services/InterstitialAd.h"
#include "services/ProgressionBar.h"
#include "support/TestHttp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace orbitune {
namespace {

// Ends in a slash because folder and file names are appended to it directly.
const std::string kHouseAds = std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/house-ads/";

// Nothing is put between the folder's URL and the slug, so this counts on FileUrlForFolder
// returning a URL that ends in a slash.
std::string Icon(const std::string& slug) {
    return FileUrlForFolder(kHouseAds + "icons") + slug + ".png";
}

// The promoted apps' pages live on example.com, which stands for one public address here.
std::vector<IpAddress> ExampleDotCom(const std::string& host, std::chrono::milliseconds,
                                     const std::atomic<bool>*) {
    // Every other host gets an empty answer, so no test depends on a real DNS look-up.
    return host == "example.com" ? std::vector<IpAddress>{IpAddress::V4(0x5DB8D70E)}
                                 : std::vector<IpAddress>{};
}

// Holds the services the components look up, without a game scene. The engine is declared first
// because the client, the opener and the backend are built from it; members are destroyed in
// reverse order, so it also outlives them.
class HouseAdsTest : public ::testing::Test {
  protected:
    Engine engine;
    HttpClient http{engine.dispatcher(), test::LocalTestHttp()};
    AddressOpener opener{engine.dispatcher(), nullptr, ExampleDotCom};
    HeadlessBackend backend{engine};

    // Both services are registered by address before a test body runs, so they are there when the
    // first component is added.
    HouseAdsTest() {
        engine.Provide<HttpClient>(&http);
        engine.Provide<AddressOpener>(&opener);
    }
    // Runs before any member is destroyed, so the engine shuts down while the client and the
    // opener it holds pointers to still exist.
    ~HouseAdsTest() override { engine.Shutdown(); }

    GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
        return engine.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
    }
    // Frames until the condition holds, with a little real time for the HTTP threads.
    bool RunUntil(const std::function<bool()>& condition) {
        // The condition is tried first, so a state that already holds costs no frame and leaves
        // the game clock alone.
        return condition() || backend.RunUntilWithin(condition);
    }
    // What the opener opened, once its host look-ups are answered.
    const std::vector<std::string>& Opened() {
        // The outcome of the wait is dropped: if the opener stays busy, the caller's comparison of
        // the list fails instead. The returned reference is to the opener's own list, which keeps
        // the entries of earlier presses.
        RunUntil([&] { return !opener.busy(); });
        return opener.opened();
    }
};

// Five labels over three records show the wrap: positions 0, 1, 2, 0, 1. The walk therefore ends
// on tidal-tiles, and the headline and the opened address must belong to that record.
TEST_F(HouseAdsTest, TheBannerWalksItsRecordsEveryTwoAndAHalfSecondsAndOpensTheShownApp) {
    GameObject* holder = Make("HouseBanner");
    auto* banner = holder->AddComponent<BannerAd>();
    GameObject* strip = Make("Banner", holder);
    // The strip is a child of the banner's object, so hiding it leaves the object that carries the
    // component active.
    banner->adsObject = strip;
    banner->bannerIcon = Make("Icon", strip)->AddComponent<RawImage>();
    banner->bannerAdAppName = Make("Name", strip)->AddComponent<Text>();
    banner->bannerAdHeadline = Make("Headline", strip)->AddComponent<Text>();
    banner->bannerAdButton = Make("Install", strip)->AddComponent<Button>();
    for (const char* slug : {"skyline-hop", "tidal-tiles", "lumen-maze"}) {
        banner->allBannerAdsData.push_back({Icon(slug), slug, std::string("about ") + slug,
                                            std::string("https://example.com/") + slug});
    }
    // Hidden first, so that the check after ToggleBannerAd proves the toggle switched it on.
    strip->SetActive(false);

    banner->ToggleBannerAd(true);
    const double start = engine.time().time();
    EXPECT_TRUE(strip->activeSelf());
    // The rotation asks for a record on the game's clock; its label follows once the icon
    // has arrived from the HTTP thread, which on a loaded machine takes a real-time while
    // the frames keep running. So the asks are timed in game time and the labels only
    // ordered against them, the whole walk bounded by real time.
    std::vector<std::string> shown;
    std::vector<double> times;
    // The toggle itself makes the first ask, so it is entered by hand; the loop adds an entry only
    // when the index changes.
    std::vector<double> asks{start};
    int index = banner->currentBannerIndex();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown.size() < 5 && std::chrono::steady_clock::now() < deadline) {
        backend.RunFrame();
        // Without this pause the frames would run as fast as the machine allows, and game time
        // could pass several 2.5 s steps before a single icon arrived.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (banner->currentBannerIndex() != index) {
            index = banner->currentBannerIndex();
            asks.push_back(engine.time().time());
        }
        const std::string& name = banner->bannerAdAppName->text;
        // The name is empty until the first icon is in, and afterwards it stays the same for many
        // frames; only a change counts as a new label.
        if (!name.empty() && (shown.empty() || shown.back() != name)) {
            shown.push_back(name);
            times.push_back(engine.time().time());
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"skyline-hop", "tidal-tiles", "lumen-maze",
                                               "skyline-hop", "tidal-tiles"}));
    const double frame = backend.frameSeconds();
    for (size_t i = 0; i < asks.size(); ++i) {
        // The tolerance does not grow with i. A rotation that lost one frame at each step would be
        // three frames late at i = 3 and fail, so the steps must not add up their rounding.
        EXPECT_NEAR(asks[i] - start, 2.5 * static_cast<double>(i), 2 * frame) << i;
    }
    for (size_t i = 0; i < times.size() && i < asks.size(); ++i) {
        EXPECT_GE(times[i], asks[i]) << i;
    }
    ASSERT_NE(banner->bannerIcon->texture, nullptr);
    EXPECT_EQ(banner->bannerIcon->texture->Width(), 192);
    EXPECT_EQ(banner->bannerAdHeadline->text, "about tidal-tiles");
    ASSERT_TRUE(banner->bannerAdButton->Click());
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://example.com/tidal-tiles"}));

    // A record whose icon is not a picture leaves the last one whole on screen.
    LogCapture log;
    banner->ToggleBannerAd(false);
    EXPECT_FALSE(strip->activeSelf());
    // The replacement list has one record, whose icon address names a JSON file. The file's bytes
    // can be fetched but not turned into a texture.
    banner->allBannerAdsData = {
        {FileUrlForFolder(kHouseAds) + "data.json", "Broken", "b", "https://example.com/broken"}};
    banner->DisplayBannerAd();
    ASSERT_TRUE(RunUntil([&] { return log.ContainsPrefix("Failed to download image: "); }));
    EXPECT_EQ(banner->bannerAdAppName->text, "tidal-tiles");
    // Only the object is switched on, without ToggleBannerAd, so the press meets the record that
    // the failed download left behind.
    strip->SetActive(true);
    ASSERT_TRUE(banner->bannerAdButton->Click());
    // The list still holds the address of the first press, so only its last entry is compared.
    EXPECT_EQ(Opened().back(), "https://example.com/tidal-tiles");
}

// Three loads over two records must give First, Second, First. Each round checks the ready flag
// just before and just after the 20 s mark, so both an early and a late flag fail.
TEST_F(HouseAdsTest, InterstitialLoadsWalkTwoRecordsAndTurnReadyTwentySecondsAfterEach) {
    GameObject* holder = Make("HouseInterstitial");
    auto* ad = holder->AddComponent<InterstitialAd>();
    ad->appNameText = Make("Name", holder)->AddComponent<Text>();
    ad->headlineText = Make("Headline", holder)->AddComponent<Text>();
    ad->adClickButton = Make("Install", holder)->AddComponent<Button>();
    ad->BaseUrl = FileUrlForFolder(kHouseAds + "videos");
    // The last number of a record is its ad time: after the second load currentAdTime must read 3,
    // not the first record's 4.
    ad->interstitialAdsData = {
        {"skyline-hop.mp4", "First", "h0", "https://example.com/first", Icon("skyline-hop"), 4.0f},
        {"tidal-tiles.mp4", "Second", "h1", "https://example.com/second", Icon("tidal-tiles"),
         3.0f},
    };
    // Start makes the first load.
    backend.RunFrame();
    // The load made by Start is round 0, so the loop calls LoadInterstitialAd only from round 1
    // on.
    std::vector<std::string> names{ad->appNameText->text};
    for (int load = 0; load < 3; ++load) {
        if (load > 0) {
            ad->LoadInterstitialAd();
            names.push_back(ad->appNameText->text);
        }
        const double loaded = engine.time().time();
        EXPECT_FALSE(ad->GetAdStatus());
        while (engine.time().time() - loaded < 19.9) {
            backend.RunFrame();
        }
        EXPECT_FALSE(ad->GetAdStatus()) << "load " << load;
        // The loop above stops at about 19.9 s; twelve frames of 1/60 s add 0.2 s, which puts the
        // next check at about 20.1 s.
        backend.RunFrames(12);
        EXPECT_TRUE(ad->GetAdStatus()) << "load " << load;
        if (load == 1) {
            // After two loads a press opens only the second record's address.
            ASSERT_TRUE(ad->adClickButton->Click());
            EXPECT_EQ(Opened(), (std::vector<std::string>{"https://example.com/second"}));
            EXPECT_FLOAT_EQ(ad->currentAdTime(), 3.0f);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "First"}));
}

TEST_F(HouseAdsTest, TheFirstVideoWaitsAfterStartAndAnAdShownBeforeThenStillPlaysIt) {
    // Builds an ad with a real player and a single record. The texts and the button stay unset, so
    // loading and showing must work without them.
    auto makeAd = [&](const std::string& name) {
        GameObject* holder = Make(name);
        auto* ad = holder->AddComponent<InterstitialAd>();
        ad->videoPlayer = holder->AddComponent<VideoPlayer>();
        ad->videoPlayer->muted = true;
        ad->BaseUrl = FileUrlForFolder(kHouseAds + "videos");
        ad->interstitialAdsData = {{"skyline-hop.mp4", "First", "h0", "https://example.com/first",
                                    Icon("skyline-hop"), 4.0f}};
        return ad;
    };
    InterstitialAd* waiting = makeAd("Waiting");
    const VideoPlayer& video = *waiting->videoPlayer;
    backend.RunFrame();  // Start loads the first record
    EXPECT_EQ(video.url, waiting->BaseUrl + "skyline-hop.mp4");
    // The address is set at once, but preparing has to wait. The delay is compared with the
    // engine's total time, which works because this ad is created before the first frame.
    while (engine.time().time() < waiting->firstVideoDelay - 0.1) {
        EXPECT_FALSE(video.isPreparing() || video.isPrepared());
        backend.RunFrame();
    }
    // Twelve frames carry the clock from 0.1 s before the delay to about 0.1 s after it.
    backend.RunFrames(12);
    // Either state will do, since a short local file may already be prepared within those frames.
    EXPECT_TRUE(video.isPreparing() || video.isPrepared());
    ASSERT_TRUE(RunUntil([&] { return video.isPrepared(); }));

    // Shown before its video was prepared, an ad prepares and plays it.
    InterstitialAd* early = makeAd("Early");
    // One frame for Start to load the record, so that there is a video address to show.
    backend.RunFrame();
    early->ShowInterstitialAd(0);
    // Counting shown frames proves that the picture moves, which the playing flag alone would not.
    ASSERT_TRUE(RunUntil([&] { return early->videoPlayer->framesShown() > 2; }));
    EXPECT_TRUE(early->videoPlayer->isPlaying());
}

// At 1/60 s a frame, 2 s are 120 frames, and two frames either way are allowed for the first and
// last step.
TEST_F(HouseAdsTest, TheBarFillsOverTwoSecondsOfFramesAndCallsBackOnce) {
    GameObject* object = Make("Bar");
    auto* bar = object->AddComponent<ProgressionBar>();
    bar->fillerImage = object->AddComponent<Image>();
    int calls = 0;
    int frames = 0;
    bar->EnableFillerBar(2.0f, [&] { ++calls; });
    EXPECT_LT(bar->fillerImage->fillAmount, 0.01f);
    // The limit of 200 frames ends the loop when the callback never comes; the frame count then
    // fails the next check.
    while (calls == 0 && frames < 200) {
        backend.RunFrame();
        ++frames;
    }
    EXPECT_NEAR(frames, 120, 2);
    EXPECT_FLOAT_EQ(bar->fillerImage->fillAmount, 1.0f);
    // Half a second more, in which a bar that kept reporting its end would raise the count.
    backend.RunFrames(30);
    EXPECT_EQ(calls, 1);

    // No time at all fills at once, in the same frame.
    bar->EnableFillerBar(0.0f, [&] { ++calls; });
    // The count includes the call from the first fill. No frame is run before this check, so the
    // callback has to come from inside EnableFillerBar.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(bar->isFilling());
}

// Each case writes its body to the same file, activates a new view on it, waits for the log line
// that tells the feed was handled and then checks whether the view stayed active.
TEST_F(HouseAdsTest, TheFeedViewPlaysTheElementItsFeedNames) {
    const std::filesystem::path dir =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "house-ad-feed-test";
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before its URL is returned. Opening it also cuts off what the previous case wrote.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return FileUrlForFolder(dir) + name;
    };
    struct Case {
        const char* what;
        std::string body;
        bool stays;  // the view stays active
        const char* log;
    } cases[] = {
        {"element", R"([{"videoName":"Run","videoUrl":"v","clickUrl":"c"}])", true,
         R"(json data is [{"videoName":"Run","videoUrl":"v","clickUrl":"c"}])"},
        {"json null", "null", false, "json data is null"},
        // No card for an element without a name and a video as texts: it would show raw
        // data (null, quotes, a nested object) or an empty white box.
        {"a number beyond a double", R"([{"videoName":1e400,"videoUrl":"v","clickUrl":"c"}])",
         false, R"(json data is [{"videoName":null,"videoUrl":"v","clickUrl":"c"}])"},
        {"an empty list", "[]", false, "json data is []"},
        {"an empty element", "[{}]", false, "json data is [{}]"},
        {"a name that is an object", R"([{"videoName":{"a":[1]},"videoUrl":"v"}])", false,
         R"(json data is [{"videoName":{"a":[1]},"videoUrl":"v"}])"},
        {"no video", R"([{"videoName":"Run","clickUrl":"c"}])", false,
         R"(json data is [{"videoName":"Run","clickUrl":"c"}])"},
        {"one good among broken", R"([{},null,{"videoName":"Run","videoUrl":"v"}])", true,
         R"(json data is [{},null,{"videoName":"Run","videoUrl":"v"}])"},
        {"not json", "<html>", true, "House-ad feed "},
    };
    for (const Case& c : cases) {
        // A new capture for every case, so a line logged for an earlier feed cannot end the wait.
        LogCapture log;
        GameObject* view = Make(std::string("Feed ") + c.what);
        // Inactive while the component is added and wired, so loading begins only once BaseUrl and
        // the targets are set.
        view->SetActive(false);
        auto* loader = view->AddComponent<InAppAdsLoader>();
        loader->videoPlayer = view->AddComponent<VideoPlayer>();
        loader->adNameText = view->AddComponent<Text>();
        loader->BaseUrl = write("data.json", c.body);
        view->SetActive(true);
        ASSERT_TRUE(RunUntil([&] { return log.ContainsPrefix(c.log); })) << c.what;
        backend.RunFrames(2);
        EXPECT_EQ(view->activeSelf(), c.stays) << c.what;
        // The body that is not JSON also leaves the view active but brings no name, so the text is
        // checked for lists only. With one good element among broken ones, the third must be
        // picked.
        if (c.stays && c.body.front() == '[') {
            EXPECT_EQ(loader->adNameText->text, "Run") << c.what;
        }
        if (std::string(c.what) == "element") {
            EXPECT_EQ(loader->videoPlayer->url, "v");
            EXPECT_EQ(loader->adNameText->text, "Run") << "the name as text, no quotes";
            loader->HandleOpenURL();
            // "c" is no web address: the opener refuses it rather than hand it on.
            EXPECT_TRUE(log.ContainsPrefix("Address opener refused 'c'"));
            // The refusal happens in the opener; the loader keeps its address as the feed gave it.
            EXPECT_EQ(loader->clickUrl(), "c");
        }
    }
    // A failed download keeps the view as it is.
    LogCapture log;
    // This view has neither a player nor a text, so the failure path has to manage without both.
    GameObject* view = Make("Feed missing");
    view->SetActive(false);
    auto* loader = view->AddComponent<InAppAdsLoader>();
    loader->BaseUrl = FileUrlForFolder(dir) + "missing.json";
    view->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Log error."); }));
    EXPECT_FALSE(loader->feed().has_value());
    EXPECT_TRUE(view->activeSelf());
}

// A house-ad feed served over HTTP names local files: none is read, whatever it is (a
// file, a device, a named pipe that would hold the network thread in open()), and the
// client goes on serving every other download.
TEST_F(HouseAdsTest, AFeedFromTheNetworkCannotNameALocalFile) {
    // The process id keeps test processes that run side by side from sharing one pipe.
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() /
                                       ("orbitune-feed-fifo-" + std::to_string(::getpid()));
    // mkfifo fails when the path exists, so a leftover from an earlier run goes first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string links[] = {"file:///etc/passwd", "file:///dev/zero",
                                 "FILE://" + fifo.string(), "file://localhost/etc/hostname",
                                 "ftp://127.0.0.1/x.mp4"};
    test::LoopbackHttpServer server;
    std::string feed = "[";
    for (const std::string& link : links) {
        // The text is longer than one character only after the first element has followed the
        // bracket, so commas fall between elements and none leads.
        feed += (feed.size() > 1 ? "," : "") + std::string(R"({"videoName":"x","videoUrl":")") +
                link + R"(","clickUrl":"https://example.com/"})";
    }
    feed += "]";
    // The handler answers on the server's thread and holds its own copy of the feed. Both routes
    // are set before the server starts.
    server.server().Get("/house-ads/data.json",
                        [feed](const httplib::Request&, httplib::Response& res) {
                            res.set_content(feed, "application/json");
                        });
    server.server().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    LogCapture log;
    GameObject* view = Make("Feed view");
    view->SetActive(false);
    auto* loader = view->AddComponent<InAppAdsLoader>();
    loader->videoPlayer = view->AddComponent<VideoPlayer>();
    // The feed's folder is the base that video addresses are held to; the expected messages below
    // quote it.
    loader->videoPlayer->baseUrl = server.Url("/house-ads/");
    loader->BaseUrl = server.Url("/house-ads/data.json");
    view->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return loader->feed().has_value(); }));
    // Forty changes over five elements leave ample room for each link to come up.
    for (int shown = 0; shown < 40; ++shown) {
        loader->ChangeAd();
        backend.RunFrames(2);
    }
    for (const std::string& link : links) {
        EXPECT_TRUE(log.Contains("Video " + link +
                                 " cannot be fetched: the address leads outside " +
                                 server.Url("/house-ads/")))
            << link;
        EXPECT_TRUE(log.ContainsPrefix("Content link \"" + link + "\""));
    }
    // The second pass turns the check around: a "Video " line with any other text would mean that
    // a link got past the address check.
    for (const LogEntry& entry : log.Entries()) {
        if (entry.message.starts_with("Video ")) {
            EXPECT_NE(entry.message.find("the address leads outside"), std::string::npos)
                << "nothing else became of a local link: " << entry.message;
        }
    }
    // Uses the same client as the view, so a network thread stuck on a local file could show up
    // here as a request that never finishes.
    const HttpRequest<HttpResponse> after = http.Get(server.Url("/ok"));
    ASSERT_TRUE(RunUntil([&] { return after.IsDone(); }));
    EXPECT_TRUE(after.Result().Succeeded());
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace orbitune
