#include "gameplay/Disk.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/Note.h"
#include "gameplay/Run.h"
#include "gameplay/SongManager.h"
#include "platform/Image.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "support/GameplayFixture.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

using NoteTest = GameplayFixture;

float DiskZ(const GameplayScene& s, int poolIndex) {
    return s.pool[static_cast<size_t>(poolIndex)]->transform().localPosition().z;
}

// The flight's ends, as the scene tunes them.
float StartZ(const GameplayScene& s) {
    return s.songManager->noteSpawnY;
}
float EndZ(const GameplayScene& s) {
    return s.songManager->NoteDespawnY();
}
// Where a disk is when `fraction` of its flight time has passed.
float FlightZ(const GameplayScene& s, float fraction) {
    return StartZ(s) + (EndZ(s) - StartZ(s)) * fraction;
}

// Flight time 2 s, released at clock 10: at the start point at 10, halfway at 11, on the
// end point from 12 on, judged on the first frame after reaching it.
TEST_F(NoteTest, FliesByTheSongClockAndIsJudgedTheFrameAfterArriving) {
    GameplayScene& s = Rebuild(2.0f, {GameplayScene::DiskRecord(12.0f)});
    ASSERT_TRUE(s.LoadLevel(20.0));
    s.SetBallRingAngle(30.0f);  // inside the score area 0..60
    s.StartRun();
    const int64_t start = s.frame();
    const auto runTo = [&](int64_t frame) {
        while (s.frame() - start < frame) {
            s.RunFrame();
        }
    };

    runTo(599);
    EXPECT_EQ(s.ActiveDisks(), 0);
    runTo(600);  // clock 10.0
    ASSERT_EQ(s.ActiveDisks(), 1);
    Note* note = s.NoteOf(0);
    EXPECT_EQ(note->timeInstantiated(), 10.0f);
    ASSERT_GT(StartZ(s), EndZ(s));
    EXPECT_EQ(note->startPosition, glm::vec3(0, 0, StartZ(s)));
    EXPECT_EQ(note->endPosition, glm::vec3(0, 0, EndZ(s)));
    runTo(601);
    EXPECT_NEAR(DiskZ(s, 0), FlightZ(s, (1.0f / 60.0f) / 2.0f), 1e-3f);
    runTo(660);  // clock 11.0
    EXPECT_NEAR(DiskZ(s, 0), FlightZ(s, 0.5f), 1e-3f);
    runTo(720);  // clock 12.0: on the end point, not yet judged
    EXPECT_EQ(DiskZ(s, 0), EndZ(s));
    EXPECT_TRUE(note->readyToCollide());
    EXPECT_EQ(s.game->score, 0);
    runTo(721);
    EXPECT_FALSE(note->readyToCollide());
    EXPECT_EQ(s.game->score, 1);
    EXPECT_EQ(s.device.vibrations(), (std::vector<int>{35}));
}

TEST(NoteAngles, RingAngleIsNormalisedOnce) {
    EXPECT_EQ(Note::RingAngleForBall(100.0f, -100.0f), 290.0f);
    EXPECT_EQ(Note::RingAngleForBall(0.0f, 0.0f), 90.0f);
    EXPECT_EQ(Note::RingAngleForBall(270.0f, 0.0f), 0.0f);
    EXPECT_EQ(Note::ConvertValueToPositiveAngle(360.0f), 0.0f);
    EXPECT_EQ(Note::ConvertValueToPositiveAngle(-0.5f), 359.5f);
    EXPECT_EQ(Note::ConvertValueToPositiveAngle(720.0f), 360.0f);  // once only
}

struct JudgeCase {
    float a;
    float area;
    float o1s, o1e, o2s, o2e;
    NoteOutcome outcome;
};

