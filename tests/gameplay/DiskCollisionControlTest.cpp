/*
 * Calls the collision handlers of one pooled disk by hand and checks what each leaves behind:
 * score, health, particle plays, feedback images and vibrations. SetUp lets the scene run one
 * frame and then takes the handler component from the first pool entry. The vibration lists are
 * compared whole, so a stray or missing pulse fails a test.
 */
#include "gameplay/Disk.h"
#include "gameplay/DiskCollisionControl.h"
#include "gameplay/GameManager.h"
#include "gameplay/ParticleManager.h"
#include "gameplay/PlayerCollider.h"
#include "platform/Image.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "support/GameplayFixture.h"
#include "themes/ColorSelector.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

class DiskCollisionControlTest : public GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        scene->RunFrame();
        control = scene->pool[0]->gameObject().GetComponent<DiskCollisionControl>();
    }

    bool Shown(const Image* image) const { return image->gameObject().activeSelf(); }
    // The colour is used as an index, so it must lie inside allParticleSystems; the cast would
    // turn a negative one into a huge index.
    ParticleSystem* Burst(int colour) const {
        return scene->particles->allParticleSystems[static_cast<size_t>(colour)]
            ->gameObject()
            .GetComponent<ParticleSystem>();
    }

    DiskCollisionControl* control = nullptr;
};

// A colour change gives the ball, its trail, the burst and the pipe the changer's colour.
TEST_F(DiskCollisionControlTest, AColourChangeRecoloursTheBallAndThePipe) {
    // Read before the call because only the difference counts: the burst must play exactly once
    // more.
    const int64_t playsBefore = Burst(3)->playCount();
    control->CollidedWithColorChanger(scene->skins[0], 3);
    EXPECT_EQ(scene->device.vibrations(), (std::vector<int>{35}));
    EXPECT_EQ(scene->particles->currentParticleColor, 3);
    EXPECT_EQ(Burst(3)->playCount(), playsBefore + 1);
    EXPECT_EQ(scene->skins[0]->currentParticleColor, 3);
    EXPECT_EQ(scene->game->score, 0);
    // The pipe sweeps toward the new ball colour.
    scene->RunFrames(60);
    // Sixty frames must be enough for the sweep to arrive; alpha is not compared.
    auto pipe = scene->pipeChanger->pipeMesh->material();
    const Color target = scene->selector->GetPlayerColorByIndex(3);
    const Color swept = pipe->GetColor(PipeMaterialChanger::kColorA);
    EXPECT_FLOAT_EQ(swept.r, target.r);
    EXPECT_FLOAT_EQ(swept.g, target.g);
    EXPECT_FLOAT_EQ(swept.b, target.b);
}

// A hit scores and restarts the perfect image; a miss after it hides the perfect image
// and restarts the miss image; a hit after a miss hides the miss image again.
TEST_F(DiskCollisionControlTest, HitsAndMissesSwapTheFeedbackImages) {
    UIManager& ui = *scene->ui;
    control->CollidedWithAngle(&scene->skins[0]->transform());
    EXPECT_EQ(scene->game->score, 1);
    EXPECT_TRUE(Shown(ui.Perfect_Image));
    EXPECT_FALSE(Shown(ui.Miss_Image));

    control->CollidedMiss();
    EXPECT_FALSE(Shown(ui.Perfect_Image));
    EXPECT_TRUE(Shown(ui.Miss_Image));
    // A miss costs neither score nor health.
    EXPECT_EQ(scene->game->score, 1);
    EXPECT_EQ(scene->game->health, GameManager::MaxHealth);

    control->CollidedWithAngle(&scene->skins[0]->transform());
    EXPECT_TRUE(Shown(ui.Perfect_Image));
    EXPECT_FALSE(Shown(ui.Miss_Image));
    EXPECT_EQ(scene->game->score, 2);
    // Hits pulse 35 and the miss 50, in the order of the three calls.
    EXPECT_EQ(scene->device.vibrations(), (std::vector<int>{35, 50, 35}));
}

TEST_F(DiskCollisionControlTest, AnObstacleCostsOneHealth) {
    // Health starts from the full 7, so one obstacle leaves 6, and the label must follow without
    // another frame being run.
    scene->game->ResetHealth();
    control->CollidedObstacle();
    EXPECT_EQ(scene->game->health, 6);
    EXPECT_EQ(scene->ui->healthText->text, "6/7");
    EXPECT_EQ(scene->device.vibrations(), (std::vector<int>{50}));
}

}  // namespace
