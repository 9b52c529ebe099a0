#include "RenderFixture.h"

#include "gameplay/BallSkins.h"
#include "gameplay/PlayerCollider.h"
#include "themes/ThemeAssets.h"

#include <cstdlib>

namespace orbitune::testing {
namespace {

// Every skin of the shipped skins file, drawn as the game builds it (its own model and
// shader, in a palette colour), close up in front of the camera.
class BallSkinRenderTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        camera->transform().SetLocalPosition({0.0f, 0.0f, -2.6f});
        skins = BallSkins::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/balls/skins.json");
        ball = engine.scene().CreateObject("Ball");
        colliders = skins.Build(engine.scene(), ball->transform());
        const ThemeAssets theme =
            ThemeAssets::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/themes");
        colour = theme.palette.ballColors.at(1);
        for (PlayerCollider* skin : colliders) {
            skin->meshRenderer->material()->SetMainColor(colour);
            // A little roll and yaw, so faces and edges show.
            skin->transform().SetLocalEulerAngles({-20.0f, 25.0f, 0.0f});
        }
    }

    Picture DrawOnly(size_t skin) {
        for (size_t k = 0; k < colliders.size(); ++k) {
            colliders[k]->gameObject().SetActive(k == skin);
        }
        return Draw();
    }

    // Pixels (of every 2nd column and row) that differ clearly from the background.
    int Covered(const Picture& picture) const {
        int count = 0;
        for (int y = 0; y < picture.height; y += 2) {
            for (int x = 0; x < picture.width; x += 2) {
                count += SameColour(picture.At(x, y), background, 12) ? 0 : 1;
            }
        }
        return count;
    }

    static int Differing(const Picture& a, const Picture& b) {
        int count = 0;
        for (int y = 0; y < a.height; y += 2) {
            for (int x = 0; x < a.width; x += 2) {
                const auto p = a.At(x, y);
                const auto q = b.At(x, y);
                const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
                count += d > 40 ? 1 : 0;
            }
        }
        return count;
    }

    BallSkins skins;
    GameObject* ball = nullptr;
    std::vector<PlayerCollider*> colliders;
    Color colour;
};

TEST_F(BallSkinRenderTest, EverySkinIsVisibleAndLooksUnlikeTheOthers) {
    ASSERT_EQ(colliders.size(), 8u);
    std::vector<Picture> pictures;
    for (size_t k = 0; k < colliders.size(); ++k) {
        pictures.push_back(DrawOnly(k));
        // A ball about a quarter of the picture high covers some 700 to 1300 samples.
        EXPECT_GT(Covered(pictures.back()), 400) << skins.skins[k].name;
    }
    for (size_t a = 0; a < pictures.size(); ++a) {
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            EXPECT_GT(Differing(pictures[a], pictures[b]), 150)
                << skins.skins[a].name << " and " << skins.skins[b].name << " look alike";
        }
    }
}

TEST_F(BallSkinRenderTest, SkinsWearThePaletteColour) {
    // The middle of each model's body shows the ball colour, lit.
    for (size_t k = 0; k < colliders.size(); ++k) {
        const Picture picture = DrawOnly(k);
        int near = 0;
        for (int y = 96; y < 160; y += 4) {
            for (int x = 96; x < 160; x += 4) {
                const auto p = picture.At(x, y);
                const auto want = colour.ToBytes();
                // Lighting scales the colour: compare its direction, not its size.
                const glm::vec3 got(p[0], p[1], p[2]);
                const glm::vec3 base(want[0], want[1], want[2]);
                if (glm::length(got) > 20.0f &&
                    glm::dot(glm::normalize(got), glm::normalize(base)) > 0.97f) {
                    ++near;
                }
            }
        }
        EXPECT_GT(near, 20) << skins.skins[k].name;
    }
}

}  // namespace
}  // namespace orbitune::testing
