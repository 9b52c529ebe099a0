/*
 * Assembles the running game in code: the constructor reads the tuning, and Build then creates
 * objects, adds components and wires them by pointer, one builder after another. Later builders
 * use what earlier ones left in members, such as the palette, the ball, the song source and the
 * disk pool, so the order of calls matters. The mesh, shader and render settings objects belong to
 * the scene and are only lent to the engine, which is why the destructor takes them back. After
 * building, two checks walk the finished scene and gather every problem they find, and
 * AssemblyFailure joins those into one line for the caller.
 */
#include "scene/GameScene.h"

#include "scene/CameraRig.h"
#include "scene/GameMeshes.h"
#include "scene/HouseAdsAssembly.h"
#include "scene/LayoutProblemScreen.h"

#include "content/CatalogueFile.h"
#include "content/DiskDataLoader.h"
#include "content/LevelEditorFiles.h"
#include "content/LevelSetup.h"
#include "content/Loader.h"
#include "content/PlayerSongLibrary.h"
#include "content/SongParticleLoader.h"
#include "content/SongsDataUpdater.h"
#include "data/DiskDebugTextController.h"
#include "data/Screens.h"
#include "gameplay/ArcCreator.h"
#include "gameplay/AudioManager.h"
#include "gameplay/BallSkins.h"
#include "gameplay/Diamond.h"
#include "gameplay/Disk.h"
#include "gameplay/DiskCollisionControl.h"
#include "gameplay/DiskRotator.h"
#include "gameplay/GameManager.h"
#include "gameplay/GhostBall.h"
#include "gameplay/InvisibleCollider.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/MaskCollision.h"
#include "gameplay/MaskObject.h"
#include "gameplay/MaskPositionController.h"
#include "gameplay/Note.h"
#include "gameplay/ParticleManager.h"
#include "gameplay/Pipe.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerCollider.h"
#include "gameplay/PlayerSetup.h"
#include "gameplay/ReplayShelf.h"
#include "gameplay/Rotate.h"
#include "gameplay/RunAds.h"
#include "gameplay/RunAnalytics.h"
#include "gameplay/RunHud.h"
#include "gameplay/RunRecorder.h"
#include "gameplay/SongManager.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshRegistry.h"
#include "platform/ParticleSystem.h"
#include "platform/PhysicsWorld.h"
#include "platform/RenderSettings.h"
#include "platform/Renderer.h"
#include "platform/Settings.h"
#include "platform/ShaderRegistry.h"
#include "platform/SphereCollider.h"
#include "platform/Text.h"
#include "platform/ads/AdOverlay.h"
#include "platform/consent/ConsentFormView.h"
#include "platform/io/ContentUrl.h"
#include "platform/review/ReviewSheet.h"
#include "services/AdCreative.h"
#include "services/AdManager.h"
#include "services/AdRewardTargets.h"
#include "services/AnalyticsController.h"
#include "services/AppOpenAdController.h"
#include "services/ContentDbManager.h"
#include "services/LeaderboardClient.h"
#include "services/NetworkAdManager.h"
#include "services/NotificationManager.h"
#include "services/PushNotificationManager.h"
#include "services/ReviewPromptManager.h"
#include "services/UserConcent.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"
#include "themes/PipeMaterialChanger.h"
#include "themes/SkyBoxManager.h"
#include "themes/ThemeAssets.h"
#include "themes/ThemeTargets.h"
#include "ui/DemoBall.h"
#include "ui/PlayerSongImporter.h"
#include "ui/ReplayWatch.h"
#include "ui/ScreenRatioController.h"
#include "ui/Shop.h"
#include "ui/UIManager.h"
#include "ui/UiLayoutBuilder.h"
#include "ui/ViewController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace orbitune {
namespace {

// One AudioSource child is made per slot. A tuning list shorter than this leaves the remaining
// slots silent, and entries past it are not read.
constexpr int SoundSlotCount = 9;

// The samples are interleaved stereo, so the vector holds two values per frame: 0.1 seconds gives
// 4410 frames and 8820 zero samples.
std::shared_ptr<AudioClip> SilentClip(double seconds) {
    const auto frames = static_cast<size_t>(seconds * 44100);
    return std::make_shared<AudioClip>("silence", 44100, 2, std::vector<int16_t>(frames * 2, 0));
}

}  // namespace

GameScene::GameScene(Engine& engine, std::string assetsDir, GameSceneOptions options)
    : _engine(engine), _assetsDir(std::move(assetsDir)), _options(std::move(options)) {
    // Uses the member, because the parameter of nearly the same name has already been moved from.
    _tuning = SceneTuning::Load(_assetsDir + "/scene/tuning.json");
    // The caller's hook changes the tuning before Build reads it, so it can still affect the ring
    // mesh's slot count, the pool size and each placement.
    if (_options.tune) {
        _options.tune(_tuning);
    }
}

