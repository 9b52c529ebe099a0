/*
 * Builds a complete gameplay scene in code, with themes, effects, interface, ball, song and a pool
 * of disks, on a headless backend with its own preference store. The constructor provides the
 * services first and then creates the objects, wiring their component fields by hand. A test loads
 * a level through the real level generator, starts the run, and advances frames while reading the
 * disks, the screens and the stored analytics events. The fixture at the end owns one such scene
 * and can replace it in the middle of a test.
 */
#include "support/GameplayFixture.h"

#include "content/SongsDataUpdater.h"
#include "data/SettingKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/Disk.h"
#include "gameplay/DiskCollisionControl.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Note.h"
#include "gameplay/ParticleManager.h"
#include "gameplay/Pipe.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerCollider.h"
#include "gameplay/SongManager.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Image.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/Text.h"
#include "services/AnalyticsController.h"
#include "services/NetworkAdManager.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"
#include "themes/ColorSetData.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

namespace orbitune::testing {

namespace {
// Ten colours fill each palette list, and the same number of particle bursts is created.
constexpr int PaletteSize = 10;
constexpr int SoundSlots = 9;
constexpr int RingSlots = 72;
}  // namespace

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
}  // namespace

GameplayScene::GameplayScene(GameplaySceneOptions options, const std::string& storeName)
    : backend(engine, options.frameSeconds),
      storePath(std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / ("Gameplay_" + storeName)),
      adNetwork(engine.dispatcher(), ManualAdClock()),
      analyticsClient(analytics::AnalyticsOptions{}) {
    // Clears a store left by a run that ended without reaching the destructor, so the preferences
    // start empty.
    RemoveStore();
    const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    settings.SetAssetsDir(assets);
    SettingKeys::DeclareAll(settings);
    settings.LoadFile(assets + "/settings.json");
    engine.Provide<Settings>(&settings);
    prefs.Open(storePath.string());
    engine.Provide<PlayerPrefs>(&prefs);
    engine.Provide<ads::AdNetwork>(&adNetwork);
    engine.Provide<analytics::AnalyticsClient>(&analyticsClient);
    engine.Provide<AudioDevice>(&audioDevice);
    engine.Provide<Device>(&device);
    // Audio advances by the frame's own time step, so song time follows the simulated frames and
    // not the real clock.
    backend.AddTicker([this](double dt) { audioDevice.Advance(dt); });

    catalogue = engine.scene().CreateObject("SongsDataUpdater")->AddComponent<SongsDataUpdater>();
    // The levels are moved out of the options here; the builders called below read just the
    // remaining fields.
    catalogue->allLevelData = std::move(options.levels);
    BuildThemes();
    BuildEffects();
    BuildInterface();
    // The ball and the song must be built before the platform, which points at the ball's
    // transform and adds its lane to the song manager.
    BuildBall();
    BuildSong(options);
    BuildPlatform(options);
}

GameplayScene::~GameplayScene() {
    // The components stop first, while the preferences are still open for them; the files can be
    // deleted once the store is closed.
    engine.Shutdown();
    prefs.Close();
    RemoveStore();
}

// Reduces the stored analytics to short strings a test can compare as a list, in stored order.
// Events that are not progressions, have no parts or begin with another name are left out.
std::vector<std::string> GameplayScene::SongEvents() {
    std::vector<std::string> events;
    for (const auto& event : analyticsClient.StoredEvents()) {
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
            // The third part is appended as it stands: parts "Song Name Completion", "Song", "50"
            // give "SongCompletion 50".
            events.push_back("SongCompletion " + event.parts[2]);
        }
    }
    return events;
}

void GameplayScene::RemoveStore() {
    // SQLite keeps a write-ahead log and a shared-memory file beside the database under these
    // suffixes. Removing a file that does not exist is not an error.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(storePath.string() + suffix);
    }
}

