#include "data/AudioIdentifier.h"
#include "data/BeatDetector.h"
#include "data/DebugText.h"
#include "data/DiskDebugTextController.h"
#include "data/SongRecorder.h"
#include "data/TimeStampRecorder.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orbitune;

namespace {

struct DebugToolsTest : ::testing::Test {
    HeadlessAudioDevice device;
    Engine engine;
    HeadlessBackend backend{engine};
    AudioSource* song = nullptr;

    DebugToolsTest() {
        engine.Provide<AudioDevice>(&device);
        backend.AddTicker([this](double dt) { device.Advance(dt); });
        song = engine.scene().CreateObject("Song")->AddComponent<AudioSource>();
        song->SetClip(std::make_shared<AudioClip>("silence", 44100, 2,
                                                  std::vector<int16_t>(44100 * 2 * 10, 0)));
    }

    // A press and the frame that lets the key go again.
    void Tap(KeyCode key) {
        backend.TapKey(key);
        backend.RunFrames(2);
    }
};

TEST_F(DebugToolsTest, TheKeyRecorderAppendsEachPressedKeysValue) {
    auto* recorder = engine.scene().CreateObject("Recorder")->AddComponent<SongRecorder>();
    recorder->q = 3;
    recorder->a = 7;
    recorder->l = -2;
    recorder->finalString = "12";
    backend.RunFrame();
    Tap(KeyCode::Q);
    Tap(KeyCode::A);
    EXPECT_EQ(recorder->finalString, "12,3,7");
    Tap(KeyCode::Z);  // not a recorder key
    Tap(KeyCode::L);
    EXPECT_EQ(recorder->finalString, "12,3,7,-2");

    // Two keys going down in one frame are written in the key table's order.
    backend.At(backend.framesRun() + 1, [](Input& in) {
        in.TapKey(KeyCode::A);
        in.TapKey(KeyCode::W);
    });
    recorder->w = 1;
    backend.RunFrame();
    EXPECT_EQ(recorder->finalString, "12,3,7,-2,1,7");
}

TEST_F(DebugToolsTest, DebugKeysActOnlyWhilePauseDebugIsSet) {
    auto* debug =
        engine.scene().CreateObject("DiskDebugText")->AddComponent<DiskDebugTextController>();
    debug->songSource = song;
    song->Play();
    backend.RunFrame();
    for (KeyCode key : {KeyCode::Escape, KeyCode::S, KeyCode::D}) {
        Tap(key);
        EXPECT_EQ(engine.time().timeScale(), 1.0f);
        EXPECT_TRUE(song->isPlaying());
    }

    debug->pauseDebug = true;
    Tap(KeyCode::S);
    EXPECT_EQ(engine.time().timeScale(), 0.1f);
    Tap(KeyCode::D);
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    Tap(KeyCode::Escape);  // full speed: freeze and hold the song
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    EXPECT_FALSE(song->isPlaying());
    const double held = song->time();
    EXPECT_GT(held, 0.0);
    Tap(KeyCode::Escape);  // frozen: back to full speed, the song goes on from where it was
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    EXPECT_TRUE(song->isPlaying());
    EXPECT_NEAR(song->time(), held, 0.02);
    Tap(KeyCode::S);
    Tap(KeyCode::Escape);  // slow motion is not full speed: the song plays on, time freezes
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    EXPECT_TRUE(song->isPlaying());
}

TEST_F(DebugToolsTest, ASecondTraceControllerRemovesItself) {
    auto* first = engine.scene().CreateObject("A")->AddComponent<DiskDebugTextController>();
    GameObject* secondObject = engine.scene().CreateObject("B");
    secondObject->AddComponent<DiskDebugTextController>();
    backend.RunFrame();
    EXPECT_EQ(DiskDebugTextController::Instance, first);
    EXPECT_EQ(engine.scene().Find("B"), nullptr);
}

TEST_F(DebugToolsTest, TheNumberLabelShowsCurrentIndex) {
    GameObject* object = engine.scene().CreateObject("DebugText");
    auto* label = object->AddComponent<Text>();
    auto* debugText = object->AddComponent<DebugText>();
    debugText->currentIndex = 42;
    backend.RunFrame();
    EXPECT_EQ(label->text, "42");
    EXPECT_EQ(DebugText::Instance, debugText);
}

struct StampCounter : TimeStampRecorder {
    int stamps = 0;
    void AddCurrentTimeStamp() override { ++stamps; }
};

// Mean energy per step against the mean of the history before the step, times 1.5.
TEST_F(DebugToolsTest, TheBeatRuleComparesEachEnergyWithTheRecentAverage) {
    auto* detector = engine.scene().CreateObject("Beat")->AddComponent<BeatDetector>();
    StampCounter counter;
    detector->recorder = &counter;
    detector->sampleSize = 4;
    detector->numHistorySamples = 4;
    backend.RunFrame();
    ASSERT_EQ(detector->spectrum.size(), 4u);
    struct Step {
        float energy;
        bool beat;
    };
    // The history's mean before each step, and the bar (1.5 times it), in the comments.
    const Step steps[] = {
        {1.0f, true},   // mean 0
        {1.0f, true},   // 0.25, bar 0.375
        {1.0f, true},   // 0.5, bar 0.75
        {1.0f, false},  // 0.75, bar 1.125
        {1.0f, false},  // 1: the first value has rolled out of the history
        {2.0f, true},   // 1, bar 1.5
        {2.0f, true},   // 1.25, bar 1.875
        {1.0f, false},  // 1.5
        {3.0f, true},   // 1.5, bar 2.25
        {0.0f, false},  // 2
        {2.2f, false},  // 1.5, bar 2.25: just under
        {2.4f, true},   // 1.55, bar 2.325
    };
    LogCapture log;
    int expectedStamps = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        std::fill(detector->spectrum.begin(), detector->spectrum.end(), steps[i].energy);
        EXPECT_EQ(detector->CheckBeat(), steps[i].beat);
        expectedStamps += steps[i].beat ? 1 : 0;
        EXPECT_EQ(counter.stamps, expectedStamps);
        EXPECT_EQ(detector->historyIndex, static_cast<int>((i + 1) % 4));
    }
    EXPECT_TRUE(log.Contains("Beat detected from Beat Detector!"));