// Each object is withdrawn only while the engine still points at this scene's own one. If another
// scene has provided its own in the meantime, that one stays in place; without the withdrawal the
// engine would keep a pointer to memory freed with the members.
GameScene::~GameScene() {
    if (_engine.Get<RenderSettings>() == _renderSettings.get()) {
        _engine.Provide<RenderSettings>(nullptr);
    }
    if (_engine.Get<MeshRegistry>() == _meshes.get()) {
        _engine.Provide<MeshRegistry>(nullptr);
    }
    if (_engine.Get<ShaderRegistry>() == _shaders.get()) {
        _engine.Provide<ShaderRegistry>(nullptr);
    }
}

// A null parent makes a top-level object; otherwise the new object becomes a child of the parent's
// transform.
GameObject* GameScene::Make(const std::string& name, GameObject* parent) {
    return _engine.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
}

// Runs once the caller has set playerDataDir, which several builders read. The registries come
// first. Themes must precede the tunnel, which takes a pipe material from them, and the effects,
// which take the ball colours. The ball precedes the song, which needs its trail, and the song
// precedes the platform, which hands its lane to the song manager. Scenery needs the platform's
// objects, and the screens need the interface, the loader and the skins.
void GameScene::Build() {
    _renderSettings = std::make_unique<RenderSettings>();
    _engine.Provide<RenderSettings>(_renderSettings.get());
    _meshes = std::make_unique<MeshRegistry>();
    GameMeshes::RegisterMeshes(*_meshes, _tuning);
    _engine.Provide<MeshRegistry>(_meshes.get());
    _shaders = std::make_unique<ShaderRegistry>();
    GameMeshes::RegisterShaders(*_shaders);
    _engine.Provide<ShaderRegistry>(_shaders.get());
    BuildCatalogue();
    BuildCamera();
    BuildThemes();
    BuildTunnel();
    BuildEffects();
    BuildSounds();
    BuildInterface();
    BuildBall();
    BuildSong();
    BuildPlatform();
    BuildScenery();
    BuildMask();
    BuildScreens();
    // Last, so trigger tests see where every other fixed step left its objects.
    BuildPhysics();
    // The checks come after every builder because they search the whole scene; run earlier, they
    // would report parts that are simply not made yet.
    CheckRenderers();
    CheckManagers();
}

// The text is logged before it is moved into the list; the other way round, the log would get a
// moved-from string.
void GameScene::ReportAssemblyError(std::string problem) {
    Log::Error(problem);
    _assemblyErrors.push_back(std::move(problem));
}

// An empty result means the assembly is complete. Otherwise all problems follow one introduction,
// separated by semicolons, so two problems read as "...does not start: first; second".
std::string GameScene::AssemblyFailure() const {
    if (_assemblyErrors.empty()) {
        return {};
    }
    std::string line = "The game scene is incomplete, so the game does not start: ";
    for (size_t i = 0; i < _assemblyErrors.size(); ++i) {
        line += (i ? "; " : "") + _assemblyErrors[i];
    }
    return line;
}

namespace {

// A manager is there when it holds its instance, or waits on an inactive object to claim
// it when first shown.
template <class T>
bool HasManager(const Scene& scene, const T* instance) {
    return instance || !scene.FindObjectsOfType<T>(true).empty();
}

}  // namespace