// Ball colour i is (i / 10, 0, 0); set i uses ball colour i and pipe material i % 2.
void GameplayScene::BuildThemes() {
    GameObject* themes = engine.scene().CreateObject("Themes");
    auto* palet = themes->AddComponent<ColorPalet>();
    for (int i = 0; i < PaletteSize; ++i) {
        const Color c(static_cast<float>(i) / 10.0f, 0.0f, 0.0f, 1.0f);
        palet->ballColors.push_back(c);
        palet->pipeColor.push_back(c);
        palet->playerTrailColor.push_back(c);
        // Obstacles vary in green while the ball varies in red, so a colour taken from the wrong
        // list is visible, except at index 0, where both are black.
        palet->obstaclesColors.push_back(Color(0.0f, static_cast<float>(i) / 10.0f, 0.0f, 1.0f));
    }
    auto sets = std::make_shared<ColorSetData>();
    for (int i = 0; i < 4; ++i) {
        // Set 1 is {1, 2, 3, 1, -1}. The largest colour index used is 5, from set 3, well inside
        // the ten palette entries.
        sets->Add(ColorSet{i, i + 1, i + 2, i % 2, -1});
    }
    selector = themes->AddComponent<ColorSelector>();
    selector->allColorSetData = sets;

    GameObject* pipe = engine.scene().CreateObject("Pipe");
    auto* pipeRenderer =
        pipe->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Pipe", "Pipe0"), "pipe");
    auto* pipeComponent = pipe->AddComponent<Pipe>();
    pipeChanger = themes->AddComponent<PipeMaterialChanger>();
    pipeChanger->pipe = pipeComponent;
    pipeChanger->pipeMesh = pipeRenderer;
    // Entry 0 is the material the pipe already wears, so choosing index 0 keeps the initial look
    // and index 1 changes it.
    pipeChanger->allPipeMaterials = {pipeRenderer->sharedMaterial(),
                                     std::make_shared<Material>("Orbitune/Pipe", "Pipe1")};
}

void GameplayScene::BuildEffects() {
    GameObject* effects = engine.scene().CreateObject("ParticleManager");
    particles = effects->AddComponent<ParticleManager>();
    for (int i = 0; i < PaletteSize; ++i) {
        GameObject* burst = engine.scene().CreateObject("Burst", &effects->transform());
        // The bursts play once, so a finished one can be told from one still playing.
        burst->AddComponent<ParticleSystem>()->loop = false;
        particles->allParticleSystems.push_back(&burst->transform());
    }
    GameObject* audio = engine.scene().CreateObject("AudioManager");
    sounds = audio->AddComponent<AudioManager>();
    for (int slot = 0; slot < SoundSlots; ++slot) {
        // Each sound slot is a child with a source and half a second of silence, so playing it
        // takes a known time.
        GameObject* child = engine.scene().CreateObject("Slot", &audio->transform());
        child->AddComponent<AudioSource>()->SetClip(SilentClip(0.5));
    }
}

void GameplayScene::BuildBall() {
    ball = engine.scene().CreateObject("Ball");
    ball->tag = "Player";
    for (int i = 0; i < 3; ++i) {
        GameObject* skin = engine.scene().CreateObject("Skin", &ball->transform());
        auto* collider = skin->AddComponent<PlayerCollider>();
        // Every skin gets a material object of its own, so recolouring one does not affect the
        // others.
        collider->meshRenderer =
            skin->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Ball"), "sphere");
        skins.push_back(collider);
    }
    // Created after the three skins, so it comes behind them among the ball's children.
    engine.scene().CreateObject("Shadow", &ball->transform());
    player = ball->AddComponent<Player>();
    player->MovingObject = ball;
    player->allPlayerColliders = skins;
}

void GameplayScene::BuildSong(const GameplaySceneOptions& options) {
    GameObject* songObject = engine.scene().CreateObject("Song");
    song = songObject->AddComponent<AudioSource>();
    GameObject* managers = engine.scene().CreateObject("Managers");
    songManager = managers->AddComponent<SongManager>();
    songManager->audioSource = song;
    // Spawn and tap heights come from the options, so a test can choose the distance a disk
    // travels.
    songManager->noteSpawnY = options.noteSpawnY;
    songManager->noteTapY = options.noteTapY;
    levelGenerator = managers->AddComponent<LevelGenerator>();

    GameObject* trail = engine.scene().CreateObject("Trail");
    GameObject* gameObject = engine.scene().CreateObject("GameManager");
    game = gameObject->AddComponent<GameManager>();
    game->Player_trail = trail->AddComponent<ParticleSystem>();
}