    // Sensitivity scales the bar: 1.5 is under 1.5 times the mean (1.9), over 0.75 times it.
    detector->sensitivity = 0.5f;
    std::fill(detector->spectrum.begin(), detector->spectrum.end(), 1.5f);
    EXPECT_TRUE(detector->CheckBeat());
}

TEST_F(DebugToolsTest, TheBeatDetectorReadsTheSourcesSpectrum) {
    auto* detector = engine.scene().CreateObject("Beat")->AddComponent<BeatDetector>();
    StampCounter counter;
    detector->recorder = &counter;
    detector->audioSource = song;
    backend.RunFrame();
    ASSERT_EQ(detector->spectrum.size(), 1024u);
    // A silent, stopped source has no energy: never a beat.
    for (int i = 0; i < 5; ++i) {
        detector->DetectBeat();
    }
    EXPECT_EQ(counter.stamps, 0);
}

TEST(AudioIdentifier, FindsTheFirstOffsetWhereTheCorrelationPasses) {
    Engine engine;
    auto* id = engine.scene().CreateObject("Id")->AddComponent<AudioIdentifier>();
    id->targetSamples = {1.0f, 1.0f};
    struct Case {
        std::vector<float> source;
        int64_t offset;
    };
    const Case cases[] = {
        {{0, 0, 1, 1, 0, 1, 1, 0}, 2},  // two matches: the first
        {{0, 0.4f, 0.7f, 0, 0}, 1},     // (0.4 + 0.7) / 2 = 0.55
        {{0, 0.5f, 0.5f, 0, 0}, -1},    // exactly the threshold is not enough
        {{0, 0, 0, 1, 1}, -1},          // the last alignment (m - n) is not tried
        {{1, 1}, -1},                   // m - n = 0
        {{1}, -1},                      // m - n < 0
        {{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.source));
        id->sourceSamples = c.source;
        EXPECT_EQ(id->FindTargetOffset(), c.offset);
        EXPECT_EQ(id->FindTargetInSource(), c.offset >= 0);
    }
    id->targetSamples.clear();
    id->sourceSamples = {1, 1, 1};
    EXPECT_FALSE(id->FindTargetInSource());
}

}  // namespace