// Goes through all the managers and roles instead of stopping at the first gap, so one start of
// the game names everything that is absent. A new manager that the game cannot do without needs an
// entry here.
void GameScene::CheckManagers() {
    const Scene& scene = _engine.scene();
    struct Part {
        const char* name;
        bool present;
    };
    const std::vector<Part> managers = {
        {"SongsDataUpdater", HasManager(scene, SongsDataUpdater::Instance)},
        {"PlayerSongImporter", HasManager(scene, PlayerSongImporter::Instance)},
        {"ColorPalet", HasManager(scene, ColorPalet::Instance)},
        {"ColorSelector", HasManager(scene, ColorSelector::Instance)},
        {"PipeMaterialChanger", HasManager(scene, PipeMaterialChanger::Instance)},
        {"SkyBoxManager", HasManager(scene, SkyBoxManager::Instance)},
        {"ParticleManager", HasManager(scene, ParticleManager::Instance)},
        {"AudioManager", HasManager(scene, AudioManager::instance)},
        {"UIManager", HasManager(scene, UIManager::Instance)},
        {"ViewController", HasManager(scene, ViewController::Instance)},
        {"NetworkAdManager", HasManager(scene, NetworkAdManager::Instance)},
        {"AnalyticsController", HasManager(scene, AnalyticsController::Instance)},
        {"ReviewPromptManager", HasManager(scene, ReviewPromptManager::instance)},
        {"Player", HasManager(scene, Player::Instance)},
        {"SongManager", HasManager(scene, SongManager::Instance)},
        {"LevelGenerator", HasManager(scene, LevelGenerator::Instance)},
        {"DiskDebugTextController", HasManager(scene, DiskDebugTextController::Instance)},
        {"Loader", HasManager(scene, Loader::instance)},
        {"GameManager", HasManager(scene, GameManager::instance)},
        {"ContentDbManager", HasManager(scene, ContentDbManager::Instance)},
        {"DiskDataLoader", HasManager(scene, DiskDataLoader::Instance)},
        {"SongParticleLoader", HasManager(scene, SongParticleLoader::Instance)},
        {"PlayerSetup", HasManager(scene, PlayerSetup::Instance)},
        {"Plateform", HasManager(scene, Plateform::Instance)},
        {"RunRecorder", HasManager(scene, RunRecorder::Instance)},
        {"ReplayShelf", HasManager(scene, ReplayShelf::Instance)},
    };
    for (const Part& manager : managers) {
        if (!manager.present) {
            ReportAssemblyError("The scene has no " + std::string(manager.name));
        }
    }
    // The screens' own managers come with the layout; a layout that could not be built
    // is reported on its own, over the whole screen.
    if (layout.ok()) {
        for (const Part& manager :
             {Part{"Shop", HasManager(scene, Shop::instance)},
              Part{"ScreenRatioController", HasManager(scene, ScreenRatioController::Instance)}}) {
            if (!manager.present) {
                ReportAssemblyError("The scene has no " + std::string(manager.name));
            }
        }
    }
    // The AdManager is required only when the house ads were asked for, since BuildInterface
    // assembles them under the same option.
    if (_options.houseAds && !HasManager(scene, AdManager::instance)) {
        ReportAssemblyError("The scene has no AdManager (the house ads)");
    }
    // The roles lower layers find through the engine, provided by the managers above and
    // by this assembly.
    const std::vector<Part> roles = {
        {"RunHud", _engine.Get<RunHud>() != nullptr},
        {"FreeDiamondsOffer", _engine.Get<FreeDiamondsOffer>() != nullptr},
        {"ScreenSwitcher", _engine.Get<ScreenSwitcher>() != nullptr},
        {"RunAds", _engine.Get<RunAds>() != nullptr},
        {"RunAnalytics", _engine.Get<RunAnalytics>() != nullptr},
        {"LevelSetup", _engine.Get<LevelSetup>() != nullptr},
        {"SidePipesPaint", _engine.Get<SidePipesPaint>() != nullptr},
        {"PhysicsWorld", _engine.Get<PhysicsWorld>() != nullptr},
        {"RenderSettings", _engine.Get<RenderSettings>() != nullptr},
        {"MeshRegistry", _engine.Get<MeshRegistry>() != nullptr},
        {"ShaderRegistry", _engine.Get<ShaderRegistry>() != nullptr},
    };
    // Roles are judged more strictly than managers: the engine must already hold a provider, and a
    // component merely present on some inactive object does not count.
    for (const Part& role : roles) {
        if (!role.present) {
            ReportAssemblyError("Nothing plays the role " + std::string(role.name));
        }
    }
}

// Compares the names that renderers and materials carry with what the registries hold. Problems
// are grouped by name because many objects share one: when the tuning gives no ring slots, the
// "ring" mesh is not registered, and a pool of 200 disks yields one error about Disk0 and 199
// others instead of 200 errors.
void GameScene::CheckRenderers() {
    // Objects naming each missing mesh or shader, in scene order: one error per name.
    std::vector<std::pair<std::string, std::vector<std::string>>> meshes;
    std::vector<std::pair<std::string, std::vector<std::string>>> shaders;
    // Adds the object to the entry of that name, making the entry at first sight. Appending can
    // move the vector's storage, so the iterator is taken again from the end afterwards. A plain
    // vector with a linear search keeps the names in the order they were met.
    auto note = [](auto& list, const std::string& name, const std::string& object) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& entry) { return entry.first == name; });
        if (it == list.end()) {
            list.push_back({name, {}});
            it = list.end() - 1;
        }
        it->second.push_back(object);
    };
    // The true argument includes inactive objects, which matters because the pool's disks and the
    // arc template are inactive at this point.
    for (Renderer* renderer : _engine.scene().FindObjectsOfType<Renderer>(true)) {
        const std::string& object = renderer->gameObject().name;
        if (renderer->gameObject().GetComponent<ParticleSystem>()) {
            continue;  // drawn by the particle renderer, not as a mesh
        }
        if (!_meshes->Has(renderer->mesh)) {
            note(meshes, renderer->mesh, object);
        }
        // Every material slot is looked at, and an empty slot is passed over. An object whose
        // slots share a missing shader is noted once per slot.
        for (int slot = 0; slot < renderer->materialCount(); ++slot) {
            auto material = renderer->sharedMaterialAt(slot);
            if (material && !_shaders->Has(material->shaderName())) {
                note(shaders, material->shaderName(), object);
            }
        }
    }
    // Builds the start of the sentence with its verb in the right number: one object gives "The
    // renderer of Pipe names", three give "The renderers of Disk0 and 2 others name".
    auto who = [](const std::string& part, const std::vector<std::string>& objects) {
        return objects.size() == 1 ? "The " + part + " of " + objects.front() + " names"
                                   : "The " + part + "s of " + objects.front() + " and " +
                                         std::to_string(objects.size() - 1) + " others name";
    };
    for (const auto& [mesh, objects] : meshes) {
        ReportAssemblyError(who("renderer", objects) + " the mesh \"" + mesh +
                            "\", which does not exist");
    }
    for (const auto& [shader, objects] : shaders) {
        ReportAssemblyError(who("material", objects) + " the shader \"" + shader +
                            "\", which does not exist");
    }
}