void GameplayScene::BuildPlatform(const GameplaySceneOptions& options) {
    GameObject* platformObject = engine.scene().CreateObject("Plateform");
    flying = engine.scene().CreateObject("Flying");
    GameObject* laneObject = engine.scene().CreateObject("Lane");
    lane = laneObject->AddComponent<Lane>();
    for (int i = 0; i < options.poolSize; ++i) {
        GameObject* diskObject =
            engine.scene().CreateObject("Disk" + std::to_string(i), &flying->transform());
        // Deactivated before any component is added, so a pooled disk starts out as unused.
        diskObject->SetActive(false);
        auto* ring =
            diskObject->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Ring"), "ring");
        auto* disk = diskObject->AddComponent<Disk>();
        disk->index = i;
        // All 72 slots refer to the one ring renderer, so whatever is written to the renderer last
        // is what a test sees.
        disk->meshRenderers.assign(RingSlots, ring);
        diskObject->AddComponent<Note>();
        diskObject->AddComponent<DiskCollisionControl>();
        pool.push_back(disk);
    }
    // The lane receives a copy of the pool's list, but the pointers lead to the same disks, so a
    // pool index and a lane index mean the same disk.
    lane->notes = pool;
    songManager->lanes = {lane};

    platform = platformObject->AddComponent<Plateform>();
    platform->parent = flying;
    platform->player = &ball->transform();
    platform->primaryLane = lane;
}

Text* GameplayScene::AddText(const std::string& name) {
    return engine.scene().CreateObject(name)->AddComponent<Text>();
}

Image* GameplayScene::AddImage(const std::string& name, bool shown) {
    GameObject* object = engine.scene().CreateObject(name);
    // The state is set before the image is added, so a hidden image's object is already inactive
    // when the component arrives.
    object->SetActive(shown);
    return object->AddComponent<Image>();
}

void GameplayScene::BuildInterface() {
    GameObject* interface = engine.scene().CreateObject("Interface");
    ui = interface->AddComponent<UIManager>();
    view = interface->AddComponent<ViewController>();
    ads = interface->AddComponent<NetworkAdManager>();
    analytics = interface->AddComponent<AnalyticsController>();
    ui->Score_Text = AddText("Score_Text");
    ui->GameOver_CountDown_Text = AddText("GameOver_CountDown_Text");
    ui->gameFinishScreenDiamonds = AddText("gameFinishScreenDiamonds");
    ui->gameFinishScreenScore = AddText("gameFinishScreenScore");
    ui->healthText = AddText("healthText");
    ui->GameOver_Circle = AddImage("GameOver_Circle");
    ui->LevelBar = AddImage("LevelBar");
    ui->fillerbar = AddImage("fillerbar");
    ui->star1 = AddImage("star1");
    ui->star2 = AddImage("star2");
    ui->star3 = AddImage("star3");
    // The filled stars and the two judgement images start hidden, so a test can tell that the game
    // itself switched them on.
    ui->star1_filled = AddImage("star1_filled", false);
    ui->star2_filled = AddImage("star2_filled", false);
    ui->star3_filled = AddImage("star3_filled", false);
    ui->Perfect_Image = AddImage("Perfect_Image", false);
    ui->Miss_Image = AddImage("Miss_Image", false);
    ui->finishParticles = engine.scene().CreateObject("finishParticles");
}

std::shared_ptr<AudioClip> GameplayScene::SilentClip(double seconds, int frequency) {
    // Adding 0.5 rounds to the nearest frame: 0.5 s at 1000 Hz gives 500.5, cut to 500. The clip
    // has one channel, so frames and samples are the same number.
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
    // Marked as loaded because the disk records are supplied right here.
    level.isDataLoaded = true;
    level.NoteTime = noteTime;
    level.allDiskData = std::move(disks);
    return level;
}

