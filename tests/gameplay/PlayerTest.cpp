/*
 * Drives the ball controller and its skins in a small headless scene, frame by frame, with
 * simulated input. The steering tests put pointer, key or controller state into the input, run
 * frames and compare the ball's z angle with the turn worked out by hand. Input takes effect only
 * when a frame runs, so the order of input calls and frames is part of each case. The skin tests
 * call the components directly and check visibility, colours, rolling and animators. Scenes
 * without a GameManager steer freely; adding one ties steering to a run in progress.
 */
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerCollider.h"
#include "gameplay/Run.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>

using namespace orbitune;

namespace {

// The ball controller (tagged "Player") with four skins, a palette and a colour set.
struct BallScene {
    // Must stay ahead of the backend, whose initialiser takes the engine; members are constructed
    // in the order of declaration.
    Engine engine;
    HeadlessBackend backend{engine};
    PlayerPrefs prefs;
    ColorPalet* palette = nullptr;
    ColorSelector* selector = nullptr;
    GameObject* ball = nullptr;
    Player* player = nullptr;
    std::vector<PlayerCollider*> skins;

    explicit BallScene(int skinCount = 4) {
        engine.Provide<PlayerPrefs>(&prefs);
        GameObject* themes = engine.scene().CreateObject("Themes");
        palette = themes->AddComponent<ColorPalet>();
        // Each list varies its own channels and each index its strength, so a colour from the
        // wrong list or index shows up: ball colour 3 is red 0.3, trail colour 3 is blue 0.3.
        // Index 0 is black in all four lists.
        for (int i = 0; i < 5; ++i) {
            float v = static_cast<float>(i) / 10.0f;
            palette->ballColors.push_back(Color(v, 0, 0, 1));
            palette->pipeColor.push_back(Color(0, v, 0, 1));
            palette->playerTrailColor.push_back(Color(0, 0, v, 1));
            palette->obstaclesColors.push_back(Color(v, v, 0, 1));
        }
        selector = themes->AddComponent<ColorSelector>();

        ball = engine.scene().CreateObject("Ball");
        ball->tag = "Player";
        for (int i = 0; i < skinCount; ++i) {
            // Skins are children of the ball, so they turn with it while their own local rotation
            // stays free for rolling.
            GameObject* skin =
                engine.scene().CreateObject("Skin" + std::to_string(i), &ball->transform());
            auto* renderer = skin->AddComponent<Renderer>(std::make_shared<Material>("Ball"));
            auto* collider = skin->AddComponent<PlayerCollider>();
            collider->meshRenderer = renderer;
            skins.push_back(collider);
        }
        player = ball->AddComponent<Player>();
        // The controller turns the same object it sits on, which is why BallAngle can read the
        // result from the ball.
        player->MovingObject = ball;
        player->allPlayerColliders = skins;
    }

    float BallAngle() const { return ball->transform().localEulerAngles().z; }
};

// Angle difference folded into -180..180.
float Turned(float from, float to) {
    // Adding 540 keeps the fmod argument positive for angles within 0..360. From 350 to 10 gives
    // -340 + 540 = 200, less 180 = 20, not -340. An exact half turn comes out as -180.
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return d;
}

}  // namespace

TEST(PlayerSteering, DragTurnsTheBall540DegreesPerScreenWidth) {
    BallScene s;
    s.backend.RunFrame();
    float start = s.BallAngle();

    s.backend.PointerDown({0.25f, 0.5f});
    s.backend.RunFrame();
    EXPECT_FLOAT_EQ(s.BallAngle(), start) << "the touch-down frame turns nothing";
    // Five moves of 0.05 of the width turn 27 degrees each, 135 in all. The jump in y from 0.5 to
    // 0.7 would show at once if vertical motion counted.
    for (float x : {0.3f, 0.35f, 0.4f, 0.45f, 0.5f}) {
        s.backend.PointerMove({x, 0.7f});  // vertical motion does not count
        s.backend.RunFrame();
    }
    EXPECT_NEAR(s.BallAngle(), start + 135.0f, 1e-3f);

    // Held still: no further turn.
    s.backend.RunFrames(5);
    EXPECT_NEAR(s.BallAngle(), start + 135.0f, 1e-3f);

    // To the left is the other way.
    s.backend.PointerMove({0.4f, 0.7f});
    s.backend.RunFrame();
    // Back by 0.1 of the width is -54 degrees, and 135 - 54 = 81.
    EXPECT_NEAR(Turned(start, s.BallAngle()), 81.0f, 1e-3f);
}

