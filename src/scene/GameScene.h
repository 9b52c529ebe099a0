#pragma once

#include "data/NewLevelData.h"
#include "scene/HouseAdsAssembly.h"
#include "scene/SceneTuning.h"
#include "ui/UiLayout.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbitune {

class AudioSource;
class Camera;
class ColorPalet;
class NewLevelData;
class ColorSelector;
class Disk;
class DiskDebugTextController;
class Engine;
class GameManager;
class GhostBall;
class GameObject;
class LayoutProblemScreen;
class Lane;
class LevelGenerator;
class Loader;
class NetworkAdManager;
class AnalyticsController;
class ParticleManager;
class PipeMaterialChanger;
class Plateform;
class Player;
class PlayerCollider;
class RenderSettings;
class MeshRegistry;
class ShaderRegistry;
class SkyBoxManager;
class SongManager;
class PlayerSetup;
class ReplayShelf;
class ReplayWatch;
class RunRecorder;
class PlayerSongImporter;
class SongParticleLoader;
class SongsDataUpdater;
class UIManager;
class ViewController;
class AudioManager;
class Material;
class ParticleSystem;

// How the scene is put together; the defaults build the game as it ships. The scene is the
// same headless and in a window: the backend and the devices are the engine's services.
struct GameSceneOptions {
    // Levels that stand in for the catalogue of the assets.
    std::optional<std::vector<NewLevelData>> levels;
    // Changes to the tuning read from the assets, made before anything is built.
    std::function<void(SceneTuning&)> tune;
    // Exactly this many disks in the pool, whatever the longest level (a small scene for
    // tests; a longer level grows the pool as it is prepared).
    std::optional<int> poolSize;
    // Parts that may be left out.
    bool soundClips = true;  // false: every sound slot silent, nothing decoded
    bool houseAds = true;    // the house banner, interstitial and feed view
};

// Builds the one game scene into an engine: the catalogue, the colour themes, the ball
// with its skins, the platform with its primary lane and pool of disks, the pipes and
// scenery, the effects and sound slots, the run state and the interface. Every
// scene-set value comes from the assets folder. The engine's services (store, audio
// device, device) must be provided before Build.
class GameScene {
  public:
    GameScene(Engine& engine, std::string assetsDir, GameSceneOptions options = {});
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // The player's data folder: the player's own songs there follow the bundled ones in
    // the catalogue. Empty: bundled songs only. Set before Build.
    std::string playerDataDir;

    void Build();

    // What the assembly found wrong with the scene it built (a renderer naming a mesh or
    // a material naming a shader that does not exist), each also logged as an error.
    const std::vector<std::string>& assemblyErrors() const { return _assemblyErrors; }
    // Checks every renderer of the scene, active or not, against the registries (Build
    // ends with it); adds what it finds to assemblyErrors.
    void CheckRenderers();
    // Checks that the scene has every manager its components reach through a single
    // instance and every role the engine hands to lower layers (Build ends with it); each
    // one missing is an assembly error. The parts the options leave out are not expected.
    void CheckManagers();
    // One line naming everything the assembly found missing or wrong; empty when the
    // scene is whole. A launch with such a line does not start.
    std::string AssemblyFailure() const;
    MeshRegistry& meshes() { return *_meshes; }
    ShaderRegistry& shaders() { return *_shaders; }

    const SceneTuning& tuning() const { return _tuning; }
    const std::string& assetsDir() const { return _assetsDir; }

    // The parts tests and the autoplay reach.
    SongsDataUpdater* catalogue = nullptr;
    PlayerSongImporter* songImporter = nullptr;
    ColorSelector* selector = nullptr;
    ColorPalet* palet = nullptr;
    PipeMaterialChanger* pipeChanger = nullptr;
    SkyBoxManager* skies = nullptr;
    ParticleManager* particles = nullptr;
    AudioManager* sounds = nullptr;
    Camera* camera = nullptr;
    GameObject* ball = nullptr;
    Player* player = nullptr;
    std::vector<PlayerCollider*> skins;
    GameObject* flying = nullptr;
    Plateform* platform = nullptr;
    Lane* lane = nullptr;
    std::vector<Disk*> pool;
    AudioSource* song = nullptr;
    AudioSource* preview = nullptr;
    SongManager* songManager = nullptr;
    PlayerSetup* playerSetup = nullptr;
    RunRecorder* recorder = nullptr;
    GhostBall* ghost = nullptr;
    ReplayShelf* shelf = nullptr;
    ReplayWatch* watch = nullptr;
    LevelGenerator* levelGenerator = nullptr;
    DiskDebugTextController* debugTrace = nullptr;
    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    ViewController* view = nullptr;
    NetworkAdManager* ads = nullptr;
    AnalyticsController* analytics = nullptr;
    HouseAdsAssembly houseAds;
    Loader* loader = nullptr;
    SongParticleLoader* particleLoader = nullptr;
    // The screens and pop-ups built from assets/ui/layout.json.
    UiLayout layout;
    // Shown instead when the layout cannot be built (layout.errors says why).
    LayoutProblemScreen* layoutProblem = nullptr;

  private:
    void BuildCatalogue();
    void AdoptEditedLevels(std::vector<NewLevelData>& levels) const;
    void AddPlayerSongs(std::vector<NewLevelData>& levels) const;
    void BuildCamera();
    void BuildThemes();
    void BuildTunnel();
    void BuildEffects();
    void BuildSounds();
    void BuildInterface();
    void BuildBall();
    // The translucent ball of the song's best run, off until a run with a ghost starts.
    void BuildGhost();
    void BuildSong();
    void BuildPlatform();
    void BuildScenery();
    void BuildMask();
    void BuildScreens();
    // The ball shops take the skins' materials, meshes and prices.
    void WireBallShops();
    void BuildPhysics();
    void ReportAssemblyError(std::string problem);
    GameObject* Make(const std::string& name, GameObject* parent = nullptr);

    Engine& _engine;
    std::string _assetsDir;
    GameSceneOptions _options;
    SceneTuning _tuning;
    std::unique_ptr<RenderSettings> _renderSettings;
    std::unique_ptr<MeshRegistry> _meshes;
    std::unique_ptr<ShaderRegistry> _shaders;
    std::vector<std::string> _assemblyErrors;
    int _arcLayer = 8;
    size_t _longestLevel = 0;
    std::shared_ptr<Material> _ringMaterial;
    ParticleSystem* _trail = nullptr;
    std::vector<int> _skinPrices;
};

}  // namespace orbitune
