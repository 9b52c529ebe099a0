#pragma once

// The scene's parts are included here so that tests reach every one of them.
#include "content/SongsDataUpdater.h"
#include "data/NewDiskData.h"
#include "data/NewLevelData.h"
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
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/PlayerPrefs.h"
#include "platform/Renderer.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ads/AdNetwork.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDevice.h"
#include "services/AnalyticsController.h"
#include "services/NetworkAdManager.h"
#include "themes/ColorSelector.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orbitune::testing {

// What a game scene is built with.
struct GameplaySceneOptions {
    double frameSeconds = 1.0 / 60.0;
    int poolSize = 8;
    // Local z of the flight's spawn point and tap line: flights run from 40 to 0.
    float noteSpawnY = 40.0f;
    float noteTapY = 20.0f;
    std::vector<NewLevelData> levels;
};

// A minimal game scene on the headless backend: the song source on the headless audio
// device, a real preferences file, the catalogue, the colour themes, the ball with three
// skins (and a last child that is not a skin), the platform with its primary lane and a
// pool of disks under the flying-objects parent, the pipe, particles, sound slots, the
// run state and the interface stand-ins. Frames are counted from 1 by the backend.
class GameplayScene {
  public:
    explicit GameplayScene(GameplaySceneOptions options, const std::string& storeName);
    ~GameplayScene();
    GameplayScene(const GameplayScene&) = delete;
    GameplayScene& operator=(const GameplayScene&) = delete;

    // Silent mono PCM of the given length.
    static std::shared_ptr<AudioClip> SilentClip(double seconds, int frequency = 44100);
    // A disk record; rotation 40 turns the ring by "_Rotation" 0.
    static NewDiskData DiskRecord(float timeStamp, int areaAngle = 60, int supplyNumber = 2,
                                  int supplySpace = 30, float rotation = 40.0f);
    static NewLevelData Level(std::string name, float noteTime, std::vector<NewDiskData> disks);

    // Gives the song source a silent clip, loads the current song's level by its name and
    // runs frames until the preparation has shown the play screen. False if it never did.
    bool LoadLevel(double clipSeconds, int frequency = 44100);
    // What the play button does to the pieces of this scene: counters back to the start,
    // song from 0, steering on, full health, a run in progress.
    void StartRun();

    void RunFrame() { backend.RunFrame(); }
    void RunFrames(int count) { backend.RunFrames(count); }
    int64_t frame() const { return backend.framesRun(); }
    float clock() const;

    // Turns the ball so that it meets ring angle `ringAngle` on a ring whose "_Rotation"
    // is 0.
    void SetBallRingAngle(float ringAngle);

    // Pool disks that are active (in flight or on their way back).
    int ActiveDisks() const;
    Note* NoteOf(int poolIndex) const;

    // The headless devices, the bundled settings and the store, first so they outlive the
    // scene.
    HeadlessAudioDevice audioDevice;
    HeadlessDevice device;
    Settings settings;
    PlayerPrefs prefs;
    Engine engine;
    HeadlessBackend backend;
    std::filesystem::path storePath;
    // The ad network on a clock that moves only when a test moves it, and an analytics
    // client that keeps its events in memory; both built after the engine and torn down
    // before it.
    ads::AdNetwork adNetwork;
    analytics::AnalyticsClient analyticsClient;

    // The song events sent so far, in order: "SongStart", "SongComplete",
    // "SongCompletion 0.75", "Failed".
    std::vector<std::string> SongEvents();

    SongsDataUpdater* catalogue = nullptr;
    ColorSelector* selector = nullptr;
    PipeMaterialChanger* pipeChanger = nullptr;
    ParticleManager* particles = nullptr;
    AudioManager* sounds = nullptr;
    GameObject* ball = nullptr;
    Player* player = nullptr;
    std::vector<PlayerCollider*> skins;
    GameObject* flying = nullptr;
    Plateform* platform = nullptr;
    Lane* lane = nullptr;
    std::vector<Disk*> pool;
    AudioSource* song = nullptr;
    SongManager* songManager = nullptr;
    LevelGenerator* levelGenerator = nullptr;
    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    ViewController* view = nullptr;
    NetworkAdManager* ads = nullptr;
    AnalyticsController* analytics = nullptr;

  private:
    void BuildThemes();
    void BuildEffects();
    void BuildBall();
    void BuildPlatform(const GameplaySceneOptions& options);
    void BuildSong(const GameplaySceneOptions& options);
    void BuildInterface();
    Text* AddText(const std::string& name);
    Image* AddImage(const std::string& name, bool shown = true);
    void RemoveStore();
};

// Builds a GameplayScene for each test; Rebuild replaces it with other options.
class GameplayFixture : public ::testing::Test {
  protected:
    std::unique_ptr<GameplayScene> scene;

    void SetUp() override;
    void TearDown() override { scene.reset(); }
    GameplayScene& Rebuild(GameplaySceneOptions options);
    // One level named "Song" of the given disks, on the default frame rate.
    GameplayScene& Rebuild(float noteTime, std::vector<NewDiskData> disks, int poolSize = 8);
};

}  // namespace orbitune::testing