// The player's own steering settings go through the same input path.
TEST(PlayerSteering, SensitivityAndKeyboardSteeringTurnByTheAmountsSet) {
    BallScene s;
    s.player->degreesPerScreenWidth = 1080.0f;
    s.backend.RunFrame();
    const float start = s.BallAngle();
    s.backend.PointerDown({0.25f, 0.5f});
    s.backend.RunFrame();
    s.backend.PointerMove({0.35f, 0.5f});
    s.backend.RunFrame();
    // At 1080 degrees per width, a drag of 0.1 gives 108 degrees, twice the turn of the default
    // setting.
    EXPECT_NEAR(Turned(start, s.BallAngle()), 108.0f, 1e-3f);
    // The pointer is released first so that the turns measured below can only come from the keys.
    s.backend.PointerUp();
    s.backend.RunFrame();

    // Keys do nothing while the player has keyboard steering off.
    s.player->keyboardSteering = false;
    const float beforeKeys = s.BallAngle();
    s.engine.input().SetKey(KeyCode::RightArrow, true);
    s.backend.RunFrames(10);
    EXPECT_NEAR(Turned(beforeKeys, s.BallAngle()), 0.0f, 1e-3f);

    // The right arrow is still held from the disabled phase, so steering must pick up a key that
    // was pressed before the setting came on.
    s.player->keyboardSteering = true;
    s.player->keyboardDegreesPerSecond = 240.0f;
    s.backend.RunFrames(30);  // half a second to the right
    // 30 frames are half a second, and 240 * 0.5 = 120 degrees. The A key below takes back 240 *
    // 0.25 = 60.
    EXPECT_NEAR(Turned(beforeKeys, s.BallAngle()), 120.0f, 0.05f);
    s.engine.input().SetKey(KeyCode::RightArrow, false);
    s.engine.input().SetKey(KeyCode::A, true);
    s.backend.RunFrames(15);  // a quarter second back to the left
    EXPECT_NEAR(Turned(beforeKeys, s.BallAngle()), 60.0f, 0.05f);
    s.engine.input().SetKey(KeyCode::A, false);
}

// A controller steers as the keys do: the d-pad at the set speed, the stick in proportion
// to how far it is pushed (a stick at rest turns nothing).
TEST(PlayerSteering, AControllersDpadAndStickTurnTheBall) {
    BallScene s;
    // The controller has no speed of its own here: the keyboard setting governs both the d-pad and
    // a fully pushed stick.
    s.player->keyboardDegreesPerSecond = 240.0f;
    s.backend.RunFrame();
    const float start = s.BallAngle();
    struct Case {
        const char* what;
        std::function<void(Input&)> hold;
        int frames;
        float turned;  // from the start, after this case
    };
    // The cases run in order on one scene and build on each other, since a button or axis keeps
    // its state until a later case changes it. Half stick for half a second gives -0.5 * 240 * 0.5
    // = -60, taking 120 down to 60.
    const Case cases[] = {
        {"d-pad right, half a second",
         [](Input& in) { in.SetPadButton(PadButton::DpadRight, true); }, 30, 120.0f},
        {"let go", [](Input& in) { in.SetPadButton(PadButton::DpadRight, false); }, 10, 120.0f},
        {"stick half left, half a second", [](Input& in) { in.SetPadAxis(PadAxis::LeftX, -0.5f); },
         30, 60.0f},
        {"stick at rest", [](Input& in) { in.SetPadAxis(PadAxis::LeftX, 0.0f); }, 10, 60.0f},
        {"d-pad left beats the stick right",
         [](Input& in) {
             // The stick pushes right at full strength against the d-pad. Adding the two would
             // leave the ball at 60 and a winning stick would bring it to 120; only the d-pad
             // alone gives 60 - 240 * 0.25 = 0.
             in.SetPadAxis(PadAxis::LeftX, 1.0f);
             in.SetPadButton(PadButton::DpadLeft, true);
         },
         15, 0.0f},
    };
    for (const Case& c : cases) {
        c.hold(s.engine.input());
        s.backend.RunFrames(c.frames);
        EXPECT_NEAR(Turned(start, s.BallAngle()), c.turned, 0.1f) << c.what;
    }
}

