// Frames per second drawn off-screen on Mesa's software rasteriser (llvmpipe,
// LP_NUM_THREADS=2 unless already set; it is set before any GL context is made), at
// 540x960 and 1080x1920:
//   - a game-like showcase: the tunnel (or a sky), six rings in flight, the ball with its
//     trail, a hit burst, side pipes, diamonds and decorations;
//   - the real game scene (GameScene from the assets) a few hundred frames into a song
//     played by the autoplay bot, drawn every frame; only the drawing is timed.
// The CPU column is the time of every thread of the process (the rasteriser's included):
// steadier than the wall time on a busy machine.
// ORBITUNE_BENCH_SCREENSHOT=dir writes one picture of each scene there.
#include "BenchGame.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshBuilder.h"
#include "platform/MeshRegistry.h"
#include "platform/ParticleSystem.h"
#include "platform/RenderSettings.h"
#include "platform/Renderer.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/render/OffscreenRenderer.h"
#include "scene/GameMeshes.h"
#include "scene/GameScene.h"
#include "scene/SceneTuning.h"
#include "themes/ColorSelector.h"
#include "themes/SkyBoxManager.h"
#include "themes/ThemeAssets.h"

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace orbitune;

namespace {

const std::string kAssets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";

struct Showcase {
    Engine engine;
    RenderSettings settings;
    ThemeAssets theme = ThemeAssets::Load(kAssets + "/themes");
    Transform* ball = nullptr;
    MeshRegistry meshes;
    std::vector<Transform*> rings;
    ParticleSystem* burst = nullptr;

    GameObject* Object(const std::string& name, Transform* parent = nullptr) {
        return engine.scene().CreateObject(name, parent);
    }

    std::shared_ptr<Material> Lit(const Color& colour, const std::string& shader = "Engine/Lit") {
        auto material = std::make_shared<Material>(shader);
        material->SetMainColor(colour);
        return material;
    }