// Loads the catalogue's current song and runs frames until the play screen is reached. It gives
// false when there is no current song or the frames run out.
bool GameplayScene::LoadLevel(double clipSeconds, int frequency) {
    // The start-up loader loads after the scene's first frame, once the platform's set-up
    // has taken the run's first colour set.
    if (backend.framesRun() == 0) {
        backend.RunFrame();
    }
    song->SetClip(SilentClip(clipSeconds, frequency));
    const NewLevelData* current = catalogue->GetCurrentSongData();
    if (!current) {
        return false;
    }
    // The play screen may already be showing from an earlier load, so the wait also asks for a new
    // switch after this point.
    const int64_t switchesBefore = view->switchCount();
    levelGenerator->LoadLevelDataByName(current->Name);
    // The frame limit grows with the level: 12 disks allow 17 frames.
    const int budget = static_cast<int>(current->allDiskData.size()) + 5;
    return backend.RunUntil(
        [&] {
            return view->switchCount() > switchesBefore &&
                   view->currentScreen() == Screen::PlayScreen;
        },
        budget);
}

// Puts the level back to its beginning and switches on what a run needs, without going through the
// interface. Load a level first, since this neither sets a clip nor reads any disk data.
void GameplayScene::StartRun() {
    levelGenerator->ResetCurrentIndex();
    for (Lane* each : songManager->lanes) {
        // Rewinds the lane so that its first disk is spawned again; without this a second run
        // would continue where the last one stopped.
        each->spawnIndex = 0;
    }
    songManager->StartSong();
    game->Player_trail->gameObject().SetActive(true);
    player->SetEnabled(true);
    platform->SetEnabled(true);
    game->isgameover = false;
    // An earlier game over or pause may have changed the time scale.
    engine.time().SetTimeScale(1.0f);
    ui->LevelBar->gameObject().SetActive(true);
    game->ResetHealth();
    pipeChanger->pipe->TogglePipeMovement(true);
}

float GameplayScene::clock() const {
    return SongManager::GetAudioSourceTime();
}

// Ring angles run 90 degrees ahead of the ball's z rotation: ring angle 120 becomes 30. An angle
// of 30 gives -60, which passes through the conversion before it is set.
void GameplayScene::SetBallRingAngle(float ringAngle) {
    ball->transform().SetLocalEulerAngles(
        glm::vec3(0.0f, 0.0f, Note::ConvertValueToPositiveAngle(ringAngle - 90.0f)));
}

int GameplayScene::ActiveDisks() const {
    int active = 0;
    for (const Disk* disk : pool) {
        // Looks at the disk's own flag and ignores whether its parents are active.
        active += disk->gameObject().activeSelf() ? 1 : 0;
    }
    return active;
}

Note* GameplayScene::NoteOf(int poolIndex) const {
    // An index outside the pool throws from at(); a negative one becomes a huge unsigned value and
    // throws as well.
    return pool.at(static_cast<size_t>(poolIndex))->gameObject().GetComponent<Note>();
}

void GameplayFixture::SetUp() {
    // The default scene has one song with a single disk at 1 s; tests needing something else call
    // Rebuild.
    Rebuild(0.5f, {GameplayScene::DiskRecord(1.0f)});
}

GameplayScene& GameplayFixture::Rebuild(GameplaySceneOptions options) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterised tests contain slashes, which would turn the store's file name into a
    // path with directories.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    // The old scene must go first. Both scenes use the same store path, and the old destructor
    // deletes that file, so destroying it after the new one was built would remove the new scene's
    // store. References to the old scene are invalid from here on.
    scene.reset();
    scene = std::make_unique<GameplayScene>(std::move(options), name);
    return *scene;
}

// Shortcut for one song named "Song"; the other options keep their defaults.
GameplayScene& GameplayFixture::Rebuild(float noteTime, std::vector<NewDiskData> disks,
                                        int poolSize) {
    GameplaySceneOptions options;
    options.poolSize = poolSize;
    options.levels.push_back(GameplayScene::Level("Song", noteTime, std::move(disks)));
    return Rebuild(std::move(options));
}

}  // namespace orbitune::testing