// Levels supplied in the options replace the catalogue file. Whichever list is used then passes
// through the designer's edits and the player's songs before it is measured and handed over.
void GameScene::BuildCatalogue() {
    // Packed clips are decoded by the loader when their song is played, off the main
    // thread, and not kept once another song is current.
    CatalogueLoadResult loaded = _options.levels ? CatalogueLoadResult{*_options.levels, {}}
                                                 : CatalogueFile::Load(_assetsDir);
    // Edits are adopted before the player's songs are appended, so only catalogue levels are
    // matched against saved copies.
    AdoptEditedLevels(loaded.levels);
    AddPlayerSongs(loaded.levels);
    // Measured after both steps, since a saved copy or a player's song may hold more disks than
    // the catalogue's levels, and before the list is moved away below. BuildPlatform sizes the
    // disk pool from the result.
    for (const NewLevelData& level : loaded.levels) {
        _longestLevel = std::max(_longestLevel, level.allDiskData.size());
    }
    catalogue = Make("SongsDataUpdater")->AddComponent<SongsDataUpdater>();
    catalogue->allLevelData = std::move(loaded.levels);
    // Songs the player adds while the game runs follow them.
    songImporter = Make("PlayerSongImporter")->AddComponent<PlayerSongImporter>();
    songImporter->dataDir = playerDataDir;
}

// A level the designer saved in the data folder is the one played for its song.
void GameScene::AdoptEditedLevels(std::vector<NewLevelData>& levels) const {
    // Levels given through the options are played exactly as given, so saved copies are not looked
    // up for them.
    if (playerDataDir.empty() || _options.levels) {
        return;
    }
    const LevelEditorFiles files(_assetsDir, playerDataDir);
    for (NewLevelData& level : levels) {
        files.AdoptSavedCopy(level);
    }
}

// Appends the songs kept in the player's data folder. Unlike the designer's edits, they also join
// a list of levels that came through the options.
void GameScene::AddPlayerSongs(std::vector<NewLevelData>& levels) const {
    if (playerDataDir.empty()) {
        return;
    }
    for (NewLevelData& song : PlayerSongLibrary(playerDataDir).LoadAll()) {
        // Names are compared exactly, and against the growing list. A player's song therefore also
        // loses to an earlier player's song of the same name: the first one loaded stays.
        const bool taken = std::any_of(levels.begin(), levels.end(),
                                       [&](const NewLevelData& l) { return l.Name == song.Name; });
        if (taken) {
            Log::Error("Your song \"" + song.Name +
                       "\" has the name of another song; it is left out");
            continue;
        }
        // The player's songs are offered and theirs already.
        song.isDataLoaded = true;
        song.isClipLoadedFromLocal = false;
        levels.push_back(std::move(song));
    }
}

// The tuned position and the look-at point must differ, or the direction between them has no
// length to normalize. When the camera follows the ball, both are meant in the ball controller's
// frame, and BuildBall later copies this position and rotation into the CameraRig.
void GameScene::BuildCamera() {
    GameObject* object = Make("Main Camera");
    object->tag = Camera::kMainCameraTag;
    object->transform().SetLocalPosition(_tuning.cameraPosition);
    glm::vec3 forward = glm::normalize(_tuning.cameraLookAt - _tuning.cameraPosition);
    // Riding on the ball controller the ball's side (+y) is down on the screen.
    glm::vec3 up = _tuning.cameraFollowsBall ? glm::vec3(0, -1, 0) : glm::vec3(0, 1, 0);
    // The left-handed variant makes +z the viewing direction: a camera at (0, 0, -10) looking at
    // the origin gets the forward vector (0, 0, 1).
    object->transform().SetLocalRotation(glm::quatLookAtLH(forward, up));
    camera = object->AddComponent<Camera>();
    camera->fieldOfView = _tuning.cameraFieldOfView;
}

// One ThemeAssets value fills four components on a shared object. The value itself ends with this
// method, so the ring material is kept in a member until BuildPlatform makes the disks.
void GameScene::BuildThemes() {
    ThemeAssets theme = ThemeAssets::Load(_assetsDir + "/themes");
    GameObject* themes = Make("Themes");
    palet = themes->AddComponent<ColorPalet>();
    theme.ApplyTo(*palet);
    selector = themes->AddComponent<ColorSelector>();
    theme.ApplyTo(*selector);
    pipeChanger = themes->AddComponent<PipeMaterialChanger>();
    theme.ApplyTo(*pipeChanger);
    skies = themes->AddComponent<SkyBoxManager>();
    theme.ApplyTo(*skies);
    _ringMaterial = theme.ringMaterial;
}

void GameScene::BuildTunnel() {
    GameObject* pipeObject = Make("Pipe");
    // The tuning's spawn, tap and despawn values are named for y but are used as z, the tunnel's
    // axis. The pipe sits 20 units below the despawn point: a despawn value of -5 puts it at z =
    // -25.
    pipeObject->transform().SetLocalPosition({0.0f, 0.0f, _tuning.NoteDespawnY() - 20.0f});
    // The radius scales x and y and the length scales z, because the tube runs along z.
    pipeObject->transform().SetLocalScale(
        {_tuning.pipeRadius, _tuning.pipeRadius, _tuning.pipeLength});
    // A theme without pipe materials still gets a tunnel, drawn with a plain material of the
    // registered pipe shader.
    std::shared_ptr<Material> first = pipeChanger->allPipeMaterials.empty()
                                          ? std::make_shared<Material>("Orbitune/Pipe")
                                          : pipeChanger->allPipeMaterials.front();
    auto* renderer = pipeObject->AddComponent<Renderer>(first, "pipe");
    auto* pipe = pipeObject->AddComponent<Pipe>();
    // The theme components change the tunnel through these pointers, so they are set here, where
    // the pipe and its renderer first exist.
    pipeChanger->pipe = pipe;
    pipeChanger->pipeMesh = renderer;
    skies->mainPipe = pipeObject;
}