TEST(PlayerSteering, TouchDownSkipsOneStepEvenWithAnOldDragPending) {
    BallScene s;
    s.backend.PointerDown({0.2f, 0.5f});
    s.backend.RunFrame();
    s.backend.PointerMove({0.3f, 0.5f});
    s.backend.RunFrame();
    s.backend.PointerUp();
    s.backend.RunFrame();
    float afterDrag = s.BallAngle();  // newPosition stays at 0.3

    // Without the skipped step, the jump from the old 0.3 to 0.8 would turn the ball by 0.5 * 540
    // = 270 degrees.
    s.backend.PointerDown({0.8f, 0.5f});
    s.backend.RunFrame();
    EXPECT_FLOAT_EQ(s.BallAngle(), afterDrag);
    s.backend.RunFrame();  // held at the touch-down point
    EXPECT_NEAR(Turned(afterDrag, s.BallAngle()), 0.0f, 1e-3f);
    // The flag is used up by the held frame, so later moves of this touch steer normally.
    EXPECT_FALSE(s.player->isFirstTouch());
}

TEST(PlayerSteering, QuickTapTurnsFromTheTapToTheLastDragPosition) {
    BallScene s;
    s.backend.PointerDown({0.5f, 0.5f});
    s.backend.RunFrame();
    // This drag leaves 0.6 behind as the last drag position, which the tap below is measured
    // against.
    s.backend.PointerMove({0.6f, 0.5f});
    s.backend.RunFrame();
    s.backend.PointerUp();
    s.backend.RunFrame();
    float before = s.BallAngle();

    // Down and up again before any held frame: the next step turns from the tap (0.4) to
    // the old drag position (0.6), then both are equal.
    s.backend.PointerDown({0.4f, 0.5f});
    s.backend.RunFrame();
    s.backend.PointerUp();
    s.backend.RunFrame();
    // (0.6 - 0.4) * 540 = 108 degrees to the right, although the finger itself never moved during
    // the tap.
    EXPECT_NEAR(Turned(before, s.BallAngle()), 108.0f, 1e-3f);
    float after = s.BallAngle();
    s.backend.RunFrames(3);
    EXPECT_FLOAT_EQ(s.BallAngle(), after);
}

TEST(PlayerSteering, TwoFingersAndADisabledControllerAreIgnored) {
    BallScene s;
    s.backend.PointerDown({0.5f, 0.5f});
    s.backend.RunFrame();
    s.backend.PointerMove({0.6f, 0.5f});
    s.backend.RunFrame();
    float before = s.BallAngle();

    for (float x : {0.7f, 0.9f}) {
        // The two-finger state is set on the input itself, as the backend's pointer calls take
        // only one position. The x values move well away from 0.6, so reading them would turn the
        // ball.
        s.engine.input().SetPointer(true, {x, 0.5f}, 2);
        s.backend.RunFrame();
    }
    EXPECT_FLOAT_EQ(s.BallAngle(), before);

    s.player->SetEnabled(false);
    s.backend.PointerMove({0.1f, 0.5f});
    s.backend.RunFrames(3);
    EXPECT_FLOAT_EQ(s.BallAngle(), before);
}

TEST(PlayerSteering, TurnsAboutTheWorldPipeAxisFromTheResetAngle) {
    BallScene s;
    s.ball->transform().SetLocalEulerAngles({0, 0, -191.75f});
    s.backend.RunFrame();
    // -191.75 reads back as 168.25 because the angle is reported a full turn higher, within
    // 0..360.
    EXPECT_FLOAT_EQ(s.BallAngle(), 168.25f);

    s.backend.PointerDown({0.5f, 0.5f});
    s.backend.RunFrame();
    // 10/540 of the width is a turn of 10 degrees, so 168.25 becomes 178.25. The x and y checks
    // catch a turn that leaks into another axis.
    s.backend.PointerMove({0.5f + 10.0f / 540.0f, 0.5f});
    s.backend.RunFrame();
    glm::vec3 euler = s.ball->transform().localEulerAngles();
    EXPECT_NEAR(euler.z, 178.25f, 1e-3f);
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 0.0f, 1e-3f);
}

