/*
 * Builds a playable game scene for a test over real and headless services, and gives the test
 * handles to load a level, start a run and read what happened. The service base fills the engine
 * first, from a preferences file named after the running test; the scene base then builds on that
 * engine, and teardown goes the other way. A test loads a level and then starts a run, with time
 * moving as it runs frames. The analytics kept in memory are read back as short event names in the
 * order they are stored.
 */
#include "support/GameplayFixture.h"

#include "data/SettingKeys.h"
#include "support/TestHttp.h"

#include <algorithm>
#include <chrono>

namespace orbitune::testing {

namespace {
// Loads take 1 s; ads play 2 s, so a shown ad ends within the game-over countdown.
ads::AdNetworkConfig ManualAdClock() {
    ads::AdNetworkConfig config;
    config.manualClock = true;
    config.loadDelaySeconds = 1.0;
    config.interstitialSeconds = 2.0;
    config.rewardedSeconds = 2.0;
    config.rewardedInterstitialSeconds = 2.0;
    config.appOpenSeconds = 2.0;
    return config;
}

// Exactly the given pool, silent sound slots and no house ads (their interstitial holds
// the game until a press closes it).
GameSceneOptions SceneOptions(GameplaySceneOptions& options) {
    // Moves the levels out of the caller's options, so they can be handed over once and
    // `options.levels` must not be read afterwards.
    GameSceneOptions parts;
    parts.levels = std::move(options.levels);
    parts.poolSize = options.poolSize;
    parts.soundClips = false;
    parts.houseAds = false;
    return parts;
}

}  // namespace

TestServices::TestServices(const GameplaySceneOptions& options, const std::string& storeName)
    : backend(engine, options.frameSeconds),
      storePath(std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / ("Gameplay_" + storeName)),
      adNetwork(engine.dispatcher(), ManualAdClock()),
      analyticsClient(analytics::AnalyticsOptions{}),
      reachability(std::chrono::milliseconds(1000),
                   [] { return NetworkReachability::NotReachable; }),
      http(engine.dispatcher(), test::LocalTestHttp()) {
    // A run that was cut short can leave its store behind. It has to go before the copy below,
    // because copy_file throws when the target exists.
    RemoveStore();
    if (!options.storeFrom.empty()) {
        // The source must be another file than this test's own store path, which was deleted just
        // above.
        std::filesystem::copy_file(options.storeFrom, storePath);
    }
    reachability.SetForced(options.online ? ReachabilityMode::Online : ReachabilityMode::Offline);
    const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    SettingKeys::LoadBundled(settings, assets);
    if (!options.contentBase.empty()) {
        // Set after the bundled settings are loaded, so that the test's value replaces theirs.
        settings.Set(SettingKeys::ContentBaseUrl, options.contentBase);
    }
    engine.Provide<Settings>(&settings);
    prefs.Open(storePath.string());
    engine.Provide<PlayerPrefs>(&prefs);
    engine.Provide<ads::AdNetwork>(&adNetwork);
    engine.Provide<analytics::AnalyticsClient>(&analyticsClient);
    engine.Provide<AudioDevice>(&audioDevice);
    engine.Provide<Device>(&device);
    engine.Provide<Reachability>(&reachability);
    engine.Provide<HttpClient>(&http);
    // The audio clock moves by the backend's frame time and not by real time, so song positions
    // follow the number of frames run.
    backend.AddTicker([this](double dt) { audioDevice.Advance(dt); });
}

TestServices::~TestServices() {
    // The engine's objects are shut down while the preferences are still open, and the file is
    // closed before it is deleted.
    engine.Shutdown();
    prefs.Close();
    RemoveStore();
}

void TestServices::RemoveStore() {
    // The two suffixes are the side files SQLite keeps next to a database in write-ahead mode. One
    // left over could be taken for part of the next store of that name. Removing a file that isn't
    // there is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(storePath.string() + suffix);
    }
}

// Base order matters here: the service base must have loaded the settings and provided the
// services before the scene base takes the engine and the assets folder. It reads `options` by
// const reference, and the levels are moved out after that.
GameplayScene::GameplayScene(GameplaySceneOptions options, const std::string& storeName)
    : TestServices(options, storeName),
      GameScene(engine, settings.assetsDir(), SceneOptions(options)) {
    Build();
    EXPECT_TRUE(layout.ok()) << (layout.errors.empty() ? "" : layout.errors.front());
    // These checks record failures without stopping, so a test goes on with the scene even when
    // its layout or assembly reported errors.
    for (const std::string& error : assemblyErrors()) {
        ADD_FAILURE() << error;
    }
    // Marked as started, the loader waits for the network to drop and come back.
    loader->isloaded = !options.startupLoad;
}

// The scene's objects go before the services they reach.
GameplayScene::~GameplayScene() {
    // This runs before the scene base is destroyed, while its members and the services still
    // exist. The service base calls Shutdown again later in the teardown.
    engine.Shutdown();
}

