/*
 * Runs particle effects inside a real engine, frame by frame, to fix when they play and what they
 * emit. Settings are changed on the component between frames, and the counters are read back
 * afterwards.
 */
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"

#include <gtest/gtest.h>

using namespace orbitune;

TEST(ParticleSystem, ActivationRestartsAPlayOnAwakeEffect) {
    Engine engine;
    GameObject* burst = engine.scene().CreateObject("burst");
    auto* particles = burst->AddComponent<ParticleSystem>();
    particles->loop = false;
    particles->duration = 0.5f;
    engine.RunFrames(1);
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_EQ(particles->playCount(), 1);

    // At 60 frames a second, 40 frames are about 0.67 s, beyond the 0.5 s duration; without loop
    // the effect ends by itself.
    engine.RunFrames(40);  // past its duration
    EXPECT_FALSE(particles->isPlaying());

    burst->SetActive(false);
    EXPECT_FALSE(particles->isPlaying());
    burst->SetActive(true);
    // Playback restarts within SetActive, before another frame runs, and from time 0.
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_EQ(particles->playCount(), 2);
    EXPECT_EQ(particles->playbackTime(), 0.0f);
}

TEST(ParticleSystem, EmitsInTheStartColourOfTheMoment) {
    Engine engine;
    auto* trail = engine.scene().CreateObject("trail")->AddComponent<ParticleSystem>();
    trail->playOnAwake = false;
    trail->emissionRate = 30.0f;
    engine.RunFrames(10);
    EXPECT_FALSE(trail->isPlaying());
    EXPECT_EQ(trail->particleCount(), 0);

    trail->startColor = Color(1, 0, 0, 1);
    trail->Play();
    engine.RunFrames(60);  // one second at 30 per second
    EXPECT_EQ(trail->particleCount(), 30);
    EXPECT_EQ(trail->lastEmittedColor(), Color(1, 0, 0, 1));

    trail->startColor = Color(0, 0, 1, 1);
    trail->Emit(5);
    // Emit adds its 5 at once, with no frame in between: 30 + 5.
    EXPECT_EQ(trail->particleCount(), 35);
    EXPECT_EQ(trail->lastEmittedColor(), Color(0, 0, 1, 1));

    trail->Stop();
    engine.RunFrames(30);
    // Stop ends emission only; particles already out remain until Clear.
    EXPECT_EQ(trail->particleCount(), 35);
    trail->Clear();
    EXPECT_EQ(trail->particleCount(), 0);
}