TEST(PlayerSteering, NoReadingOrTurningWhileNoRunIsInProgress) {
    BallScene s;
    s.engine.scene().CreateObject("AudioManager")->AddComponent<AudioManager>();
    auto* state = s.engine.scene().CreateObject("Run")->AddComponent<GameManager>();
    const orbitune::Run run(s.engine);
    s.backend.RunFrame();
    // A GameManager starts out with no run in progress, so steering needs the explicit start
    // below.
    ASSERT_TRUE(state->isgameover());
    run.Start();

    s.backend.PointerDown({0.5f, 0.5f});
    s.backend.RunFrame();
    s.backend.PointerMove({0.6f, 0.5f});
    s.backend.RunFrame();
    float before = s.BallAngle();

    run.End();
    // The pointer stays down through the end of the run, so only the missing run can keep this
    // move from turning the ball.
    s.backend.PointerMove({0.9f, 0.5f});
    s.backend.RunFrames(3);
    EXPECT_FLOAT_EQ(s.BallAngle(), before);

    // The drag made meanwhile was never read: going on turns from the last read point.
    run.Start();
    s.backend.PointerMove({0.7f, 0.5f});
    s.backend.RunFrame();
    // Measured from 0.6, the move to 0.7 gives 0.1 * 540 = 54. Had 0.9 been read in between, the
    // ball would have turned by -108 instead.
    EXPECT_NEAR(Turned(before, s.BallAngle()), 54.0f, 1e-3f);
}

TEST(PlayerSkins, StoredBallPicksTheShownSkinAndItsCollider) {
    BallScene s;
    s.prefs.SetInt("CurrentBall", 2);
    s.player->ChangePlayerSkin();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.skins[k]->gameObject().activeSelf(), k == 2) << k;
    }

    LogCapture log;
    EXPECT_EQ(s.player->GetCurrentPlayerCollider(), s.skins[2]);
    EXPECT_TRUE(log.Contains("Current Ball color from player is 2"));

    // Only the stored value changes here, without another ChangePlayerSkin, so the lookup must
    // read the preference afresh. With four skins the valid numbers are 0 to 3.
    s.prefs.SetInt("CurrentBall", 9);
    EXPECT_EQ(s.player->GetCurrentPlayerCollider(), nullptr);
    EXPECT_TRUE(log.Contains("Current Ball color from player is 9"));
    EXPECT_TRUE(log.ContainsPrefix("Stored ball 9 has no skin"));
    s.player->ChangePlayerSkin();
    // An unknown ball hides every skin, including number 2 shown before; there is no fallback to
    // the first.
    for (auto* skin : s.skins) {
        EXPECT_FALSE(skin->gameObject().activeSelf());
    }
}

TEST(PlayerSkins, SecondControllerRemovesItself) {
    BallScene s;
    GameObject* other = s.engine.scene().CreateObject("Ball2");
    other->AddComponent<Player>();
    s.backend.RunFrame();
    EXPECT_EQ(Player::Instance, s.player);
    // The whole object goes, not just its extra component, while Instance keeps pointing at the
    // first controller.
    EXPECT_EQ(s.engine.scene().Find("Ball2"), nullptr);
}