std::vector<std::string> GameplayScene::SongEvents() {
    std::vector<std::string> events;
    for (const auto& event : analyticsClient.StoredEvents()) {
        // The kind is tested first, then that there is a first part, because `parts[0]` is read
        // below.
        if (event.kind != analytics::EventKind::Progression || event.parts.empty()) {
            continue;
        }
        if (event.parts[0] == "Song Name") {
            switch (event.status) {
                case analytics::ProgressionStatus::Start:
                    events.emplace_back("SongStart");
                    break;
                case analytics::ProgressionStatus::Complete:
                    events.emplace_back("SongComplete");
                    break;
                case analytics::ProgressionStatus::Fail:
                    events.emplace_back("Failed");
                    break;
            }
        } else if (event.parts[0] == "Song Name Completion" && event.parts.size() == 3) {
            // The third part is appended as it was sent, so a part "0.75" gives "SongCompletion
            // 0.75".
            events.push_back("SongCompletion " + event.parts[2]);
        }
    }
    return events;
}

std::shared_ptr<AudioClip> GameplayScene::SilentClip(double seconds, int frequency) {
    // Adding 0.5 before the cut rounds to the nearest frame: 0.3334 s at 44100 Hz is 14702.94
    // frames and gives 14703, not 14702.
    const auto frames = static_cast<size_t>(seconds * frequency + 0.5);
    return std::make_shared<AudioClip>("silence", frequency, 1, std::vector<int16_t>(frames, 0));
}

NewDiskData GameplayScene::DiskRecord(float timeStamp, int areaAngle, int supplyNumber,
                                      int supplySpace, float rotation) {
    NewDiskData record;
    record.timeStamp = timeStamp;
    record.areaAngle = areaAngle;
    record.supplyNumber = supplyNumber;
    record.supplySpace = supplySpace;
    record.rotation = rotation;
    return record;
}

NewLevelData GameplayScene::Level(std::string name, float noteTime,
                                  std::vector<NewDiskData> disks) {
    NewLevelData level;
    level.Name = std::move(name);
    // The disks are supplied right here, so the record is marked as loaded.
    level.isDataLoaded = true;
    level.NoteTime = noteTime;
    level.allDiskData = std::move(disks);
    return level;
}

bool GameplayScene::LoadLevel(double clipSeconds, int frequency) {
    // The start-up loader loads after the scene's first frame, once the platform's set-up
    // has taken the run's first colour set.
    if (backend.framesRun() == 0) {
        backend.RunFrame();
    }
    // The clip is in place before the level load begins. With no current song the method returns
    // false, but the clip stays set.
    song->SetClip(SilentClip(clipSeconds, frequency));
    const NewLevelData* current = catalogue->GetCurrentSongData();
    if (!current) {
        return false;
    }
    // The play screen may already be showing from an earlier load. Requiring a higher switch count
    // as well makes the wait end on this load's switch and not on the old screen.
    const int64_t switchesBefore = view->switchCount();
    levelGenerator->LoadLevelDataByName(current->Name);
    // The frame limit grows with the level: 8 disks allow 13 frames.
    const int budget = static_cast<int>(current->allDiskData.size()) + 5;
    return backend.RunUntil(
        [&] {
            return view->switchCount() > switchesBefore &&
                   view->currentScreen() == Screen::PlayScreen;
        },
        budget);
}

void GameplayScene::StartRun() {
    ui->OnPlay_Button();
}

float GameplayScene::clock() const {
    return SongManager::GetAudioSourceTime();
}

void GameplayScene::SetBallRingAngle(float ringAngle) {
    // The ball's own angle lies 90 degrees behind the ring angle, so ring angle 90 is ball angle
    // 0. Smaller ring angles give a negative difference, which is why the result goes through the
    // conversion.
    ball->transform().SetLocalEulerAngles(
        glm::vec3(0.0f, 0.0f, Note::ConvertValueToPositiveAngle(ringAngle - 90.0f)));
}

int GameplayScene::ActiveDisks() const {
    int active = 0;
    for (const Disk* disk : pool) {
        active += disk->gameObject().activeSelf() ? 1 : 0;
    }
    return active;
}

Note* GameplayScene::NoteOf(int poolIndex) const {
    // An index outside the pool, negative ones included, makes `at` throw instead of reading past
    // the end.
    return pool.at(static_cast<size_t>(poolIndex))->gameObject().GetComponent<Note>();
}

void GameplayFixture::SetUp() {
    Rebuild(0.5f, {GameplayScene::DiskRecord(1.0f)});
}

std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would turn a file name into a path of
    // folders. Suite "Songs/SpeedTest" with test "Runs/0" becomes "Songs_SpeedTest_Runs_0".
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

GameplayScene& GameplayFixture::Rebuild(GameplaySceneOptions options) {
    // The old scene goes first because both use the same store path within one test. Otherwise its
    // destructor would delete the store the new scene had just opened. References to the old scene
    // or its parts are dead after this.
    scene.reset();
    scene = std::make_unique<GameplayScene>(std::move(options), CurrentTestName());
    return *scene;
}

GameplayScene& GameplayFixture::Rebuild(float noteTime, std::vector<NewDiskData> disks,
                                        int poolSize) {
    GameplaySceneOptions options;
    options.poolSize = poolSize;
    options.levels.push_back(GameplayScene::Level("Song", noteTime, std::move(disks)));
    return Rebuild(std::move(options));
}

}  // namespace orbitune::testing
