#pragma once

// The scene's parts are included here so that tests reach every one of them.
#include "content/Loader.h"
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
#include "platform/Renderer.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ads/AdNetwork.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/io/HttpClient.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/Reachability.h"
#include "scene/GameScene.h"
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
    // Exactly this many disks in the pool, whatever the levels need.
    int poolSize = 8;
    std::vector<NewLevelData> levels;
    // The start-up loader loads the current song as in the game; left out, a test loads
    // its level itself (LoadLevel).
    bool startupLoad = false;
    bool online = true;
    // Content base for relative links (a loopback server's URL in the HTTP tests).
    std::string contentBase;
    // A restart: the store starts as a copy of this file.
    std::filesystem::path storeFrom;
};

// The services the game reaches through the engine, for a test: the headless devices, the
// bundled settings, a real preferences file, the ad network on a clock that moves only when
// a test moves it, analytics kept in memory, a real HTTP client and a reachability report
// pinned online or offline; and the headless backend, whose frames are counted from 1.
struct TestServices {
    TestServices(const GameplaySceneOptions& options, const std::string& storeName);
    ~TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    // First, so they outlive the scene.
    HeadlessAudioDevice audioDevice;
    HeadlessDevice device;
    Settings settings;
    PlayerPrefs prefs;
    Engine engine;
    HeadlessBackend backend;
    std::filesystem::path storePath;
    // Built after the engine and torn down before it.
    ads::AdNetwork adNetwork;
    analytics::AnalyticsClient analyticsClient;
    Reachability reachability;
    HttpClient http;

  private:
    void RemoveStore();
};

// The game's own scene (GameScene, with silent sound slots and no house ads) on the test
// services; its parts are the scene's own members.
class GameplayScene : public TestServices, public GameScene {
  public:
    explicit GameplayScene(GameplaySceneOptions options, const std::string& storeName);
    ~GameplayScene();

    // Silent mono PCM of the given length.
    static std::shared_ptr<AudioClip> SilentClip(double seconds, int frequency = 44100);
    // A disk record; rotation 40 turns the ring by "_Rotation" 0.
    static NewDiskData DiskRecord(float timeStamp, int areaAngle = 60, int supplyNumber = 2,
                                  int supplySpace = 30, float rotation = 40.0f);
    static NewLevelData Level(std::string name, float noteTime, std::vector<NewDiskData> disks);

    // Gives the song source a silent clip, loads the current song's level by its name and
    // runs frames until the preparation has shown the play screen. False if it never did.
    bool LoadLevel(double clipSeconds, int frequency = 44100);
    // A run started by the play button.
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

    // The song events sent so far, in order: "SongStart", "SongComplete",
    // "SongCompletion 0.75", "Failed".
    std::vector<std::string> SongEvents();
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

// The running test's suite and name, for its own files.
std::string CurrentTestName();

}  // namespace orbitune::testing