    Showcase(int colourSet, bool sky) {
        const auto& palette = theme.palette;
        const Color ballColour =
            palette.ballColors[static_cast<size_t>(colourSet) % palette.ballColors.size()];
        engine.Provide<RenderSettings>(&settings);
        GameMeshes::RegisterMeshes(meshes, SceneTuning::Load(kAssets + "/scene/tuning.json"));
        meshes.Register("torus", MeshBuilder::Torus());
        engine.Provide<MeshRegistry>(&meshes);

        // The world is turned half a turn about the pipe axis so the ball, resting at its
        // controller's +y, shows at the bottom of the screen.
        Transform* world = &Object("World")->transform();
        world->SetLocalEulerAngles({0.0f, 0.0f, 180.0f});
        GameObject* player = Object("Player", world);
        player->transform().SetLocalEulerAngles({0.0f, 0.0f, 20.0f});

        // The camera rides behind the ball, turning with it: the tunnel spins around.
        GameObject* cameraObject = Object("Main Camera", &player->transform());
        cameraObject->tag = Camera::kMainCameraTag;
        cameraObject->transform().SetLocalPosition({0.0f, 1.8f, -9.0f});
        cameraObject->transform().SetLocalEulerAngles({0.0f, 0.0f, 180.0f});
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->backgroundColor = Color::FromBytes(12, 10, 30);
        camera->fieldOfView = 62.0f;
        if (sky && !theme.skyMaterials.empty()) {
            settings.skybox =
                theme.skyMaterials[static_cast<size_t>(colourSet) % theme.skyMaterials.size()];
            camera->clearFlags = CameraClearFlags::Skybox;
        } else {
            camera->clearFlags = CameraClearFlags::SolidColor;
        }

        if (!sky) {
            auto pipeMaterial = std::make_shared<Material>(
                *theme.pipeMaterials[static_cast<size_t>(colourSet) % 2]);
            const Color pipeColour =
                palette.pipeColor[static_cast<size_t>(colourSet) % palette.pipeColor.size()];
            pipeMaterial->SetColor("_ColorA", pipeColour);
            pipeMaterial->SetColor("_ColorB", pipeColour);
            pipeMaterial->SetVector("_ScrollSpeed", {0.0f, 0.5f, 0.0f, 0.0f});
            GameObject* pipe = Object("Pipe", world);
            pipe->transform().SetLocalPosition({0.0f, 0.0f, -12.0f});
            pipe->transform().SetLocalScale({6.2f, 6.2f, 320.0f});
            pipe->AddComponent<Renderer>(pipeMaterial, "pipe");
        }
        for (float side : {-1.0f, 1.0f}) {
            GameObject* sidePipe = Object("SidePipe", world);
            sidePipe->transform().SetLocalPosition({side * 5.6f, -2.2f, -12.0f});
            sidePipe->transform().SetLocalScale({0.28f, 0.28f, 320.0f});
            auto material =
                Lit(palette.pipeColor[static_cast<size_t>(colourSet) % palette.pipeColor.size()]);
            material->SetFloat("_Emission", 0.6f);
            sidePipe->AddComponent<Renderer>(material, "pipe");
        }

        // Rings flying in, each with its own layout and turn.
        const int layouts[][6] = {{0, 60, 90, 195, 225, 330}, {0, 50, 75, 195, 220, 335},
                                  {0, 360, 0, 0, 0, 0},       {0, 30, 60, 130, 260, 330},
                                  {0, 90, 135, 330, 0, 0},    {0, 12, 45, 330, 0, 0}};
        for (int i = 0; i < 6; ++i) {
            GameObject* ring = Object("Disk", world);
            ring->transform().SetLocalPosition({0.0f, 0.0f, 6.0f + 22.0f * static_cast<float>(i)});
            ring->transform().SetLocalScale(glm::vec3(5.0f));
            auto material = std::make_shared<Material>(*theme.ringMaterial);
            material->SetColor("_Color1", ballColour);
            material->SetColor(
                "_Color2",
                palette.obstaclesColors[static_cast<size_t>(i) % palette.obstaclesColors.size()]);
            material->SetColor("_Color4", palette.obstaclesColors[static_cast<size_t>(i + 3) %
                                                                  palette.obstaclesColors.size()]);
            const char* names[] = {"_Angle1Start", "_Angle1End",   "_Angle2Start",
                                   "_Angle2End",   "_Angle4Start", "_Angle4End"};
            for (int k = 0; k < 6; ++k) {
                material->SetFloat(names[k], static_cast<float>(layouts[i][k]));
            }
            material->SetFloat("_Rotation", -40.0f + 67.0f * static_cast<float>(i));
            ring->AddComponent<Renderer>(material, "ring");
            rings.push_back(&ring->transform());
        }

        // The ball controller and its skin at +y, with the trail.
        GameObject* skin = Object("Ball", &player->transform());
        skin->transform().SetLocalPosition({0.0f, 4.5f, 0.0f});
        skin->transform().SetLocalScale(glm::vec3(0.95f));
        auto ballMaterial = Lit(ballColour, "Orbitune/Ball");
        ballMaterial->SetColor("_Color2", Color::White());
        ballMaterial->SetFloat("_Pattern", 2.0f);
        skin->AddComponent<Renderer>(ballMaterial, "sphere");
        ball = &skin->transform();

        GameObject* trail = Object("Trail", &skin->transform());
        auto* trailSystem = trail->AddComponent<ParticleSystem>();
        trailSystem->emissionRate = 90.0f;
        trailSystem->startColor =
            palette
                .playerTrailColor[static_cast<size_t>(colourSet) % palette.playerTrailColor.size()];
        auto trailLook = std::make_shared<Material>("Engine/Particle");
        trailLook->SetFloat("_Lifetime", 0.45f);
        trailLook->SetFloat("_StartSpeed", 0.4f);
        trailLook->SetFloat("_StartSize", 0.32f);
        trailLook->SetFloat("_EndSize", 0.15f);
        trailLook->SetVector("_Velocity", {0.0f, 0.0f, -9.0f, 0.0f});
        trail->AddComponent<Renderer>(trailLook);

        GameObject* burstObject = Object("HitBurst", world);
        burstObject->transform().SetLocalPosition({0.0f, 4.5f, 1.0f});
        burst = burstObject->AddComponent<ParticleSystem>();
        burst->loop = false;
        burst->startColor = ballColour;

        // Diamonds drifting down the pipe and slow decorations by the walls.
        for (int i = 0; i < 4; ++i) {
            GameObject* diamond = Object("Diamond", world);
            diamond->transform().SetLocalPosition({(i % 2 ? 2.5f : -2.0f),
                                                   -3.6f + 1.2f * static_cast<float>(i),
                                                   14.0f + 17.0f * static_cast<float>(i)});
            diamond->transform().SetLocalScale(glm::vec3(0.9f));
            diamond->transform().SetLocalEulerAngles({70.0f, 20.0f * static_cast<float>(i), 0.0f});
            diamond->AddComponent<Renderer>(Lit(palette.obstaclesColors[4], "Orbitune/Diamond"),
                                            "diamond");
        }
        for (int i = 0; i < 5; ++i) {
            GameObject* decoration = Object("Decoration", world);
            decoration->transform().SetLocalPosition(
                {0.0f, 0.0f, 30.0f + 45.0f * static_cast<float>(i)});
            decoration->transform().SetLocalScale(glm::vec3(12.0f));
            auto glow = Lit(ballColour, "Orbitune/Glow");
            glow->SetFloat("_Intensity", 0.35f);
            glow->SetRenderQueue(Material::kTransparentQueue);
            decoration->AddComponent<Renderer>(glow, "torus");
        }
    }

