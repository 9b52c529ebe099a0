/*
 * Checks what ends up on top in a drawn picture: sky or background colour behind, then opaque,
 * transparent and later queues, and a particle burst that comes and goes. Tests set the scene's
 * skybox and the camera's clear flags, add flat-coloured quads or a particle system, and draw.
 * Results are judged by single pixels or by counting pixels that differ from a colour. Picture
 * rows are counted from the top.
 */
#include "RenderFixture.h"

#include "platform/ParticleSystem.h"

namespace orbitune::testing {
namespace {

class SkyAndQueueTest : public RenderTest {
  protected:
    static std::shared_ptr<Material> Sky(const std::string& shader) {
        auto sky = std::make_shared<Material>(shader, "Sky");
        // Each colour lives in a single channel, so a test can tell the parts of the sky apart by
        // comparing red, green and blue.
        sky->SetColor("_TopColor", Color(0.0f, 0.0f, 1.0f));
        sky->SetColor("_HorizonColor", Color(1.0f, 0.0f, 0.0f));
        sky->SetColor("_BottomColor", Color(0.0f, 1.0f, 0.0f));
        return sky;
    }

    static std::shared_ptr<Material> Flat(const Color& colour, int queue) {
        auto material = std::make_shared<Material>("Engine/Unlit", "Flat");
        material->SetMainColor(colour);
        material->SetRenderQueue(queue);
        return material;
    }

    // Looks at every fourth pixel both ways, which is a sixteenth of the picture, and ignores
    // differences of up to 2 a channel.
    static int CountDifferent(const Picture& picture, const Color& colour) {
        int count = 0;
        for (int y = 0; y < picture.height; y += 4) {
            for (int x = 0; x < picture.width; x += 4) {
                count += SameColour(picture.At(x, y), colour, 2) ? 0 : 1;
            }
        }
        return count;
    }
};

TEST_F(SkyAndQueueTest, SkyboxCameraDrawsTheSkyAndSolidCameraItsBackground) {
    for (const char* shader : {"Orbitune/SkyGradient", "Orbitune/SkyStars", "Orbitune/SkyAurora"}) {
        settings.skybox = Sky(shader);
        camera->clearFlags = CameraClearFlags::Skybox;
        const Picture withSky = Draw(0.5f);
        // At a step of four, a 256 by 256 picture gives 64 * 64 = 4096 samples, and more than 3686
        // of them must differ. The rest may happen to match the background.
        EXPECT_GT(CountDifferent(withSky, background), 64 * 64 * 9 / 10) << shader;

        // The skybox stays set, so this shows that the clear flags decide and not the presence of
        // a sky material.
        camera->clearFlags = CameraClearFlags::SolidColor;
        const Picture solid = Draw();
        EXPECT_EQ(CountDifferent(solid, background), 0) << shader;
    }
    // A skybox camera without a sky material falls back to its colour.
    settings.skybox = nullptr;
    camera->clearFlags = CameraClearFlags::Skybox;
    EXPECT_EQ(CountDifferent(Draw(), background), 0);
}

TEST_F(SkyAndQueueTest, GradientSkyRunsFromTopColourThroughHorizonToBottom) {
    settings.skybox = Sky("Orbitune/SkyGradient");
    camera->clearFlags = CameraClearFlags::Skybox;
    const Picture picture = Draw();
    // Rows 2 and kHeight - 3 lie just inside the top and bottom edges.
    const auto top = picture.At(kWidth / 2, 2);
    const auto middle = picture.At(kWidth / 2, kHeight / 2);
    const auto bottom = picture.At(kWidth / 2, kHeight - 3);
    EXPECT_GT(top[2], top[0]) << "blue above";
    EXPECT_GT(middle[0], 200) << "red at the horizon";
    EXPECT_GT(bottom[1], bottom[0]) << "green below";
}

TEST_F(SkyAndQueueTest, ObjectsCoverTheSky) {
    settings.skybox = Sky("Orbitune/SkyAurora");
    camera->clearFlags = CameraClearFlags::Skybox;
    const Color white = Color::White();
    AddRenderer("Quad", "quad", Flat(white, Material::kGeometryQueue))
        ->transform()
        .SetLocalScale(glm::vec3(2.0f));
    const Picture picture = Draw();
    EXPECT_TRUE(PixelIs(picture, kWidth / 2, kHeight / 2, white));
}

// The mask (queue 3001) lies over transparent geometry (3000) even from behind it, and
// opaque geometry in front still hides it.
TEST_F(SkyAndQueueTest, HigherQueuesDrawLater) {
    const Color red(1.0f, 0.0f, 0.0f);
    const Color blue(0.0f, 0.0f, 1.0f);
    const Color grey(0.5f, 0.5f, 0.5f);
    // Created first and farthest away, so neither creation order nor sorting from back to front
    // would put the mask on top; only its queue number does.
    Renderer* mask = AddRenderer("Mask", "quad", Flat(blue, 3001));
    mask->transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
    mask->transform().SetLocalScale(glm::vec3(4.0f));
    Renderer* ring = AddRenderer("Transparent", "quad", Flat(red, Material::kTransparentQueue));
    ring->transform().SetLocalScale(glm::vec3(3.0f));
    Renderer* wall = AddRenderer("Opaque", "quad", Flat(grey, Material::kGeometryQueue));
    wall->transform().SetLocalPosition({1.5f, 0.0f, -1.0f});
    wall->transform().SetLocalScale(glm::vec3(1.0f));

    const Picture picture = Draw();
    // A point left of the wall, where mask and transparent quad overlap. Blue here and grey behind
    // the wall together mean that the mask is tested for depth but the transparent quad in front
    // of it does not block it.
    const glm::ivec2 centre = PixelOf({-0.5f, 0.0f, 0.0f});
    EXPECT_TRUE(PixelIs(picture, centre.x, centre.y, blue));
    const glm::ivec2 covered = PixelOf({1.5f, 0.0f, -1.0f});
    EXPECT_TRUE(PixelIs(picture, covered.x, covered.y, grey));
}

TEST_F(SkyAndQueueTest, BurstShowsItsStartColourAndFades) {
    camera->backgroundColor = Color::Black();
    GameObject* burst = engine.scene().CreateObject("HitBurst");
    auto* system = burst->AddComponent<ParticleSystem>();
    system->playOnAwake = false;
    // Without looping the burst runs out, which the second picture relies on.
    system->loop = false;
    system->startColor = Color(0.1f, 1.0f, 0.2f);
    system->Play();

    const Picture first = Draw(1.0f / 60.0f);
    int green = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto p = first.At(x, y);
            // A pixel counts as green only if it beats red and blue by more than 30, so white or
            // grey light does not pass. The loop visits every pixel because a burst can be small.
            green += p[1] > 60 && p[1] > p[0] + 30 && p[1] > p[2] + 30 ? 1 : 0;
        }
    }
    EXPECT_GT(green, 50) << "the burst glows in its start colour";

    const Picture later = Draw(2.0f);
    EXPECT_EQ(CountDifferent(later, Color::Black()), 0) << "and is gone after its lifetime";
}

}  // namespace
}  // namespace orbitune::testing
