/*
 * Checks the hit bursts and the sound slots on a headless engine, where time moves only as frames
 * are run. Both managers pick their target by index: a burst by the current ball colour, a sound
 * by the position of the child object. An index outside the list is logged and plays nothing.
 */
#include "gameplay/AudioManager.h"
#include "gameplay/ParticleManager.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

using namespace orbitune;

namespace {

// Three one-shot bursts under one manager. The entries of bursts and allParticleSystems share an
// index, so a test can ask by colour and inspect the matching system. The engine is declared
// before the backend because the backend is constructed from it.
struct BurstScene {
    Engine engine;
    HeadlessBackend backend{engine};
    ParticleManager* manager = nullptr;
    std::vector<ParticleSystem*> bursts;

    BurstScene() {
        GameObject* object = engine.scene().CreateObject("Particles");
        manager = object->AddComponent<ParticleManager>();
        for (int i = 0; i < 3; ++i) {
            GameObject* burst =
                engine.scene().CreateObject("Burst" + std::to_string(i), &object->transform());
            auto* particles = burst->AddComponent<ParticleSystem>();
            particles->loop = false;
            bursts.push_back(particles);
            manager->allParticleSystems.push_back(&burst->transform());
        }
        backend.RunFrame();
    }
};

}  // namespace

TEST(ParticleManager, BurstOfTheCurrentColourRestartsAtEachRequest) {
    BurstScene s;
    GameObject* ball = s.engine.scene().CreateObject("Ball");
    ball->transform().SetPosition({1, 2, 3});
    Transform& burst = *s.manager->allParticleSystems[2];
    burst.SetLocalScale({3, 3, 3});
    // The set-up already counts as one play, as burst 0 shows further down, so the expectations
    // are relative to this value.
    int64_t played = s.bursts[2]->playCount();

    s.manager->currentParticleColor = 2;
    s.manager->GenerateBlastParticle(ball->transform());
    EXPECT_EQ(burst.position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(burst.localScale(), glm::vec3(1));
    EXPECT_EQ(s.bursts[2]->playCount(), played + 1);

    ball->transform().SetPosition({-4, 0, 7});
    // The same request through a pointer. No frame has run since the last one, so the burst is
    // moved and started again while it is still playing.
    s.manager->GenerateBlastParticle(&ball->transform());
    EXPECT_EQ(burst.position(), glm::vec3(-4, 0, 7));
    EXPECT_EQ(s.bursts[2]->playCount(), played + 2);
    EXPECT_TRUE(s.bursts[2]->isPlaying());
    EXPECT_EQ(s.bursts[0]->playCount(), 1) << "other colours stay as they were";

    LogCapture log;
    // Colours count from 0, so 3 is the first one past the three bursts.
    s.manager->currentParticleColor = 3;
    s.manager->GenerateBlastParticle(ball->transform());
    EXPECT_TRUE(log.Contains("No hit burst for ball colour 3 (3 bursts)"));
    s.manager->GenerateBlastParticle(nullptr);
    EXPECT_TRUE(log.Contains("Hit burst requested without a position"));
}

TEST(ParticleManager, SecondManagerRemovesItself) {
    BurstScene s;
    s.engine.scene().CreateObject("Second")->AddComponent<ParticleManager>();
    // The removal is checked after a frame. The whole object goes, not just its component, and
    // Instance keeps pointing at the first manager.
    s.backend.RunFrame();
    EXPECT_EQ(ParticleManager::Instance, s.manager);
    EXPECT_EQ(s.engine.scene().Find("Second"), nullptr);
}

TEST(AudioManager, SlotsPlayTheSourceOfTheirChild) {
    // Declared before the engine, which is given a pointer to it, so it is destroyed after the
    // engine.
    HeadlessAudioDevice device;
    Engine engine;
    HeadlessBackend backend(engine);
    engine.Provide<AudioDevice>(&device);
    // Moves playback along with the frames; without it the source times would stand still.
    backend.AddTicker([&](double dt) { device.Advance(dt); });

    GameObject* object = engine.scene().CreateObject("Audio");
    auto* audio = object->AddComponent<AudioManager>();
    EXPECT_EQ(AudioManager::instance, audio);
    std::vector<AudioSource*> slots;
    for (int i = 0; i < 9; ++i) {
        GameObject* child =
            engine.scene().CreateObject("Slot" + std::to_string(i), &object->transform());
        auto* source = child->AddComponent<AudioSource>();
        // 88200 mono samples at 44100 per second last 2 s, long enough that no sound runs out
        // during the checks below.
        source->SetClip(
            std::make_shared<AudioClip>("sound", 44100, 1, std::vector<int16_t>(44100 * 2, 1000)));
        slots.push_back(source);
    }
    backend.RunFrame();

    for (int slot : {AudioManager::GameOverSlot, AudioManager::ButtonClickSlot,
                     AudioManager::CountdownTickSlot, AudioManager::FinishFanfareSlot}) {
        audio->Sound(slot);
        EXPECT_TRUE(slots[slot]->isPlaying()) << slot;
    }
    // Slot 2 was not among the four requests, so starting a slot leaves its neighbours silent.
    EXPECT_FALSE(slots[2]->isPlaying());
    audio->Stop(0);
    EXPECT_FALSE(slots[0]->isPlaying());

    audio->Sound(4);
    // Half a second of playback, so the paused position differs from the start and UnPause can be
    // told apart from a fresh Play.
    backend.RunFrames(30);
    audio->Pause(4);
    double pausedAt = slots[4]->time();
    EXPECT_FALSE(slots[4]->isPlaying());
    backend.RunFrames(30);
    audio->UnPause(4);
    EXPECT_TRUE(slots[4]->isPlaying());
    EXPECT_DOUBLE_EQ(slots[4]->time(), pausedAt);

    audio->Mute(1);
    EXPECT_TRUE(slots[1]->mute());
    audio->UnMute(1);
    EXPECT_FALSE(slots[1]->mute());

    LogCapture log;
    // The children fill slots 0 to 8. Sound and Mute report an index on either side of that range
    // with the same message.
    audio->Sound(12);
    audio->Mute(-1);
    EXPECT_TRUE(log.Contains("No sound in slot 12"));
    EXPECT_TRUE(log.Contains("No sound in slot -1"));
}