// Makes one burst for each ball colour and adds them in colour order, so entry i of the particle
// list has the colour i of the palette.
void GameScene::BuildEffects() {
    GameObject* effects = Make("ParticleManager");
    particles = effects->AddComponent<ParticleManager>();
    for (int i = 0; i < palet->BallColorsLength(); ++i) {
        GameObject* burst = Make("Burst" + std::to_string(i), effects);
        auto* system = burst->AddComponent<ParticleSystem>();
        system->loop = false;
        system->startColor = palet->GetBallColor(i);
        particles->allParticleSystems.push_back(&burst->transform());
    }
}

void GameScene::BuildSounds() {
    GameObject* audio = Make("AudioManager");
    sounds = audio->AddComponent<AudioManager>();
    for (int slot = 0; slot < SoundSlotCount; ++slot) {
        GameObject* child = Make("Slot" + std::to_string(slot), audio);
        auto* source = child->AddComponent<AudioSource>();
        std::string file = slot < static_cast<int>(_tuning.soundSlots.size())
                               ? _tuning.soundSlots[static_cast<size_t>(slot)]
                               : std::string();
        // The silent clip goes in first, so that a slot has a clip even when the tuning names no
        // file for it or the options turn sound clips off.
        source->SetClip(SilentClip(0.1));
        if (!file.empty() && _options.soundClips) {
            sounds->SetSlotFile(slot, _assetsDir + "/" + file);
        }
    }
}

// Has to run before BuildScreens, which passes the UIManager and the ViewController to the layout
// builder.
void GameScene::BuildInterface() {
    GameObject* interface = Make("Interface");
    ui = interface->AddComponent<UIManager>();
    view = interface->AddComponent<ViewController>();
    ads = interface->AddComponent<NetworkAdManager>();
    analytics = interface->AddComponent<AnalyticsController>();
    interface->AddComponent<AppOpenAdController>();
    GameObject* services = Make("Services");
    auto* review = services->AddComponent<ReviewPromptManager>();
    // The listener holds a bare pointer to the review manager, so that component must stay alive
    // for as long as the UIManager can raise the event.
    ui->ReviewPromptRequested.AddListener([review] { review->showReviewPopUp(); });
    services->AddComponent<UserConcent>();
    services->AddComponent<PushNotificationManager>();
    services->AddComponent<LeaderboardClient>();
    Make("NotificationManager", services)->AddComponent<NotificationManager>();
    if (_options.houseAds) {
        houseAds = HouseAdsAssembly::Build(_engine.scene(), *interface, _engine.Get<Settings>());
    }
}

// The Player object is a pivot on the tunnel's axis, and the visible skins are its children, set
// off along its y by the orbit radius. Turning the pivot about z therefore carries the ball around
// the wall: with a radius of 0.7 and an angle of 180 degrees, a skin at (0, 0.7, 0) ends up at (0,
// -0.7, 0).
void GameScene::BuildBall() {
    ball = Make("Player");
    ball->tag = "Player";
    ball->transform().SetLocalPosition({0.0f, 0.0f, _tuning.NoteDespawnY()});
    ball->transform().SetLocalEulerAngles({0.0f, 0.0f, _tuning.ballStartAngle});
    BallSkins skinList = BallSkins::Load(_assetsDir + "/balls/skins.json");
    skins = skinList.Build(_engine.scene(), ball->transform());
    // Prices are kept in the order of the skin list, and WireBallShops later gives them to the
    // shops in that same order.
    for (const BallSkins::Skin& skin : skinList.skins) {
        _skinPrices.push_back(skin.price);
    }
    for (PlayerCollider* skin : skins) {
        skin->transform().SetLocalPosition({0.0f, _tuning.ballOrbitRadius, 0.0f});
        skin->transform().SetLocalScale(glm::vec3(_tuning.ballScale));
    }
    // The trail is the ball's last child: skin changes leave it alone.
    GameObject* trail = Make("Trail", ball);
    trail->transform().SetLocalPosition({0.0f, _tuning.ballOrbitRadius, 0.0f});
    // The trail is kept in a member for BuildSong, which hands it to the GameManager.
    _trail = trail->AddComponent<ParticleSystem>();
    player = ball->AddComponent<Player>();
    if (_tuning.cameraFollowsBall && camera) {
        // Added after the Player, so it follows the turn the Player makes in LateUpdate.
        auto* rig = camera->gameObject().AddComponent<CameraRig>();
        rig->target = &ball->transform();
        rig->offset = _tuning.cameraPosition;
        // The rotation set in BuildCamera becomes the rig's fixed turn relative to the ball.
        // Changing the camera's rotation after this point would not reach the rig.
        rig->turn = camera->transform().localRotation();
    }
    player->MovingObject = ball;
    // The same tuned angle was given to the transform above; the two must agree, or the Player's
    // idea of its starting angle differs from where the ball is shown.
    player->startAngle = _tuning.ballStartAngle;
    player->allPlayerColliders = skins;
    BuildGhost();
}

