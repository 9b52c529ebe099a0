/*
 * Checks how the pipe and the sky take on a theme. PipeMaterialChanger picks a material by the
 * change count kept in prefs under "temp" and recolours the renderer's own instance, either at
 * once or by a sweep that moves "_SplitPoint" every frame until "_ColorB" catches up with
 * "_ColorA". SkyBoxManager keeps the sky, the camera's clear mode and the main pipe's visibility
 * in step. Frames are run by hand, so sweep lengths can be checked to the exact frame.
 */
#include "support/ThemesFixture.h"

#include "gameplay/Pipe.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <glm/vec4.hpp>

using namespace orbitune;
using orbitune::testing::ThemesFixture;

namespace {

class PipeMaterialChangerTest : public ThemesFixture {
  protected:
    // Frames run after the call until "_ColorB" shows the new colour.
    int FramesUntilColorB(const Color& newColor, int limit = 200) {
        auto material = pipeRenderer->material();
        // A frame runs before each look, so the smallest answer is 1, even when the colour was
        // already there. A sweep that never ends gives -1 instead of hanging the test.
        for (int frame = 1; frame <= limit; ++frame) {
            engine.RunFrame(1.0 / 60);
            if (material->GetColor("_ColorB") == newColor) {
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(PipeMaterialChangerTest, MaterialsAlternateWhateverTheIndexAndCountInTemp) {
    Pipe* pipe = mainPipe->AddComponent<Pipe>();
    pipeChanger->pipe = pipe;
    std::vector<std::string> shown;
    // The repeated 1 and the odd 5 show that the index is only recorded. The count before each
    // call (0, 1, 2) decides, by being even or odd, which material appears.
    for (int index : {1, 1, 5}) {
        pipeChanger->ChangePipeMaterial(index);
        shown.push_back(pipeRenderer->sharedMaterial()->name());
        EXPECT_EQ(pipeChanger->currentPipeMaterialIndex, index);
        // The scrolling pipe works on the renderer's own instance, stopped.
        EXPECT_EQ(pipe->PipeMaterial, pipeRenderer->material());
        EXPECT_EQ(pipeRenderer->material()->GetVector("_ScrollSpeed"), glm::vec4(0.0f));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Pipe0", "Pipe1", "Pipe0"}));
    EXPECT_EQ(prefs.GetInt("temp"), 3);
}

TEST_F(PipeMaterialChangerTest, WithoutAnimationBothColoursChangeAndTheSplitStays) {
    auto material = pipeRenderer->material();
    // An arbitrary marker value: finding it unchanged afterwards shows that the direct path does
    // not write the split.
    material->SetFloat("_SplitPoint", 123.0f);
    pipeChanger->ChangePipeMaterialColor(3, false);
    EXPECT_EQ(material->GetColor("_ColorA"), Ball(3));
    EXPECT_EQ(material->GetColor("_ColorB"), Ball(3));
    EXPECT_EQ(material->GetFloat("_SplitPoint"), 123.0f);
    // The asset itself is never recoloured.
    EXPECT_FALSE(pipeChanger->allPipeMaterials[0]->HasColor("_ColorA"));
}

// finalSplit is a whole number of steps of speed, so it can overshoot: 42 steps of 7 reach 294,
// which is not enough, and the 43rd gives 301.
struct SweepCase {
    float speed;
    int frames;
    float finalSplit;
};

TEST_F(PipeMaterialChangerTest, ASweepTakesOneStepPerFrame) {
    for (SweepCase c : {SweepCase{10.0f, 30, 300.0f}, SweepCase{7.0f, 43, 301.0f}}) {
        pipeChanger->colorAnimationSpeed = c.speed;
        auto material = pipeRenderer->material();
        // Both cases sweep to the same colour, so "_ColorB" is put back first; otherwise the
        // second case would find it after one frame.
        material->SetColor("_ColorB", Ball(0));
        pipeChanger->ChangePipeMaterialColor(5, true);
        EXPECT_EQ(material->GetColor("_ColorA"), Ball(5));
        EXPECT_EQ(material->GetFloat("_SplitPoint"), c.speed) << "first step at once";
        // The call itself takes step one. At speed 10 the split reaches 300 on frame 29, and frame
        // 30 then sets "_ColorB".
        EXPECT_EQ(FramesUntilColorB(Ball(5)), c.frames) << "speed " << c.speed;
        EXPECT_EQ(material->GetFloat("_SplitPoint"), c.finalSplit);
        engine.RunFrames(5);
        EXPECT_EQ(material->GetFloat("_SplitPoint"), c.finalSplit);
    }
}

TEST_F(PipeMaterialChangerTest, OverlappingSweepsEndInTheLaterColour) {
    auto material = pipeRenderer->material();
    pipeChanger->ChangePipeMaterialColor(2, true);
    engine.RunFrames(10);
    pipeChanger->ChangePipeMaterialColor(6, true);
    EXPECT_EQ(material->GetColor("_ColorA"), Ball(6));
    // Each sweep keeps its own progress of 30 frames. The first has used 10 and needs 20 more; by
    // then the second has used 20 and needs 10. A sweep that continued from the shared
    // "_SplitPoint" would break these counts.
    EXPECT_EQ(FramesUntilColorB(Ball(2)), 20);
    EXPECT_EQ(FramesUntilColorB(Ball(6)), 10);
    engine.RunFrames(3);
    EXPECT_EQ(material->GetColor("_ColorB"), Ball(6));
}

TEST_F(PipeMaterialChangerTest, ASpeedThatIsNotPositiveChangesTheColourAtOnce) {
    // A step of 0 or -3 could never carry the split up to its end, so the sweep is replaced by a
    // direct change.
    for (float speed : {0.0f, -3.0f}) {
        LogCapture log;
        pipeChanger->colorAnimationSpeed = speed;
        pipeChanger->ChangePipeMaterialColor(4, true);
        auto material = pipeRenderer->material();
        EXPECT_EQ(material->GetColor("_ColorA"), Ball(4));
        EXPECT_EQ(material->GetColor("_ColorB"), Ball(4));
        EXPECT_TRUE(log.ContainsPrefix("PipeMaterialChanger: colorAnimationSpeed is"));
        // Puts the old colour back so that the next speed has to change it again.
        material->SetColor("_ColorB", Ball(0));
    }
}

TEST_F(PipeMaterialChangerTest, MissingSecondMaterialIsLoggedAndTheCountStillMoves) {
    pipeChanger->allPipeMaterials.resize(1);
    pipeChanger->ChangePipeMaterial(0);
    LogCapture log;
    pipeChanger->ChangePipeMaterial(0);
    EXPECT_TRUE(log.Contains(
        "PipeMaterialChanger: pipe material 1 is missing (1 set); the pipe keeps its material"));
    EXPECT_EQ(pipeRenderer->sharedMaterial()->name(), "Pipe0");
    // The count moves on even when nothing could be shown, so the next change is an even one and
    // finds material 0 again.
    EXPECT_EQ(prefs.GetInt("temp"), 2);
}

using SkyBoxManagerTest = ThemesFixture;

TEST_F(SkyBoxManagerTest, ASkyHidesTheMainPipeAndNoSkyClearsWithTheBackgroundColour) {
    EXPECT_EQ(skies->mainCamera(), camera);
    skies->ChangeSkybox(1);
    EXPECT_EQ(renderSettings.skybox, skies->skyBoxes[1]);
    EXPECT_FALSE(mainPipe->activeSelf());
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Skybox);

    skies->ChangeSkybox(-1);
    EXPECT_TRUE(mainPipe->activeSelf());
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(renderSettings.skybox, skies->skyBoxes[1]) << "the sky stays assigned";
}

TEST_F(SkyBoxManagerTest, AnIndexWithoutASkyIsLoggedAndChangesNothing) {
    skies->ChangeSkybox(0);
    LogCapture log;
    // 2 is the first index past the two skies, and -2 lies just below the -1 that means no sky.
    for (int index : {2, -2}) {
        skies->ChangeSkybox(index);
    }
    EXPECT_TRUE(log.Contains("SkyBoxManager: there is no sky material 2 (2 set); the sky stays"));
    EXPECT_TRUE(log.Contains("SkyBoxManager: there is no sky material -2 (2 set); the sky stays"));
    EXPECT_EQ(renderSettings.skybox, skies->skyBoxes[0]);
    // The pipe stays hidden from the change to sky 0, so a refused index does not fall back to the
    // no-sky state.
    EXPECT_FALSE(mainPipe->activeSelf());
}

}  // namespace
