#include "app/PlatformServices.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshRegistry.h"
#include "platform/Renderer.h"
#include "platform/Settings.h"
#include "platform/ShaderRegistry.h"
#include "scene/GameScene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orbitune::testing {
namespace {

TEST(GameSceneAssembly, EveryRendererNamesAMeshAndShadersThatExist) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "assembly-data";
    std::filesystem::remove_all(dataDir);
    const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    Settings settings;
    settings.SetAssetsDir(assets);
    settings.LoadFile(assets + "/settings.json");
    Engine engine;
    PlatformServices services(engine, settings, PlatformServices::Options{dataDir.string(), false});
    LogCapture log;
    GameScene scene(engine, assets);
    scene.Build();
    EXPECT_TRUE(scene.assemblyErrors().empty()) << scene.assemblyErrors().front();
    EXPECT_EQ(engine.Get<MeshRegistry>(), &scene.meshes());
    for (const char* mesh :
         {"pipe", "ring", "diamond", "sidePipe", "decorRing", "spinner", "sphere", "glass_orb",
          "sphere_ringed", "cube_rounded", "star", "owl", "fox", "robot"}) {
        const MeshData* data = scene.meshes().Find(mesh);
        ASSERT_NE(data, nullptr) << mesh;
        EXPECT_FALSE(data->empty()) << mesh;
    }

    // A renderer that names a mesh nobody registered is an error of the assembly.
    GameObject* stray = engine.scene().CreateObject("Stray");
    stray->SetActive(false);
    stray->AddComponent<Renderer>(std::make_shared<Material>("Orbitune/Nothing"), "robot2");
    scene.CheckRenderers();
    ASSERT_EQ(scene.assemblyErrors().size(), 2u);
    EXPECT_TRUE(
        log.Contains("The renderer of Stray names the mesh \"robot2\", which does not exist"));
    EXPECT_TRUE(log.Contains(
        "The material of Stray names the shader \"Orbitune/Nothing\", which does not exist"));
    engine.Shutdown();
}

}  // namespace
}  // namespace orbitune::testing