// Repeats the ball's geometry, a pivot with a body set off by the orbit radius and the same start
// angle and scale, so the ghost runs on the same circle. The position is copied from the ball,
// which must be placed already.
void GameScene::BuildGhost() {
    GameObject* pivot = Make("Ghost");
    pivot->transform().SetLocalPosition(ball->transform().localPosition());
    pivot->transform().SetLocalEulerAngles({0.0f, 0.0f, _tuning.ballStartAngle});
    ghost = pivot->AddComponent<GhostBall>();
    ghost->startAngle = _tuning.ballStartAngle;
    ghost->body = Make("GhostBody", pivot);
    ghost->body->transform().SetLocalPosition({0.0f, _tuning.ballOrbitRadius, 0.0f});
    ghost->body->transform().SetLocalScale(glm::vec3(_tuning.ballScale));
    auto material = std::make_shared<Material>("Orbitune/Arc", "Ghost");
    material->SetMainColor(Color(0.78f, 0.92f, 1.0f, 0.38f));
    // The colour's alpha is 0.38, so the ghost has to be drawn in the transparent queue to blend
    // with what lies behind it.
    material->SetRenderQueue(Material::kTransparentQueue);
    ghost->body->AddComponent<Renderer>(material, "sphere");
}

// The song manager, the level generator, the debug trace, the loader and the particle loader all
// get the same AudioSource, so they follow one playback. The preview has a source of its own and
// can be loaded without touching the song's clip.
void GameScene::BuildSong() {
    song = Make("SongPlayer")->AddComponent<AudioSource>();
    preview = Make("PreviewPlayer")->AddComponent<AudioSource>();
    GameObject* managers = Make("SongManager");
    songManager = managers->AddComponent<SongManager>();
    songManager->audioSource = song;
    songManager->noteSpawnY = _tuning.noteSpawnY;
    songManager->noteTapY = _tuning.noteTapY;
    levelGenerator = Make("LevelGenerator")->AddComponent<LevelGenerator>();
    levelGenerator->audioSource = song;
    debugTrace = Make("DiskDebugText")->AddComponent<DiskDebugTextController>();
    debugTrace->songSource = song;
    loader = Make("Loader")->AddComponent<Loader>();
    loader->audioSource = song;
    loader->audioSource_clip = preview;
    // Without a data folder there are no player songs to find, and the loader keeps its own
    // default base.
    if (!playerDataDir.empty()) {
        loader->playerSongsBase = FileUrlForFolder(PlayerSongLibrary(playerDataDir).folder());
    }
    game = Make("GameManager")->AddComponent<GameManager>();
    game->Player_trail = _trail;

    GameObject* contentDb = Make("ContentDb");
    contentDb->AddComponent<ContentDbManager>();
    contentDb->AddComponent<DiskDataLoader>();
    particleLoader = contentDb->AddComponent<SongParticleLoader>();
    particleLoader->audioSource = song;
    // Nothing plays the song's particle effect yet.
    GameObject* songParticle = Make("SongParticle", contentDb);
    // The object is switched off while the particle system is added and told not to play on awake,
    // and switched on only afterwards, so the system does not wake with that flag still at its
    // default.
    songParticle->SetActive(false);
    particleLoader->songParticle = songParticle->AddComponent<ParticleSystem>();
    particleLoader->songParticle->playOnAwake = false;
    songParticle->SetActive(true);
    playerSetup = Make("PlayerSetup")->AddComponent<PlayerSetup>();
    // Both sources are listed, the song's and the preview's, so the music setup covers whichever
    // is playing.
    playerSetup->musicSources = {song, preview};
    recorder = Make("RunRecorder")->AddComponent<RunRecorder>();
    shelf = recorder->gameObject().AddComponent<ReplayShelf>();
}

