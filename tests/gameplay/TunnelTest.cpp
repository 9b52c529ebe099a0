/*
 * Checks the scenery of the tunnel: the platform, the scrolling pipe, turning decorations, the
 * drifting diamond and the ring of arcs. A test builds its scene from bare objects, adds the
 * component under test, then calls it directly or runs frames on the headless backend. The
 * platform test relies on an order: one step runs inside AddComponent, set-up waits for the first
 * frame, and the fields are filled in between. Tests that need theme colours share one scene with
 * a small palette, while the others need only an engine. Motion is checked as a rate times a known
 * number of frames of 1/60 s.
 */
#include "gameplay/ArcCreator.h"
#include "gameplay/AudioManager.h"
#include "gameplay/Diamond.h"
#include "gameplay/DiskRotator.h"
#include "gameplay/GameManager.h"
#include "gameplay/Pipe.h"
#include "gameplay/Plateform.h"
#include "gameplay/PlayerCollider.h"
#include "gameplay/Rotate.h"
#include "gameplay/Run.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"
#include "themes/ColorSetData.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

using namespace orbitune;

namespace {

// Makes a new material on each call, so painting one object cannot show up on another: two pipes
// with the same shader must both be painted to pass.
Renderer* AddRenderer(GameObject* object, const std::string& shader) {
    return object->AddComponent<Renderer>(std::make_shared<Material>(shader));
}

// Palette, a list of colour sets and the ball with three skins.
struct TunnelScene {
    // Declared before the backend, which is constructed from it; members are initialised in the
    // order of declaration.
    Engine engine;
    HeadlessBackend backend{engine};
    PlayerPrefs prefs;
    ColorPalet* palette = nullptr;
    ColorSelector* selector = nullptr;
    GameObject* ball = nullptr;
    std::vector<PlayerCollider*> skins;

    explicit TunnelScene(std::vector<ColorSet> sets) {
        // Provided before the first component is added, so the prefs can already be found when
        // components are created.
        engine.Provide<PlayerPrefs>(&prefs);
        GameObject* themes = engine.scene().CreateObject("Themes");
        palette = themes->AddComponent<ColorPalet>();
        for (int i = 0; i < 5; ++i) {
            // Gives 0.1 to 0.5, and each list uses its own channels, so a colour tells both list
            // and index: pipe colour 1 is (0, 0.2, 0), ball colour 1 is (0.2, 0, 0).
            float v = static_cast<float>(i + 1) / 10.0f;
            palette->ballColors.push_back(Color(v, 0, 0, 1));
            palette->pipeColor.push_back(Color(0, v, 0, 1));
            palette->playerTrailColor.push_back(Color(0, 0, v, 1));
            palette->obstaclesColors.push_back(Color(v, v, 0, 1));
        }
        auto data = std::make_shared<ColorSetData>();
        for (const ColorSet& set : sets) {
            data->Add(set);
        }
        selector = themes->AddComponent<ColorSelector>();
        selector->allColorSetData = data;

        ball = engine.scene().CreateObject("Ball");
        for (int i = 0; i < 3; ++i) {
            // Skins become children in creation order, so skins[n] is the ball's child n, the
            // number that "CurrentBall" stores.
            GameObject* skin = engine.scene().CreateObject("Skin", &ball->transform());
            auto* collider = skin->AddComponent<PlayerCollider>();
            collider->meshRenderer = AddRenderer(skin, "Ball");
            skins.push_back(collider);
        }
    }
};

// The object must carry a Renderer, since the result of the lookup is followed directly.
Color MainColor(GameObject* object) {
    return object->GetComponent<Renderer>()->material()->color();
}

}  // namespace