TEST(NoteJudge, StrictBoundariesAndTheColourChangerAnywhere) {
    constexpr auto Hit = NoteOutcome::Hit;
    constexpr auto Obstacle = NoteOutcome::Obstacle;
    constexpr auto Miss = NoteOutcome::Miss;
    constexpr auto Change = NoteOutcome::ColorChange;
    const JudgeCase cases[] = {
        {30, 60, 90, 195, 225, 330, Hit},
        {60, 60, 90, 195, 225, 330, Miss},  // on the area's end
        {0, 60, 90, 195, 225, 330, Miss},   // 0 is never a hit
        {0.5f, 60, 90, 195, 225, 330, Hit},
        {90, 60, 90, 195, 225, 330, Miss},  // on the obstacle's start
        {91, 60, 90, 195, 225, 330, Obstacle},
        {195, 60, 90, 195, 225, 330, Miss},
        {226, 60, 90, 195, 225, 330, Obstacle},
        {330, 60, 90, 195, 225, 330, Miss},
        {100, 60, 0, 0, 0, 0, Miss},     // no obstacles
        {340, 60, 90, 360, 0, 0, Miss},  // an end of 360 normalises to 0
        {30, 12, 45, 330, 0, 0, Miss},   // the area of 12 degrees ends at 12
        {200, 360, 0, 0, 0, 0, Change},  // a colour changer wherever the ball is
        {0, 360, 90, 195, 225, 330, Change},
        {10, 359.995f, 0, 0, 0, 0, Change},  // within 0.01 degrees of 360
        {10, 359.98f, 0, 0, 0, 0, Hit},
    };
    for (const JudgeCase& c : cases) {
        EXPECT_EQ(Note::Judge(c.a, c.area, c.o1s, c.o1e, c.o2s, c.o2e), c.outcome)
            << "a=" << c.a << " area=" << c.area;
    }
}