// Makes the pool of ring disks once, under FlyingObjects, and shares it with the lane. The song
// manager, the level generator and the platform all get this one lane.
void GameScene::BuildPlatform() {
    GameObject* platformObject = Make("Plateform");
    flying = Make("FlyingObjects");
    GameObject* laneObject = Make("PrimaryLane", platformObject);
    lane = laneObject->AddComponent<Lane>();
    // Room for the longest level of the catalogue; a longer one arriving later grows the
    // pool during its preparation.
    const int poolSize = _options.poolSize
                             ? *_options.poolSize
                             : std::max(_tuning.poolSize, static_cast<int>(_longestLevel));
    // With a tuned size of 200 and a longest level of 350 disks, 350 are made. A size given in the
    // options wins over both numbers, even when it is smaller.
    for (int i = 0; i < poolSize; ++i) {
        GameObject* diskObject = Make("Disk" + std::to_string(i), flying);
        // Switched off before its components are added, so a pooled disk stays idle until
        // something activates it.
        diskObject->SetActive(false);
        // The ring mesh has an outer radius of 1 and an inner one of 0.8, so at a ring radius of 5
        // the band spans 4 to 5 units from the axis.
        diskObject->transform().SetLocalScale(glm::vec3(_tuning.ringRadius));
        // With a theme ring material the disks share that one; without it each disk gets a
        // material of its own.
        auto* ring = diskObject->AddComponent<Renderer>(
            _ringMaterial ? _ringMaterial : std::make_shared<Material>("Orbitune/Ring"), "ring");
        diskObject->AddComponent<Note>();
        diskObject->AddComponent<DiskCollisionControl>();
        auto* disk = diskObject->AddComponent<Disk>();
        // The index equals the disk's place in the pool, so the two must be kept in step if the
        // pool is reordered or grown.
        disk->index = i;
        // The whole ring is a single mesh, yet the list has an entry per slot: with 24 slots it
        // holds the same renderer 24 times, so a lookup by slot number finds it whichever slot is
        // asked for.
        disk->meshRenderers.assign(static_cast<size_t>(_tuning.ringSlots), ring);
        pool.push_back(disk);
    }
    lane->notes = pool;
    songManager->lanes = {lane};
    levelGenerator->allLanes = {lane};

    platform = platformObject->AddComponent<Plateform>();
    platform->parent = flying;
    platform->player = &ball->transform();
    platform->primaryLane = lane;
    // The slots start as null pointers, and the tuning sets how many there are.
    platform->go.assign(static_cast<size_t>(_tuning.platformSlots), nullptr);
}

// Uses the platform and the FlyingObjects parent, so BuildPlatform must have run.
void GameScene::BuildScenery() {
    std::vector<GameObject*> sidePipes;
    for (size_t i = 0; i < _tuning.sidePipes.size(); ++i) {
        const auto& placement = _tuning.sidePipes[i];
        // Names count from 1, so SidePipe1 is the one the platform knows as pipe1.
        GameObject* side = Make("SidePipe" + std::to_string(i + 1));
        side->transform().SetLocalPosition(placement.position);
        side->transform().SetLocalScale({placement.radius, placement.radius, placement.length});
        side->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/SidePipe"), "sidePipe");
        sidePipes.push_back(side);
    }
    // The platform takes the first two side pipes only. Further ones are still drawn, and with
    // fewer than two the missing pointer is null.
    platform->pipe1 = sidePipes.size() > 0 ? sidePipes[0] : nullptr;
    platform->pipe2 = sidePipes.size() > 1 ? sidePipes[1] : nullptr;

    GameObject* decorations = Make("Decorations");
    for (const auto& placement : _tuning.decorations) {
        GameObject* decoration = Make("Decoration", decorations);
        decoration->transform().SetLocalPosition(placement.position);
        // A hoop's scale is relative to the tunnel: its mesh has a radius of 0.93, so scale 1 in a
        // pipe of radius 5 puts it at 4.65, just inside the wall.
        decoration->transform().SetLocalScale(glm::vec3(placement.scale * _tuning.pipeRadius));
        // A spinner's scale is taken as it stands, replacing the tunnel-relative one set above.
        // Any kind other than "spinner" becomes a hoop.
        if (placement.kind == "spinner") {
            decoration->transform().SetLocalScale(glm::vec3(placement.scale));
            decoration->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Decoration"),
                                               "spinner");
            decoration->AddComponent<Rotate>();
        } else {
            decoration->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Decoration"),
                                               "decorRing");
            decoration->AddComponent<DiskRotator>();
        }
    }

    for (int i = 0; i < _tuning.diamondCount; ++i) {
        GameObject* diamond = Make("Diamond" + std::to_string(i), flying);
        // Each diamond is turned 137.5 degrees from the one before, which gives 0, 137.5, 275 and
        // then 412.5, the same as 52.5. Neighbours land on different sides of the tunnel, and
        // small changes in the count leave no straight rows.
        float angle = glm::radians(static_cast<float>(i) * 137.5f);
        diamond->transform().SetLocalPosition(
            {_tuning.diamondRadius * std::cos(angle), _tuning.diamondRadius * std::sin(angle),
             _tuning.diamondStartZ + _tuning.diamondSpacing * static_cast<float>(i)});
        diamond->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Diamond"), "diamond");
        diamond->AddComponent<Diamond>();
    }
}