TEST(PlayerCollider, RollsTenDegreesAboutItsOwnXAtEveryFixedStep) {
    BallScene s;
    s.ball->transform().SetLocalEulerAngles({0, 0, 30.0f});
    Transform& skin = s.skins[0]->transform();
    s.engine.RunFrame(0.02);  // Start, then one fixed step
    s.engine.RunFrames(8, 0.02);
    // One step from the first frame and eight more make 9 * 10 = 90 degrees.
    glm::quat expected = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    // A quaternion and its negative describe the same rotation, hence the absolute value. One step
    // too few or too many would give cos(5 degrees), about 0.9962, far outside the tolerance.
    EXPECT_NEAR(std::abs(glm::dot(skin.localRotation(), expected)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s.BallAngle(), 30.0f) << "rolling the skin leaves the ball's angle";

    // Fixed steps follow game time, not frames.
    s.engine.RunFrames(10, 0.002);  // 0.02 s in all: one step
    expected = glm::angleAxis(glm::radians(100.0f), glm::vec3(1, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(skin.localRotation(), expected)), 1.0f, 1e-4f);
}

TEST(PlayerCollider, PaintsTheBallInTheGivenOrCurrentColour) {
    BallScene s;
    s.selector->currentColorSet->playerColor = 3;
    PlayerCollider* skin = s.skins[1];
    // Without an argument the colour comes from the current set, here 3. No GameManager exists in
    // this scene, so painting must also work with no trail to tint.
    skin->CreatePlayerColor();
    EXPECT_EQ(skin->currentParticleColor, 3);
    EXPECT_EQ(skin->meshRenderer->material()->color(), s.palette->GetBallColor(3));
    EXPECT_NE(s.skins[0]->meshRenderer->material()->color(), s.palette->GetBallColor(3))
        << "each skin owns its material instance";

    skin->CreatePlayerColor(4);
    EXPECT_EQ(skin->currentParticleColor, 4);
    EXPECT_EQ(skin->meshRenderer->material()->color(), s.palette->GetBallColor(4));

    // Showing a skin paints it from the current set.
    s.selector->currentColorSet->playerColor = 2;
    // Switching off first makes the next call a real activation. The skin still carries 4 from the
    // explicit call, so a result of 2 shows that the set was read again.
    skin->gameObject().SetActive(false);
    skin->gameObject().SetActive(true);
    EXPECT_EQ(skin->currentParticleColor, 2);
    EXPECT_EQ(skin->meshRenderer->material()->color(), s.palette->GetBallColor(2));
}

TEST(PlayerCollider, TintsTheTrailOfTheRun) {
    BallScene s;
    s.engine.scene().CreateObject("AudioManager")->AddComponent<AudioManager>();
    auto* run = s.engine.scene().CreateObject("Run")->AddComponent<GameManager>();
    // The skin is never handed this trail: it has to reach it through the run's GameManager.
    run->Player_trail = s.engine.scene().CreateObject("Trail")->AddComponent<ParticleSystem>();
    s.skins[0]->CreatePlayerColor(3);
    EXPECT_EQ(run->Player_trail->startColor, s.palette->GetPlayerTrailColor(3));
}

TEST(PlayerCollider, ApproachSwingAndParentAnimator) {
    BallScene s;
    PlayerCollider* plain = s.skins[0];
    plain->AnimateCharacter();  // no character animator: nothing happens

    auto* character = s.skins[1]->gameObject().AddComponent<Animator>();
    s.skins[1]->characterAnimator = character;
    s.skins[1]->AnimateCharacter();
    // The order matters: Idle is triggered before the swing.
    EXPECT_EQ(character->triggerHistory(),
              (std::vector<int32_t>{Animator::StringToHash("Idle"),
                                    Animator::StringToHash("AttackLeft")}));
    EXPECT_EQ(PlayerCollider::AttackRight, Animator::StringToHash("AttackRight"));

    // The parent's animator is taken at creation; RotatePlayer runs it for 2 s.
    Engine& engine = s.engine;
    GameObject* ball = engine.scene().CreateObject("Ball with animator");
    // The animator has to be on the parent before the skin gets its PlayerCollider; one added
    // later would be missed. It starts disabled so that RotatePlayer's switching it on can be
    // seen.
    auto* parentAnimator = ball->AddComponent<Animator>();
    parentAnimator->SetEnabled(false);
    auto* skin =
        engine.scene().CreateObject("Skin", &ball->transform())->AddComponent<PlayerCollider>();
    ASSERT_EQ(skin->parentAnimator(), parentAnimator);
    skin->StartCoroutine(skin->RotatePlayer());
    // No frame has run since the coroutine was started, so its first part must take effect within
    // StartCoroutine.
    EXPECT_TRUE(parentAnimator->enabled());
    EXPECT_TRUE(skin->isRotating());
    s.backend.RunFrames(110);  // 1.83 s
    EXPECT_TRUE(parentAnimator->enabled());
    // 125 frames make about 2.08 s. Checking at 1.83 s and 2.08 s brackets the 2 s without
    // depending on the exact frame of the switch.
    s.backend.RunFrames(15);
    EXPECT_FALSE(parentAnimator->enabled());
    EXPECT_FALSE(skin->isRotating());

    // Switched on by hand, with no rotation running, to show that AnimationOff works by itself.
    parentAnimator->SetEnabled(true);
    skin->AnimationOff();
    EXPECT_FALSE(parentAnimator->enabled());
}