struct OutcomeCase {
    const char* name;
    int areaAngle;
    float ringAngle;
    int score;
    int health;
    int vibration;
    bool missShown;
    float cutOutStart;  // "_TransparentStart" after the judgement
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class NoteOutcomeTest : public GameplayFixture,
                        public ::testing::WithParamInterface<OutcomeCase> {};

// Ring 60/30/2: score 0..60, gap, obstacle 90..195, gap, obstacle 225..330, gap.
TEST_P(NoteOutcomeTest, JudgesTheDiskInTheScene) {
    const OutcomeCase& c = GetParam();
    GameplayScene& s = Rebuild(0.5f, {GameplayScene::DiskRecord(1.0f, c.areaAngle, 2, 30)});
    ASSERT_TRUE(s.LoadLevel(10.0));
    s.SetBallRingAngle(c.ringAngle);
    s.StartRun();
    s.RunFrames(61);
    ASSERT_FALSE(s.NoteOf(0)->readyToCollide());
    EXPECT_EQ(s.game->score, c.score);
    EXPECT_EQ(s.game->health, c.health);
    EXPECT_EQ(s.device.vibrations(), (std::vector<int>{c.vibration}));
    EXPECT_EQ(s.ui->Miss_Image->gameObject().activeSelf(), c.missShown);
    auto material = s.pool[0]->gameObject().GetComponent<Renderer>()->material();
    EXPECT_EQ(material->GetFloat("_TransparentStart"), c.cutOutStart);
    EXPECT_EQ(material->GetFloat("_TransparentEnd"), c.cutOutStart + 30.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, NoteOutcomeTest,
    ::testing::Values(OutcomeCase{"hit", 60, 30.0f, 1, 7, 35, false, 15.0f},
                      OutcomeCase{"areaEndIsAMiss", 60, 60.0f, 0, 7, 50, true, 45.0f},
                      OutcomeCase{"obstacle", 60, 91.0f, 0, 6, 50, false, 75.0f},
                      OutcomeCase{"secondObstacle", 60, 301.0f, 0, 6, 50, false, 285.0f},
                      OutcomeCase{"gap", 60, 200.0f, 0, 7, 50, true, 185.0f},
                      OutcomeCase{"colourChanger", 360, 213.0f, 0, 7, 35, false, 195.0f}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

// The ring's turn comes from its material: record rotation 300 gives "_Rotation" -100,
// so the ball at 100 degrees meets ring angle 290, inside the second obstacle.
TEST_F(NoteTest, TheRingsTurnIsReadFromItsMaterial) {
    GameplayScene& s = Rebuild(0.5f, {GameplayScene::DiskRecord(1.0f, 60, 2, 30, 300.0f)});
    ASSERT_TRUE(s.LoadLevel(10.0));
    s.ball->transform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, 100.0f));
    s.StartRun();
    s.RunFrames(61);
    auto material = s.pool[0]->gameObject().GetComponent<Renderer>()->material();
    EXPECT_EQ(material->GetFloat("_Rotation"), -100.0f);
    EXPECT_EQ(s.game->health, 6);
    EXPECT_EQ(material->GetFloat("_TransparentStart"), 275.0f);
}

// Paused, the song clock reads 0 and the disk waits at its start point; resumed, it is
// back where the clock puts it and arrives on time.
TEST_F(NoteTest, PauseAndResumeKeepTheDiskWhereTheClockPutsIt) {
    GameplayScene& s =
        Rebuild(1.0f, {GameplayScene::DiskRecord(1.5f), GameplayScene::DiskRecord(3.0f)});
    ASSERT_TRUE(s.LoadLevel(10.0));
    s.SetBallRingAngle(30.0f);
    s.StartRun();
    s.RunFrames(60);  // clock 1.0; released at 0.5
    ASSERT_EQ(s.lane->spawnIndex, 1);
    EXPECT_NEAR(DiskZ(s, 0), FlightZ(s, 0.5f), 1e-3f);

    s.songManager->PauseSong();
    s.RunFrames(90);
    EXPECT_EQ(s.clock(), 0.0f);
    EXPECT_EQ(DiskZ(s, 0), StartZ(s));
    EXPECT_EQ(s.lane->spawnIndex, 1);
    EXPECT_TRUE(s.NoteOf(0)->isMoving());

    s.songManager->ResumeSong();
    s.RunFrame();
    const float clock = s.clock();
    EXPECT_NEAR(clock, 1.0f + 1.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(DiskZ(s, 0), FlightZ(s, clock - 0.5f), 1e-3f);

    s.RunFrames(29);  // clock 1.5: on the end point
    EXPECT_EQ(DiskZ(s, 0), EndZ(s));
    EXPECT_EQ(s.game->score, 0);
    s.RunFrame();
    EXPECT_EQ(s.game->score, 1);
    s.RunFrames(30);  // clock 2.0: the second disk leaves
    EXPECT_EQ(s.lane->spawnIndex, 2);
}

TEST_F(NoteTest, NothingMovesOrIsJudgedWhileRecovering) {
    ASSERT_TRUE(scene->LoadLevel(10.0));
    scene->StartRun();
    scene->RunFrames(45);  // released at 0.5, halfway at 0.75
    const float z = DiskZ(*scene, 0);
    orbitune::Run(scene->engine).Revive();
    scene->RunFrames(60);  // past the arrival time
    EXPECT_EQ(DiskZ(*scene, 0), z);
    EXPECT_TRUE(scene->NoteOf(0)->readyToCollide());
    orbitune::Run(scene->engine).Resume();
    scene->RunFrame();
    EXPECT_EQ(DiskZ(*scene, 0), EndZ(*scene));  // the clock has passed the stamp
    scene->RunFrame();
    EXPECT_FALSE(scene->NoteOf(0)->readyToCollide());
}

// After the judgement the disk flies on toward z = -60 by frame time and returns to the
// pool within 1 unit of it; with the game paused (frame time 0) it stays put.
TEST_F(NoteTest, FliesOnPastTheBallAndReturnsToThePool) {
    ASSERT_TRUE(scene->LoadLevel(10.0));
    scene->SetBallRingAngle(30.0f);
    scene->StartRun();
    scene->RunFrames(62);  // judged at 61, one outbound step
    Note* note = scene->NoteOf(0);
    ASSERT_FALSE(note->readyToCollide());
    const float f = 5.5f / 60.0f;
    EXPECT_NEAR(DiskZ(*scene, 0), EndZ(*scene) + (Note::ReturnTargetZ - EndZ(*scene)) * f, 1e-3f);
    EXPECT_TRUE(note->isPerformedAnimation());

    scene->engine.time().SetTimeScale(0.0f);
    const float held = DiskZ(*scene, 0);
    scene->RunFrames(10);
    EXPECT_EQ(DiskZ(*scene, 0), held);
    scene->engine.time().SetTimeScale(1.0f);

    scene->pool[0]->transform().SetLocalPosition(glm::vec3(0, 0, -59.5f));
    scene->RunFrame();
    EXPECT_FALSE(scene->pool[0]->gameObject().activeSelf());
    EXPECT_EQ(scene->pool[0]->transform().localPosition(), glm::vec3(0, 0, 50));
    EXPECT_FALSE(note->isMoving());
    EXPECT_TRUE(note->readyToCollide());
    EXPECT_FALSE(note->isPerformedAnimation());
}

TEST_F(NoteTest, DeactivationReturnsTheDiskToThePool) {
    ASSERT_TRUE(scene->LoadLevel(10.0));
    scene->StartRun();
    scene->RunFrames(40);
    Note* note = scene->NoteOf(0);
    ASSERT_TRUE(note->isMoving());
    // The flying-objects parent goes off with the disk on it: the disk stays pooled.
    scene->flying->SetActive(false);
    scene->flying->SetActive(true);
    EXPECT_FALSE(scene->pool[0]->gameObject().activeSelf());
    EXPECT_FALSE(note->isMoving());
    EXPECT_EQ(scene->pool[0]->transform().localPosition(), glm::vec3(0, 0, 50));
}

}  // namespace