void GameScene::BuildMask() {
    GameObject* controller = Make("MaskController");
    GameObject* mask = Make("Mask", controller);
    mask->tag = InvisibleCollider::MaskTag;
    // Placed 10 units further along z than the despawn point, on the tunnel's axis.
    mask->transform().SetLocalPosition({0.0f, 0.0f, _tuning.NoteDespawnY() + 10.0f});
    mask->transform().SetLocalScale(glm::vec3(_tuning.ringRadius));
    mask->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Mask"), "mask");
    mask->AddComponent<MaskObject>();
    mask->AddComponent<MaskCollision>();
    auto* volume = mask->AddComponent<SphereCollider>();
    // A trigger reports overlaps without pushing anything, which is what the mask's collision
    // component needs.
    volume->isTrigger = true;
    auto* positions = controller->AddComponent<MaskPositionController>();
    positions->maskModel = &mask->transform();
    // The model has to be assigned before the switch, and the mask starts switched off.
    positions->SwitchMask(false);

    // The authoring tool's arc template: a copy of it makes each of the 72 arcs.
    GameObject* arcs = Make("ArcRing");
    arcs->transform().SetLocalPosition({0.0f, 0.0f, _tuning.noteSpawnY});
    GameObject* arcTemplate = Make("Arc", arcs);
    // The template stays inactive because it only serves as the source for copies.
    arcTemplate->SetActive(false);
    // The layer is set by number here; BuildPhysics gives that number the name MaskCollision uses
    // for it.
    arcTemplate->layer = _arcLayer;
    auto* arcRenderer =
        arcTemplate->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Arc"), "arc");
    arcTemplate->AddComponent<BoxCollider>()->isTrigger = true;
    // The collider is tied to the renderer of its own template, the one to act on for this arc.
    arcTemplate->AddComponent<InvisibleCollider>()->targetMeshRenderer = arcRenderer;
    arcs->AddComponent<ArcCreator>()->arcTemplate = arcTemplate;
}

// Builds the screens from the layout file, then adds what depends on them or is drawn over them. A
// failed layout does not end the assembly: the remaining steps still run, and the problem screen
// shows the reasons.
void GameScene::BuildScreens() {
    UiLayoutBuilder builder(_engine.scene());
    const std::string layoutFile = _assetsDir + "/ui/layout.json";
    layout = builder.BuildFile(layoutFile, {view, ui, loader});
    if (!layout.ok()) {
        Log::Error("The game's screens could not be built from " + layoutFile +
                   "; the window says so and nothing can be played");
        // A layout can fail without naming a reason, so one is added, and the log and the problem
        // screen have something to show.
        if (layout.errors.empty()) {
            layout.errors.push_back("it gave no screens");
        }
        for (const std::string& problem : layout.errors) {
            Log::Error("Layout: " + problem);
        }
        layoutProblem = Make("LayoutProblem")->AddComponent<LayoutProblemScreen>();
        layoutProblem->Show(layout.errors, layoutFile, playerDataDir);
    }
    // Comes after the layout, which brings the shops and their demo balls, and after BuildBall,
    // which filled the skins and prices.
    WireBallShops();
    watch = Make("ReplayWatch")->AddComponent<ReplayWatch>();
    watch->dataDir = playerDataDir;
    watch->bestButton = layout.Find("PlayScreen/Content/Watch_Button");
    // The feed's video view: a card under the finish screen's buttons.
    if (GameObject* finish = layout.Find("GameFinishScreen/Content")) {
        houseAds.PlaceFeedView(*finish);
    }
    // The ads the network shows, drawn over every screen.
    auto* overlay = Make("AdOverlay")->AddComponent<ads::AdOverlay>();
    overlay->creativeArea()->AddComponent<AdCreative>();
    // The two escaped bytes are the UTF-8 form of a middle dot. The space after them ends the
    // second escape, which would otherwise swallow any hex digit that followed.
    overlay->bannerText()->text = "Ad  \xC2\xB7  Orbitune plays better with friends";
    // The store's review sheet and the consent form, over everything else.
    Make("ReviewSheet")->AddComponent<review::ReviewSheet>();
    Make("ConsentForm")->AddComponent<consent::ConsentFormView>();
}

// Gives each demo ball the looks of the real skins and each shop their prices. The material and
// mesh lists run parallel to the skins, so the same index means the same skin in all of them.
void GameScene::WireBallShops() {
    for (DemoBall* demo : _engine.scene().FindObjectsOfType<DemoBall>(true)) {
        auto* renderer = demo->gameObject().GetComponent<Renderer>();
        if (!renderer) {
            renderer = demo->gameObject().AddComponent<Renderer>();
        }
        // Anything already in the lists is dropped first, since leftover entries would shift the
        // indices away from the skins.
        demo->allMaterials.clear();
        demo->allMeshes.clear();
        for (PlayerCollider* skin : skins) {
            const auto* look = skin->gameObject().GetComponent<Renderer>();
            // A skin without a renderer still adds an entry, a null material with the sphere mesh,
            // so the skins after it keep their places.
            demo->allMaterials.push_back(look ? look->sharedMaterial() : nullptr);
            demo->allMeshes.push_back(look ? look->mesh : std::string("sphere"));
        }
        // The first skin until the shop selects one.
        if (!demo->allMeshes.empty()) {
            renderer->mesh = demo->allMeshes.front();
            renderer->SetMaterial(demo->allMaterials.front());
        }
    }
    // Inactive shops are included, because a screen that is not open yet needs its prices as well.
    for (Shop* shop : _engine.scene().FindObjectsOfType<Shop>(true)) {
        shop->Price.assign(_skinPrices.begin(), _skinPrices.end());
    }
}

void GameScene::BuildPhysics() {
    auto* physics = Make("Physics")->AddComponent<PhysicsWorld>();
    // Names the layer that BuildMask put the arc template on, so both must use the same member for
    // the number.
    physics->SetLayerName(_arcLayer, MaskCollision::ArcLayerName);
}

}  // namespace orbitune
