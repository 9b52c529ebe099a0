#pragma once

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/RenderSettings.h"
#include "platform/Renderer.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"
#include "themes/ColorSetData.h"
#include "themes/PipeMaterialChanger.h"
#include "themes/SkyBoxManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orbitune::testing {

// A small theme scene: a real preferences file, the palette, the colour selector with
// a list of sets, the pipe material changer with two pipe materials on a pipe
// renderer, the sky manager with two skies, a main camera and the render settings.
// Ball colour i is (i / 10, 0, 0) and obstacle colour i is (0, i / 10, 0), so a colour
// read back names its index.
class ThemesFixture : public ::testing::Test {
  public:
    static Color Ball(int i) { return Color(i / 10.0f, 0.0f, 0.0f, 1.0f); }
    static Color Obstacle(int i) { return Color(0.0f, i / 10.0f, 0.0f, 1.0f); }

    // Set i: ball colour i, obstacles i + 1 and i + 2, pipe material i % 2, no sky.
    static std::shared_ptr<ColorSetData> Sets(int count) {
        auto data = std::make_shared<ColorSetData>();
        for (int i = 0; i < count; ++i) {
            data->Add(ColorSet{i, i + 1, i + 2, i % 2, -1});
        }
        return data;
    }

  protected:
    std::filesystem::path storePath =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
        ("ThemesTest_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    PlayerPrefs prefs;
    Engine engine;
    RenderSettings renderSettings;
    ColorPalet* palet = nullptr;
    ColorSelector* selector = nullptr;
    PipeMaterialChanger* pipeChanger = nullptr;
    Renderer* pipeRenderer = nullptr;
    SkyBoxManager* skies = nullptr;
    Camera* camera = nullptr;
    GameObject* mainPipe = nullptr;

    void SetUp() override {
        RemoveStore();
        prefs.Open(storePath.string());
        engine.Provide<PlayerPrefs>(&prefs);
        engine.Provide<RenderSettings>(&renderSettings);

        GameObject* cameraObject = engine.scene().CreateObject("Main Camera");
        cameraObject->tag = Camera::kMainCameraTag;
        camera = cameraObject->AddComponent<Camera>();

        palet = engine.scene().CreateObject("ColorPalet")->AddComponent<ColorPalet>();
        for (int i = 0; i < 10; ++i) {
            palet->ballColors.push_back(Ball(i));
            palet->pipeColor.push_back(Ball(i));
            palet->playerTrailColor.push_back(Ball(i));
            palet->obstaclesColors.push_back(Obstacle(i));
        }

        selector = engine.scene().CreateObject("ColorSelector")->AddComponent<ColorSelector>();
        selector->allColorSetData = Sets(4);

        mainPipe = engine.scene().CreateObject("Pipe");
        pipeRenderer = mainPipe->AddComponent<Renderer>();
        pipeChanger =
            engine.scene().CreateObject("PipeMaterialChanger")->AddComponent<PipeMaterialChanger>();
        pipeChanger->pipeMesh = pipeRenderer;
        pipeChanger->allPipeMaterials = {std::make_shared<Material>("Orbitune/Pipe", "Pipe0"),
                                         std::make_shared<Material>("Orbitune/Pipe", "Pipe1")};
        pipeRenderer->SetSharedMaterial(pipeChanger->allPipeMaterials[0]);

        skies = engine.scene().CreateObject("SkyBoxManager")->AddComponent<SkyBoxManager>();
        skies->mainPipe = mainPipe;
        skies->skyBoxes = {std::make_shared<Material>("Orbitune/SkyGradient", "Sky0"),
                           std::make_shared<Material>("Orbitune/SkyStars", "Sky1")};
    }

    void TearDown() override {
        engine.Shutdown();
        prefs.Close();
        RemoveStore();
    }

    int StoredIndex() const { return prefs.GetInt("ColorSetIndex", -99); }

  private:
    void RemoveStore() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(storePath.string() + suffix);
        }
    }
};

}  // namespace orbitune::testing