TEST(Plateform, SetUpAdvancesTheSetAndPaintsPipesAndTheStoredSkin) {
    // The first number of each set differs, 1, 2, 3, and comes back below as the colour index,
    // which shows which set is current.
    TunnelScene s({{1, 0, 0, 0, -1}, {2, 0, 0, 2, -1}, {3, 0, 0, 0, -1}});
    s.prefs.SetInt("CurrentBall", 1);
    GameObject* pipe1 = s.engine.scene().CreateObject("Pipe1");
    GameObject* pipe2 = s.engine.scene().CreateObject("Pipe2");
    AddRenderer(pipe1, "Pipe");
    AddRenderer(pipe2, "Pipe");

    GameObject* object = s.engine.scene().CreateObject("Platform");
    object->transform().SetPosition({1, 2, 3});
    auto* platform = object->AddComponent<Plateform>();
    EXPECT_EQ(Plateform::Instance, platform);
    // Holds before any frame has run: adding the component moves only z, from 3 to 1500, and keeps
    // x and y.
    EXPECT_EQ(object->transform().position(), glm::vec3(1, 2, 1500));
    platform->pipe1 = pipe1;
    platform->pipe2 = pipe2;
    platform->player = &s.ball->transform();
    // Values set-up must overwrite: without the 5 and 9, the checks for 0 and 1 below could pass
    // on untouched defaults.
    platform->i = 5;
    platform->count = 9;

    s.backend.RunFrame();  // set-up before the first frame
    EXPECT_EQ(s.prefs.GetInt("ColorSetIndex"), 0);
    EXPECT_EQ(MainColor(pipe1), s.palette->GetPipeColor(1));
    EXPECT_EQ(MainColor(pipe2), s.palette->GetPipeColor(1));
    EXPECT_EQ(s.skins[1]->currentParticleColor, 1);
    EXPECT_EQ(MainColor(&s.skins[1]->gameObject()), s.palette->GetBallColor(1));
    EXPECT_EQ(platform->i, 0);
    EXPECT_EQ(platform->count, 1);

    // A set with pipe material 2 leaves the side pipes as they are.
    platform->ResetForRun();
    EXPECT_EQ(s.selector->currentColorSet->pipeMaterialIndex, 2);
    EXPECT_EQ(MainColor(pipe1), s.palette->GetPipeColor(1));
    // The ball has moved on to colour 2 while the pipes still show 1, so the exception covers the
    // pipes alone.
    EXPECT_EQ(s.skins[1]->currentParticleColor, 2);

    platform->ResetForRun();
    // The third set paints the pipes again, straight from colour 1 to 3: a set that skips them
    // still counts as a step.
    EXPECT_EQ(MainColor(pipe1), s.palette->GetPipeColor(3));

    // A stored ball without a skin is reported, nothing else breaks.
    LogCapture log;
    s.prefs.SetInt("CurrentBall", 7);
    platform->SetUp();
    EXPECT_TRUE(log.Contains("Stored ball 7 is not a skin of the ball (3 children)"));
}

