#include "content/SongsDataUpdater.h"
#include "gameplay/Disk.h"
#include "gameplay/Player.h"
#include "gameplay/RunAds.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshRegistry.h"
#include "platform/Renderer.h"
#include "platform/ShaderRegistry.h"
#include "platform/Transform.h"
#include "scene/GameScene.h"
#include "support/LaunchedGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orbitune::testing {
namespace {

// The whole game assembled; no frame is run.
using GameSceneAssembly = LaunchedGameTest;

TEST_F(GameSceneAssembly, EveryRendererNamesAMeshAndShadersThatExist) {
    LogCapture log;
    Launch();
    EXPECT_TRUE(scene->assemblyErrors().empty()) << scene->assemblyErrors().front();
    EXPECT_EQ(engine->Get<MeshRegistry>(), &scene->meshes());
    for (const char* mesh :
         {"pipe", "ring", "diamond", "sidePipe", "decorRing", "spinner", "sphere", "glass_orb",
          "sphere_ringed", "cube_rounded", "star", "owl", "fox", "robot"}) {
        const MeshData* data = scene->meshes().Find(mesh);
        ASSERT_NE(data, nullptr) << mesh;
        EXPECT_FALSE(data->empty()) << mesh;
    }

    // A renderer that names a mesh nobody registered is an error of the assembly.
    GameObject* stray = engine->scene().CreateObject("Stray");
    stray->SetActive(false);
    stray->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Nothing"), "robot2");
    scene->CheckRenderers();
    ASSERT_EQ(scene->assemblyErrors().size(), 2u);
    EXPECT_TRUE(
        log.Contains("The renderer of Stray names the mesh \"robot2\", which does not exist"));
    EXPECT_TRUE(log.Contains(
        "The material of Stray names the shader \"Orbitune/Nothing\", which does not exist"));
}

TEST_F(GameSceneAssembly, OptionsStandInForTheCatalogueTuneTheSceneAndLeaveOutParts) {
    NewLevelData level;
    level.Name = "Thirty";
    level.NoteTime = 1.0f;
    level.isDataLoaded = true;
    for (int i = 0; i < 30; ++i) {
        NewDiskData disk;
        disk.timeStamp = 2.0f + static_cast<float>(i);
        level.allDiskData.push_back(disk);
    }
    sceneOptions.levels = std::vector<NewLevelData>{level};
    sceneOptions.tune = [](SceneTuning& tuning) {
        tuning.poolSize = 12;
        tuning.ballStartAngle = 30.0f;
    };
    sceneOptions.soundClips = false;
    sceneOptions.houseAds = false;
    Launch();

    EXPECT_TRUE(scene->assemblyErrors().empty()) << scene->assemblyErrors().front();
    ASSERT_EQ(scene->catalogue->allLevelData.size(), 1u);
    EXPECT_EQ(scene->catalogue->allLevelData.front().Name, "Thirty");
    // Room for the longest level still wins over a smaller tuned pool.
    EXPECT_EQ(scene->pool.size(), 30u);
    EXPECT_FLOAT_EQ(scene->player->startAngle, 30.0f);
    EXPECT_FLOAT_EQ(scene->ball->transform().localEulerAngles().z, 30.0f);
    EXPECT_EQ(scene->houseAds.manager, nullptr);
    EXPECT_EQ(engine->scene().Find("HouseAds"), nullptr);
    for (AudioSource* slot : engine->scene().FindObjectsOfType<AudioSource>(true)) {
        if (slot->gameObject().name.rfind("Slot", 0) == 0) {
            ASSERT_NE(slot->clip(), nullptr);
            EXPECT_EQ(slot->clip()->name(), "silence") << slot->gameObject().name;
        }
    }
}

// Sectors of a ring mesh: the distinct angles of its camera face's outer edge.
int RingSectorsOf(const MeshData& ring) {
    int outerEdge = 0;
    for (const MeshData::Vertex& v : ring.vertices) {
        if (v.normal.z < -0.5f && v.uv.y == 1.0f) {
            ++outerEdge;
        }
    }
    return outerEdge - 1;  // the seam's two ends are one angle
}

// The slot count is read from the tuning by the ring mesh and by every disk, so the
// drawn sectors and the judged slots cannot drift apart.
TEST_F(GameSceneAssembly, TheRingMeshAndTheDisksTakeTheirSlotCountFromTheTuning) {
    int sectorsPerSlot = 0;
    for (int slots : {72, 36, 0}) {
        SCOPED_TRACE(slots);
        sceneOptions.tune = [slots](SceneTuning& tuning) { tuning.ringSlots = slots; };
        sceneOptions.poolSize = 4;
        sceneOptions.soundClips = false;
        sceneOptions.houseAds = false;
        LogCapture log;
        Launch();
        for (const Disk* disk : scene->pool) {
            EXPECT_EQ(disk->meshRenderers.size(), static_cast<size_t>(slots));
        }
        const MeshData* ring = scene->meshes().Find("ring");
        if (slots == 0) {
            // No ring without its slot count: the assembly names every disk's missing mesh.
            EXPECT_EQ(ring, nullptr);
            EXPECT_TRUE(log.Contains(
                "The renderers of Disk0 and 3 others name the mesh \"ring\", which does not "
                "exist"));
        } else {
            ASSERT_NE(ring, nullptr);
            EXPECT_TRUE(scene->assemblyErrors().empty()) << scene->assemblyErrors().front();
            ASSERT_EQ(RingSectorsOf(*ring) % slots, 0);
            if (sectorsPerSlot == 0) {
                sectorsPerSlot = RingSectorsOf(*ring) / slots;
            }
            EXPECT_EQ(RingSectorsOf(*ring), sectorsPerSlot * slots);
        }
    }
}

// A manager or a role missing from the scene is an error of the assembly, named, not a
// call site that skips its work in silence.
TEST(GameSceneCompleteness, AMissingManagerOrRoleIsNamed) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "assembly-managers";
    std::filesystem::remove_all(dataDir);
    const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    Settings settings;
    settings.SetAssetsDir(assets);
    settings.LoadFile(assets + "/settings.json");
    Engine engine;
    PlatformServices services(engine, settings, PlatformServices::Options{dataDir.string(), false});
    GameSceneOptions options;
    options.soundClips = false;
    options.houseAds = false;  // left out on purpose: no AdManager is expected
    GameScene scene(engine, assets, std::move(options));
    LogCapture log;
    scene.Build();
    ASSERT_TRUE(scene.assemblyErrors().empty()) << scene.assemblyErrors().front();
    EXPECT_EQ(scene.AssemblyFailure(), "");

