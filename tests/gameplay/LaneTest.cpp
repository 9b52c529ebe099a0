#include "gameplay/Disk.h"
#include "gameplay/Lane.h"
#include "gameplay/Note.h"
#include "gameplay/Run.h"
#include "gameplay/SongManager.h"
#include "support/GameplayFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

struct ReleaseCase {
    const char* name;
    float noteTime;
    std::vector<float> stamps;
    // Frames (60 per second, counted from the run start) on which a disk is released.
    std::vector<int64_t> releaseFrames;
};

using LaneTest = GameplayFixture;

void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.name;
}

class LaneReleaseTest : public GameplayFixture,
                        public ::testing::WithParamInterface<ReleaseCase> {};

// Each frame at most one disk leaves; a stamp is due once the clock has reached it less
// the flight time, and never while the clock reads 0.
TEST_P(LaneReleaseTest, ReleasesOnTheFrameTheStampLessTheFlightTimeIsReached) {
    const ReleaseCase& c = GetParam();
    std::vector<NewDiskData> disks;
    for (float stamp : c.stamps) {
        disks.push_back(GameplayScene::DiskRecord(stamp));
    }
    GameplayScene& s = Rebuild(c.noteTime, disks);
    ASSERT_TRUE(s.LoadLevel(10.0));
    s.StartRun();
    const int64_t start = s.frame();

    std::vector<int64_t> released;
    int spawned = 0;
    while (s.frame() - start < 120) {
        s.RunFrame();
        if (s.lane->spawnIndex != spawned) {
            EXPECT_EQ(s.lane->spawnIndex, spawned + 1) << "two releases in one frame";
            spawned = s.lane->spawnIndex;
            released.push_back(s.frame() - start);
        }
    }
    EXPECT_EQ(released, c.releaseFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, LaneReleaseTest,
    ::testing::Values(
        // 1.0 - 0.5 is reached at clock 0.5, frame 30.
        ReleaseCase{"one", 0.5f, {1.0f}, {30}},
        ReleaseCase{"threeDueTogether", 0.5f, {1.0f, 1.0f, 1.0f}, {30, 31, 32}},
        // Due before the song starts: released on the first frame the clock is not 0.
        ReleaseCase{"stampBeforeFlightTime", 0.5f, {0.2f}, {1}},
        ReleaseCase{"twoApart", 0.5f, {1.0f, 1.5f}, {30, 60}}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

TEST_F(LaneTest, AStoppedSongReleasesNothing) {
    Rebuild(0.5f, {GameplayScene::DiskRecord(0.1f), GameplayScene::DiskRecord(0.2f)});
    ASSERT_TRUE(scene->LoadLevel(10.0));
    scene->levelGenerator->ResetCurrentIndex();
    scene->RunFrames(120);
    EXPECT_EQ(scene->clock(), 0.0f);
    EXPECT_EQ(scene->lane->spawnIndex, 0);
    EXPECT_EQ(scene->ActiveDisks(), 0);

    // Started and stopped again: the clock reads 0 and the second stamp waits.
    scene->StartRun();
    scene->RunFrame();
    EXPECT_EQ(scene->lane->spawnIndex, 1);
    scene->songManager->PauseSong();
    scene->RunFrames(60);
    EXPECT_EQ(scene->lane->spawnIndex, 1);
}

TEST_F(LaneTest, AStampedSongWithoutAClipReleasesNothing) {
    ASSERT_TRUE(scene->LoadLevel(10.0));
    scene->song->SetClip(nullptr);
    scene->StartRun();
    scene->RunFrames(120);
    EXPECT_EQ(scene->clock(), 0.0f);
    EXPECT_EQ(scene->lane->spawnIndex, 0);
}

// The recovering flag of a continue holds every release back while the clock runs.
TEST_F(LaneTest, NothingIsReleasedWhileRecoveringFromAGameOver) {
    ASSERT_TRUE(scene->LoadLevel(10.0));
    scene->StartRun();
    orbitune::Run(scene->engine).Revive();
    scene->RunFrames(60);
    EXPECT_GT(scene->clock(), 0.5f);
    EXPECT_EQ(scene->lane->spawnIndex, 0);
    orbitune::Run(scene->engine).Resume();
    scene->RunFrame();
    EXPECT_EQ(scene->lane->spawnIndex, 1);
}

}  // namespace

// The player's audio offset moves the rhythm timeline and nothing else: every disk is
// released and judged that much later against the song's own position.
TEST_F(LaneTest, TheAudioOffsetReleasesAndJudgesEveryDiskThatMuchLater) {
    struct Timeline {
        std::vector<float> releases;  // song positions
        std::vector<float> hits;
        float barAtOneSecond = 0.0f;
    };
    const auto play = [&](double offsetSeconds) {
        GameplayScene& s =
            Rebuild(0.5f, {GameplayScene::DiskRecord(1.0f), GameplayScene::DiskRecord(1.7f),
                           GameplayScene::DiskRecord(2.4f), GameplayScene::DiskRecord(3.1f)});
        EXPECT_TRUE(s.LoadLevel(10.0));
        s.songManager->audioOffsetSeconds = offsetSeconds;
        s.SetBallRingAngle(30.0f);  // inside every score area
        s.StartRun();
        Timeline t;
        int spawned = 0;
        int32_t score = s.game->score;
        while (t.hits.size() < 4 && s.clock() < 5.0f) {
            s.RunFrame();
            const float position = SongManager::GetSongPosition();
            if (s.lane->spawnIndex != spawned) {
                spawned = s.lane->spawnIndex;
                t.releases.push_back(position);
            }
            if (s.game->score != score) {
                score = s.game->score;
                t.hits.push_back(position);
            }
            if (t.barAtOneSecond == 0.0f && position >= 1.0f) {
                t.barAtOneSecond = s.ui->fillerbar->fillAmount;
            }
        }
        return t;
    };
    const Timeline plain = play(0.0);
    const Timeline late = play(0.060);
    ASSERT_EQ(plain.releases.size(), 4u);
    ASSERT_EQ(late.releases.size(), 4u);
    ASSERT_EQ(plain.hits.size(), 4u);
    ASSERT_EQ(late.hits.size(), 4u);
    constexpr float frame = 1.0f / 60.0f;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(late.releases[i] - plain.releases[i], 0.060f, frame) << "disk " << i;
        EXPECT_NEAR(late.hits[i] - plain.hits[i], 0.060f, frame) << "disk " << i;
    }
    // The level bar follows the song itself.
    EXPECT_FLOAT_EQ(late.barAtOneSecond, plain.barAtOneSecond);
}