TEST(Plateform, CreatePlacesCopiesInARing) {
    TunnelScene s({{0, 0, 0, 1, -1}});
    GameObject* object = s.engine.scene().CreateObject("Platform");
    auto* platform = object->AddComponent<Plateform>();
    GameObject* flying = s.engine.scene().CreateObject("Flying");
    platform->parent = flying;
    GameObject* templ = s.engine.scene().CreateObject("Template");
    templ->transform().SetPosition({4, 5, 6});
    templ->transform().SetLocalEulerAngles({0, 0, 30});
    platform->templates = {templ};
    // The size of go is the size of the ring, so it is set before the first Create.
    platform->go.resize(2);

    GameObject* first = platform->Create(0);
    GameObject* second = platform->Create(0);
    GameObject* third = platform->Create(0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(platform->go[0], third) << "one more than go holds wraps to the first entry";
    EXPECT_EQ(platform->go[1], second);
    // Three copies over two entries were written to 0, 1, 0, so the next belongs in entry 1.
    EXPECT_EQ(platform->goindex, 1);
    EXPECT_EQ(first->transform().parent(), &flying->transform()) << "the older copy stays";
    EXPECT_EQ(third->transform().position(), glm::vec3(4, 5, 1500));
    EXPECT_NEAR(third->transform().eulerAngles().z, 30.0f, 1e-3f);

    LogCapture log;
    // With one template only index 0 is valid; any caller of Create has to expect null.
    EXPECT_EQ(platform->Create(1), nullptr);
    EXPECT_TRUE(log.Contains("No platform template 1 (1 templates)"));
    platform->SetPrimaryLaneTimeStamps();
    EXPECT_TRUE(log.Contains("The platform has no primary lane; the level cannot be prepared"));
}

TEST(Pipe, ScrollSwitchesTheShaderVectorOnTheRendererInstance) {
    Engine engine;
    GameObject* object = engine.scene().CreateObject("Pipe");
    auto shared = std::make_shared<Material>("Pipe");
    auto* renderer = object->AddComponent<Renderer>(shared);
    auto* pipe = object->AddComponent<Pipe>();
    // The pipe took its material while being added, with no frame run, so the renderer is added
    // first. It is the renderer's own instance, not the shared one.
    ASSERT_EQ(pipe->PipeMaterial, renderer->material());

    pipe->TogglePipeMovement(true);
    EXPECT_EQ(pipe->PipeMaterial->GetVector("_ScrollSpeed"), glm::vec4(0, 0.5f, 0, 0));
    EXPECT_FALSE(shared->HasVector("_ScrollSpeed")) << "the shared asset is untouched";
    pipe->TogglePipeMovement(false);
    EXPECT_EQ(pipe->PipeMaterial->GetVector("_ScrollSpeed"), glm::vec4(0));

    // A new material takes effect once the pipe re-reads it.
    renderer->SetMaterial(std::make_shared<Material>("Pipe2"));
    // The pipe keeps the pointer it read earlier; without this call the toggle would still write
    // to the old material.
    pipe->SetMaterial();
    pipe->TogglePipeMovement(true);
    EXPECT_EQ(renderer->material()->GetVector("_ScrollSpeed"), glm::vec4(0, 0.5f, 0, 0));
    EXPECT_EQ(object->transform().position(), glm::vec3(0)) << "the pipe itself stays";
}

TEST(Decorations, TurnAtTheirRates) {
    Engine engine;
    HeadlessBackend backend(engine);
    GameObject* disk = engine.scene().CreateObject("Disk");
    disk->transform().SetPosition({3, 0, 0});
    disk->AddComponent<DiskRotator>();
    GameObject* spinner = engine.scene().CreateObject("Spinner");
    // Non-zero x and y show that the turn adds to the starting pose: y goes from 20 to 120 in one
    // second, x stays 10.
    spinner->transform().SetLocalEulerAngles({10, 20, 0});
    spinner->AddComponent<Rotate>();

    backend.RunFrames(60);  // one second
    EXPECT_EQ(disk->transform().position(), glm::vec3(3, 0, 0));
    glm::quat five = glm::angleAxis(glm::radians(5.0f), glm::vec3(0, 0, 1));
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so even 0.2 degrees off gives about 1
    // - 1.5e-6 and fails.
    EXPECT_NEAR(std::abs(glm::dot(disk->transform().rotation(), five)), 1.0f, 1e-6f);
    glm::vec3 euler = spinner->transform().eulerAngles();
    EXPECT_NEAR(euler.x, 10.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 120.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
}

TEST(Diamond, SpinsAndDriftsDownThePipeDuringARun) {
    TunnelScene s({{0, 0, 0, 1, -1}});
    s.engine.scene().CreateObject("AudioManager")->AddComponent<AudioManager>();
    s.engine.scene().CreateObject("Run")->AddComponent<GameManager>();
    const orbitune::Run run(s.engine);
    GameObject* object = s.engine.scene().CreateObject("Diamond");
    object->transform().SetPosition({0, 1, 100});
    AddRenderer(object, "Diamond");
    auto* diamond = object->AddComponent<Diamond>();
    s.backend.RunFrame();  // run state reset: no run in progress
    EXPECT_EQ(diamond->speed, 40.0f);
    // Colour 4 appears nowhere in the set above, so the diamond's colour is not simply one of the
    // set's numbers.
    EXPECT_EQ(MainColor(object), s.palette->GetObstacleColor(4));
    EXPECT_EQ(object->transform().position(), glm::vec3(0, 1, 100));

    run.Start();
    s.backend.RunFrames(30);  // half a second at 40 units per second
    // 30 frames are 0.5 s, and 40 * 0.5 = 20 units off the starting 100. The frame before the
    // start adds no drift, though it does count for the spin below.
    EXPECT_NEAR(object->transform().position().z, 80.0f, 1e-3f);
    EXPECT_NEAR(object->transform().position().y, 1.0f, 1e-6f);
    // 31 frames of 0.75 degrees about its own z.
    glm::quat spun = glm::angleAxis(glm::radians(0.75f * 31), glm::vec3(0, 0, 1));
    EXPECT_NEAR(std::abs(glm::dot(object->transform().localRotation(), spun)), 1.0f, 1e-6f);

    run.End();
    s.backend.RunFrames(10);
    // Ten more frames would have drifted about 6.7 units, so an unchanged z shows that the end of
    // the run stops the drift.
    EXPECT_NEAR(object->transform().position().z, 80.0f, 1e-3f);
}

TEST(ArcCreator, LaysSeventyTwoArcsOnARing) {
    Engine engine;
    GameObject* ring = engine.scene().CreateObject("Ring");
    auto* creator = ring->AddComponent<ArcCreator>();
    LogCapture log;
    creator->CreateArc();
    EXPECT_TRUE(log.Contains("ArcCreator has no arc template"));

    creator->arcTemplate = engine.scene().CreateObject("Arc");
    creator->CreateArc();
    // 72 arcs at 5 degrees make 360. The exact count also shows that the call without a template
    // added nothing.
    ASSERT_EQ(ring->transform().childCount(), 72);
    Transform* arc0 = ring->transform().GetChild(0);
    Transform* arc18 = ring->transform().GetChild(18);
    EXPECT_NEAR(glm::distance(arc0->localPosition(), glm::vec3(5, 0, 0)), 0.0f, 1e-5f);
    // Arc 18 sits at 18 * 5 = 90 degrees on a radius of 5, and is turned by the same angle. The
    // last, 71 * 5 = 355, stops one step short of arc 0, so none overlap.
    EXPECT_NEAR(glm::distance(arc18->localPosition(), glm::vec3(0, 5, 0)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(arc18->localEulerAngles().z, 90.0f);
    EXPECT_FLOAT_EQ(ring->transform().GetChild(71)->localEulerAngles().z, 355.0f);
}