    // One frame of motion: rings fly in, the ball turns, the burst restarts now and then.
    void Step(int frame) {
        for (Transform* ring : rings) {
            glm::vec3 p = ring->localPosition();
            p.z -= 0.6f;
            if (p.z < -6.0f) {
                p.z += 132.0f;
            }
            ring->SetLocalPosition(p);
        }
        Transform* controller = ball->parent();
        controller->SetLocalEulerAngles({0.0f, 0.0f, 20.0f + 40.0f * std::sin(frame * 0.03f)});
        if (frame % 40 == 0) {
            burst->Play();
        }
        engine.RunFrame(1.0 / 60.0);
    }
};

// llvmpipe reads it when a context's screen is made.
void PinRasteriserThreads() {
    setenv("LP_NUM_THREADS", "2", 0);
}

void RenderScene(benchmark::State& state, bool sky) {
    PinRasteriserThreads();
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Showcase scene(static_cast<int>(state.range(2)), sky);
    std::string error;
    auto renderer = OffscreenRenderer::Create(scene.engine, width, height, kAssets, error, 0);
    if (!renderer) {
        state.SkipWithError(("no EGL device: " + error).c_str());
        return;
    }
    int frame = 0;
    // Long enough for every kind of draw to have happened (a burst comes every 40 frames):
    // the rasteriser compiles a shader for each new combination of state on first use,
    // which takes far longer than a frame and must not land in the timed part.
    for (int warm = 0; warm < 90; ++warm) {
        scene.Step(++frame);
        renderer->RenderFrame(1.0f / 60.0f);
    }
    if (const char* dir = std::getenv("ORBITUNE_BENCH_SCREENSHOT")) {
        renderer->CaptureFramePng(std::string(dir) + "/scene_" + std::to_string(width) + "x" +
                                  std::to_string(height) + (sky ? "_sky" : "_pipe") + ".png");
    }
    std::uint8_t pixel[4];
    for (auto _ : state) {
        scene.Step(++frame);
        renderer->RenderFrame(1.0f / 60.0f);
        // Reading a pixel waits for the frame to be finished.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = renderer->frame().scene().stats().drawCalls;
}

void BM_RenderPipeScene(benchmark::State& state) {
    RenderScene(state, false);
}
void BM_RenderSkyScene(benchmark::State& state) {
    RenderScene(state, true);
}

// The song the headless screenshots use.
constexpr int kBenchSong = 3;

// Draws every frame of the played game from its onRender, as the headless screenshots do;
// the timed part is RenderFrame up to the finished picture. 300 frames are played first,
// then 600 are timed (ten seconds of the song). The song stays on the pipe's colour sets
// in that stretch; a sky index (third argument, -1: none) shows that sky instead, as a
// colour set with a sky does, to time the game's sky scenes.
void BM_RenderGameScene(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    PinRasteriserThreads();
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int samples = static_cast<int>(state.range(2));
    const int skyIndex = static_cast<int>(state.range(3));
    bench::BenchGame game("render", kBenchSong);
    // The same colour sets (and so the same skies) every time.
    game.scene->selector->SeedRandom(7);
    std::string error;
    auto renderer = OffscreenRenderer::Create(game.engine, width, height, kAssets, error, samples);
    if (!renderer) {
        state.SkipWithError(("no EGL device: " + error).c_str());
        return;
    }
    double drawSeconds = 0.0;
    game.engine.onRender.AddListener([&] {
        const auto start = Clock::now();
        renderer->RenderFrame(game.engine.time().deltaTime());
        // Waits for the picture to be finished (a multisampled target cannot be read
        // without a resolve, so no pixel is read here).
        glFinish();
        drawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    });
    if (!game.WaitForPlayScreen()) {
        state.SkipWithError("the bench song could not be loaded");
        return;
    }
    game.StartRun();
    if (skyIndex >= 0) {
        game.scene->skies->ChangeSkybox(skyIndex);
    }
    for (int i = 0; i < 300 && !game.RunOver(); ++i) {
        game.Frame();
    }
    if (const char* dir = std::getenv("ORBITUNE_BENCH_SCREENSHOT")) {
        renderer->CaptureFramePng(std::string(dir) + "/game_" + std::to_string(width) + "x" +
                                  std::to_string(height) + "_msaa" + std::to_string(samples) +
                                  (skyIndex >= 0 ? "_sky" + std::to_string(skyIndex) : "") +
                                  ".png");
    }
    int skyFrames = 0;
    int draws = 0;
    for (auto _ : state) {
        if (game.RunOver()) {
            game.StartRun();
        }
        drawSeconds = 0.0;
        game.Frame();
        state.SetIterationTime(drawSeconds);
        const RenderSettings* look = game.engine.Get<RenderSettings>();
        const bool sky =
            game.scene->camera->clearFlags == CameraClearFlags::Skybox && look && look->skybox;
        skyFrames += sky ? 1 : 0;
        draws += renderer->frame().scene().stats().drawCalls;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draws"] = draws / frames;
    state.counters["sky_share"] = skyFrames / frames;
}

// Where a frame of the played game goes, at the shipped settings: the GPU is waited for
// after each part is sent (the clear, each draw grouped by its shader, the sky, the
// particles, then the interface), and each counter is that part's milliseconds a frame.
// The waits cost the rasteriser its overlap of parts, so the sum exceeds a frame's time;
// the shares are what to read.
void BM_RenderGameParts(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    PinRasteriserThreads();
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    bench::BenchGame game("render-parts", kBenchSong);
    game.scene->selector->SeedRandom(7);
    std::string error;
    auto renderer = OffscreenRenderer::Create(game.engine, width, height, kAssets, error, -1);
    if (!renderer) {
        state.SkipWithError(("no EGL device: " + error).c_str());
        return;
    }
    std::map<std::string, double> parts;
    bool timing = false;
    Clock::time_point last;
    auto mark = [&](const std::string& part) {
        if (!timing) {
            return;
        }
        glFinish();
        const auto now = Clock::now();
        parts[part] += std::chrono::duration<double>(now - last).count();
        last = now;
    };
    renderer->frame().scene().partSent = mark;
    double drawSeconds = 0.0;
    game.engine.onRender.AddListener([&] {
        glFinish();
        const auto start = Clock::now();
        last = start;
        renderer->RenderFrame(game.engine.time().deltaTime());
        mark("interface");
        drawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    });
    if (!game.WaitForPlayScreen()) {
        state.SkipWithError("the bench song could not be loaded");
        return;
    }
    game.StartRun();
    for (int i = 0; i < 300 && !game.RunOver(); ++i) {
        game.Frame();
    }
    timing = true;
    for (auto _ : state) {
        if (game.RunOver()) {
            game.StartRun();
        }
        drawSeconds = 0.0;
        game.Frame();
        state.SetIterationTime(drawSeconds);
    }
    const auto frames = static_cast<double>(state.iterations());
    for (const auto& [part, seconds] : parts) {
        state.counters[part + "_ms"] = seconds * 1000.0 / frames;
    }
}

}  // namespace

BENCHMARK(BM_RenderGameParts)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_RenderPipeScene)
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RenderSkyScene)
    ->Args({540, 960, 3})
    ->Args({1080, 1920, 3})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// Sample counts: -1 as shipped (the renderer chooses: none on llvmpipe), 4 as the game's
// headless screenshots draw. Skies: 1 the starfield, 2 the aurora (the dearest two).
BENCHMARK(BM_RenderGameScene)
    ->Args({540, 960, -1, -1})
    ->Args({1080, 1920, -1, -1})
    ->Args({540, 960, 4, -1})
    ->Args({1080, 1920, 4, -1})
    ->Args({540, 960, -1, 1})
    ->Args({540, 960, -1, 2})
    ->Args({1080, 1920, -1, 1})
    ->Args({1080, 1920, -1, 2})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseManualTime();
