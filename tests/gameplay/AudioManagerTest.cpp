/*
 * Drives an AudioManager on headless audio and watches when a slot trades its starting clip for
 * the one decoded from its file. Three child sources share one silent clip, so comparing clip
 * pointers shows whether a slot has changed. Slot 0 gets a real mp3, slot 1 a file holding HTML
 * text, and slot 2 no file.
 */
#include "gameplay/AudioManager.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orbitune {
namespace {

const std::string kSounds = std::string(ORBITUNE_SOURCE_DIR) + "/assets/sounds/";

class AudioManagerTest : public ::testing::Test {
  protected:
    Engine engine;
    HeadlessAudioDevice device;
    HeadlessBackend backend{engine};
    AudioManager* sounds = nullptr;
    std::vector<AudioSource*> sources;
    std::shared_ptr<AudioClip> placeholder =
        std::make_shared<AudioClip>("silence", 44100, 2, std::vector<int16_t>(200, 0));
    std::filesystem::path broken =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "audio-manager-broken.mp3";

    AudioManagerTest() {
        engine.Provide<AudioDevice>(&device);
        GameObject* holder = engine.scene().CreateObject("AudioManager");
        sounds = holder->AddComponent<AudioManager>();
        for (int slot = 0; slot < 3; ++slot) {
            GameObject* child =
                engine.scene().CreateObject("Slot" + std::to_string(slot), &holder->transform());
            sources.push_back(child->AddComponent<AudioSource>());
            sources.back()->SetClip(placeholder);
        }
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the slot is pointed at it.
        std::ofstream(broken) << "<html>not a sound</html>";
        sounds->SetSlotFile(0, kSounds + "hit.mp3");
        sounds->SetSlotFile(1, broken.string());
        // Runs once sources, clips and files are set, so the components' first frame sees the
        // finished hierarchy.
        backend.RunFrame();
    }
    // The destructor body runs before members are destroyed, so the device and backend still exist
    // during shutdown.
    ~AudioManagerTest() override { engine.Shutdown(); }

    const AudioClip* Clip(int slot) { return sources[static_cast<size_t>(slot)]->clip().get(); }
};

TEST_F(AudioManagerTest, ASlotDecodesItsFileOnFirstPlayNotWhenStoppedOrMuted) {
    // Muting before the first play lets the later mute check prove that swapping the clip keeps
    // the source's settings.
    sounds->Stop(0);
    sounds->Mute(0);
    sounds->Pause(0);
    EXPECT_EQ(Clip(0), placeholder.get());

    sounds->Sound(0);
    const AudioClip* hit = Clip(0);
    ASSERT_NE(hit, placeholder.get());
    EXPECT_EQ(hit->name(), "hit.mp3");
    EXPECT_GT(hit->samples(), 0);
    EXPECT_TRUE(sounds->SlotSource(0)->mute());  // muted before its file was decoded
    EXPECT_TRUE(sounds->SlotSource(0)->isPlaying());

    // Decoded once: the clip stays the same one.
    sounds->Sound(0);
    EXPECT_EQ(Clip(0), hit);
    // A slot without a file keeps its clip.
    EXPECT_EQ(sounds->SlotSource(2)->clip().get(), placeholder.get());
}

TEST_F(AudioManagerTest, AFileThatDoesNotDecodeLeavesTheSlotSilentAndIsReportedOnce) {
    LogCapture log;
    sounds->Sound(1);
    // The second play shows that the failure is remembered: a retry would log a second line.
    sounds->Sound(1);
    EXPECT_EQ(Clip(1), placeholder.get());
    int reports = 0;
    for (const std::string& line : log.Lines()) {
        reports += line.starts_with("Sound slot 1 stays silent: ") ? 1 : 0;
    }
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace orbitune