    engine.scene().Destroy(engine.scene().Find("GameManager"));
    engine.scene().Destroy(engine.scene().Find("AudioManager"));
    engine.RunFrame(1.0 / 60.0);  // destruction lands at the end of the frame
    engine.Provide<RunAds>(nullptr);
    scene.CheckManagers();
    const std::vector<std::string> expected = {"The scene has no AudioManager",
                                               "The scene has no GameManager",
                                               "Nothing plays the role RunAds"};
    EXPECT_EQ(scene.assemblyErrors(), expected);
    for (const std::string& line : expected) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    EXPECT_EQ(scene.AssemblyFailure(),
              "The game scene is incomplete, so the game does not start: The scene has no "
              "AudioManager; The scene has no GameManager; Nothing plays the role RunAds");
    engine.Shutdown();
}

// The game's own launch, with a scene tuning that lacks the ring's slot count among its
// assets: the scene has no ring mesh, so the launch names what is missing and exits with
// status 1 instead of playing with rings that are never drawn.
TEST(GameSceneCompleteness, ALaunchOfAnIncompleteSceneNamesWhatIsMissingAndFails) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(ORBITUNE_TEST_BINARY_DIR) / "assembly-launch";
    fs::remove_all(root);
    const fs::path assets = fs::path(ORBITUNE_SOURCE_DIR) / "assets";
    const fs::path broken = root / "assets";
    fs::create_directories(broken / "scene");
    for (const auto& entry : fs::directory_iterator(assets)) {
        if (entry.path().filename() != "scene") {
            fs::create_directory_symlink(entry.path(), broken / entry.path().filename());
        }
    }
    nlohmann::json tuning = nlohmann::json::parse(std::ifstream(assets / "scene" / "tuning.json"));
    tuning.erase("ringSlots");
    std::ofstream(broken / "scene" / "tuning.json") << tuning.dump();

    for (const char* mode : {"--headless --frames 5", "--autoplay --song 0"}) {
        SCOPED_TRACE(mode);
        const std::string command = "'" + std::string(ORBITUNE_EXE) + "' " + mode +
                                    " --assets-dir '" + broken.string() + "' --data-dir '" +
                                    (root / "data").string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[512];
        while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) {
            output.append(chunk, n);
        }
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        EXPECT_NE(output.find("The game scene is incomplete, so the game does not start: The "
                              "renderers of Disk0 and "),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("others name the mesh \"ring\", which does not exist"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("headless: ran"), std::string::npos) << output;
        EXPECT_EQ(output.find("summary:"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace orbitune::testing
