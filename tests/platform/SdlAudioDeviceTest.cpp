#include "platform/AudioClip.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/sdl/AudioOutputClock.h"
#include "platform/sdl/SdlAudioDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace orbitune;

namespace {

std::shared_ptr<AudioClip> ConstantClip(double seconds, float value, int rate = 44100) {
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<int16_t> data(frames * 2, static_cast<int16_t>(std::lround(value * 32767.0f)));
    return std::make_shared<AudioClip>("constant", rate, 2, std::move(data));
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The device's thread runs on the wall clock: on a loaded machine it may fall behind, so
// every wait for what it has played is bounded by this much real time, not by a count of
// steps.
constexpr auto DeviceLimit = std::chrono::seconds(20);

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the disk driver writes of 64 buffers.
constexpr std::uintmax_t MixedBytes = 64 * 512 * 2 * sizeof(float);

// What the disk driver wrote while the voices played: the silence that closing the device
// may write after them is left off the end.
std::vector<float> MixedSamples(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float sample = 0.0f;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        samples.push_back(sample);
    }
    while (!samples.empty() && samples.back() == 0.0f) {
        samples.pop_back();
    }
    return samples;
}

// Waits for the disk driver to have written `bytes` to `file`.
bool WaitForFileSize(const std::string& file, std::uintmax_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + DeviceLimit;
    std::error_code error;
    while (std::filesystem::file_size(file, error) < bytes || error) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        SleepMs(10);
    }
    return true;
}

// Waits for the disk driver to have written 64 more buffers to `file`: all mixed after the
// voices started, however long a slow build took to start them.
bool WaitForBuffersAfterNow(const std::string& file) {
    std::error_code error;
    const std::uintmax_t now = std::filesystem::file_size(file, error);
    return WaitForFileSize(file, (error ? 0 : now) + MixedBytes);
}

// ---- the clock on its own, fed with made-up callbacks ----

// Callbacks of 512 frames arriving 4.5 % early on average (like SDL's dummy driver) with
// up to 1.5 ms of scheduling jitter: the heard frame must move smoothly, never backwards,
// and stay close to the frames the device has really played.
TEST(AudioOutputClockTest, SmoothMonotonicAndCloseToThePlayedFrames) {
    constexpr int kRate = 44100;
    constexpr int kFrames = 512;
    const double period = kFrames / (kRate * 1.045);
    AudioOutputClock clock(kRate, kFrames);
    std::minstd_rand random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.0015);

    double previous = 0.0;
    double worstError = 0.0;
    for (int k = 0; k < 600; ++k) {
        const double ideal = k * period;
        clock.OnCallback(ideal + jitter(random), static_cast<int64_t>(k) * kFrames, kFrames);
        for (int step = 1; step <= 10; ++step) {
            const double now = ideal + period * step / 10.0;
            const double heard = clock.HeardFrame(now);
            ASSERT_GE(heard, previous) << "callback " << k;
            previous = heard;
            // What the listener really hears: the device's pace, one buffer behind.
            const double played = now / period * kFrames - kFrames;
            if (k > 100) {  // once the loop has locked on
                worstError = std::max(worstError, std::fabs(heard - played));
            }
        }
    }
    EXPECT_LT(worstError, 0.0025 * kRate) << "within 2.5 ms of the true position";
    EXPECT_NEAR(clock.measuredRate(), kRate * 1.045, kRate * 0.005);
}

TEST(AudioOutputClockTest, StartsFromTheFirstCallbackAndResyncsAfterAStall) {
    AudioOutputClock clock(44100, 512);
    EXPECT_EQ(clock.HeardFrame(5.0), 0.0);
    clock.OnCallback(10.0, 0, 512);
    EXPECT_EQ(clock.HeardFrame(10.0), 0.0) << "the first buffer is not heard yet";
    clock.OnCallback(10.0 + 512.0 / 44100, 512, 512);
    EXPECT_NEAR(clock.HeardFrame(10.0 + 512.0 / 44100), 0.0, 1.0);
    // Two seconds of silence from the device, then callbacks again.
    clock.OnCallback(12.5, 1024, 512);
    EXPECT_NEAR(clock.HeardFrame(12.5), 512.0, 1.0);
    EXPECT_LE(clock.HeardFrame(13.0), 1024.0 + 256.0) << "waits rather than running ahead";
}

// ---- the device on SDL's dummy driver ----

class SdlAudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        device = SdlAudioDevice::Open({"dummy", 44100, 512}, error);
        ASSERT_TRUE(device) << error;
        voice = device->CreateVoice();
    }

    // Advances like a frame loop for `ms` milliseconds and then until `atLeast` frames are
    // heard (within DeviceLimit), checking the clock never goes back.
    int64_t RunFrames(int ms, int64_t floor = 0, int64_t atLeast = 0) {
        int64_t last = floor;
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < ms || (last < atLeast && SecondsSince(start) < DeviceLimit.count());
             t += 4) {
            SleepMs(4);
            device->Advance(0.004);
            const int64_t now = device->PlaybackFrame(voice);
            EXPECT_GE(now, last) << "after " << t << " ms";
            last = now;
        }
        return last;
    }

    std::unique_ptr<SdlAudioDevice> device;
    AudioVoiceId voice = 0;
};

TEST_F(SdlAudioDeviceTest, PlayingClockIsMonotonicAndFollowsThePlayedSamples) {
    device->SetClip(voice, ConstantClip(5.0, 0.1f));
    device->Play(voice);
    EXPECT_EQ(device->PlaybackFrame(voice), 0) << "exact on play";
    const int64_t start = device->outputFrames();
    const int64_t heard = RunFrames(600, 0, 44100 / 3);
    EXPECT_EQ(device->State(voice), VoiceState::Playing);
    // Everything handed to the device since Play, less the buffer still in front of the
    // listener, give or take a buffer of callback timing.
    const int64_t played = device->outputFrames() - start - device->bufferFrames();
    EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(played),
                3.0 * device->bufferFrames());
    EXPECT_GT(heard, 44100 / 3);
    EXPECT_NEAR(device->PlaybackPosition(voice), heard / 44100.0, 1e-9);
}

TEST_F(SdlAudioDeviceTest, SeekStopAndPauseAreExact) {
    device->SetClip(voice, ConstantClip(10.0, 0.1f));
    device->Play(voice);
    RunFrames(100);

    device->Seek(voice, 3 * 44100);
    EXPECT_EQ(device->PlaybackFrame(voice), 3 * 44100) << "exact on seek";
    const auto seeked = std::chrono::steady_clock::now();
    const int64_t afterSeek = RunFrames(200, 3 * 44100, 3 * 44100 + 1);
    EXPECT_GT(afterSeek, 3 * 44100);
    // On from the cue at the device's pace: no further than the wall clock went since.
    EXPECT_LT(afterSeek, 3 * 44100 + SecondsSince(seeked) * 44100 + 2 * device->bufferFrames());

    device->Pause(voice);
    const int64_t paused = device->PlaybackFrame(voice);
    EXPECT_GE(paused, afterSeek);
    RunFrames(100, paused);
    EXPECT_EQ(device->PlaybackFrame(voice), paused) << "a pause holds the position";
    device->Resume(voice);
    EXPECT_GE(RunFrames(200, paused, paused + 44100 / 20), paused + 44100 / 20);

    device->Stop(voice);
    EXPECT_EQ(device->PlaybackFrame(voice), 0) << "exact on stop";
    device->Advance(0.004);
    EXPECT_EQ(device->PlaybackFrame(voice), 0);
    EXPECT_EQ(device->State(voice), VoiceState::Stopped);

    device->Seek(voice, 44100);
    device->Play(voice);
    EXPECT_EQ(device->PlaybackFrame(voice), 44100) << "plays from a cue set while stopped";
}

TEST_F(SdlAudioDeviceTest, ClipEndsOnceHeardAndLoopsWrap) {
    device->SetClip(voice, ConstantClip(0.2, 0.1f));
    const int64_t outputAtPlay = device->outputFrames();
    device->Play(voice);
    int64_t highest = 0;
    const auto start = std::chrono::steady_clock::now();
    while (device->State(voice) == VoiceState::Playing &&
           SecondsSince(start) < DeviceLimit.count()) {
        SleepMs(4);
        device->Advance(0.004);
        highest = std::max(highest, device->PlaybackFrame(voice));
    }
    EXPECT_EQ(device->State(voice), VoiceState::Stopped);
    EXPECT_EQ(device->PlaybackFrame(voice), 0);
    EXPECT_GT(highest, 0) << "it was heard";
    // It stops only once the device has played all of it (on a loaded machine the steps
    // above may look at the clock too seldom to see its last moments).
    EXPECT_GE(device->outputFrames() - outputAtPlay, static_cast<int64_t>(0.2 * 44100))
        << "stopped before its end was played";

    const AudioVoiceId loop = device->CreateVoice();
    device->SetClip(loop, ConstantClip(0.1, 0.1f));
    device->SetLoop(loop, true);
    device->Play(loop);
    bool wrapped = false;
    int64_t last = 0;
    const auto looped = std::chrono::steady_clock::now();
    for (int t = 0; t < 500 || (!wrapped && SecondsSince(looped) < DeviceLimit.count()); t += 4) {
        SleepMs(4);
        device->Advance(0.004);
        const int64_t now = device->PlaybackFrame(loop);
        wrapped = wrapped || now < last;
        last = now;
        ASSERT_LT(now, 4410);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(device->State(loop), VoiceState::Playing);
}

// The disk driver writes what the device plays to a file: the mix of every playing voice
// with its volume, mute and the listener's volume.
TEST(SdlAudioDeviceMixTest, MixesEveryPlayingVoice) {
    const std::string file =
        ::testing::TempDir() + "orbitune_mix_" + std::to_string(::getpid()) + ".raw";
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    {
        std::string error;
        auto device = SdlAudioDevice::Open({"disk", 44100, 512}, error);
        ASSERT_TRUE(device) << error;
        const AudioVoiceId song = device->CreateVoice();
        const AudioVoiceId effect = device->CreateVoice();
        const AudioVoiceId muted = device->CreateVoice();
        device->SetClip(song, ConstantClip(30.0, 0.25f));
        device->SetClip(effect, ConstantClip(30.0, 0.5f));
        device->SetClip(muted, ConstantClip(30.0, 0.5f));
        device->SetVolume(effect, 0.5f);
        device->SetMute(muted, true);
        device->SetListenerVolume(0.8f);
        device->Play(song);
        device->Play(effect);
        device->Play(muted);
        ASSERT_TRUE(WaitForBuffersAfterNow(file));
    }
    const std::vector<float> samples = MixedSamples(file);
    ASSERT_GT(samples.size(), 4096u);
    // Skip the buffers mixed before every voice had started.
    const float expected = (0.25f + 0.5f * 0.5f) * 0.8f;
    EXPECT_NEAR(samples[samples.size() - 2], expected, 1e-3f);
    EXPECT_NEAR(samples[samples.size() - 1], expected, 1e-3f);
    std::remove(file.c_str());
}

// Music volume 0 takes the song out of what the device plays; the effects bus keeps its
// own gain.
TEST(SdlAudioDeviceMixTest, BusVolumesScaleTheVoicesOnThem) {
    const std::string file =
        ::testing::TempDir() + "orbitune_bus_mix_" + std::to_string(::getpid()) + ".raw";
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    {
        std::string error;
        auto device = SdlAudioDevice::Open({"disk", 44100, 512}, error);
        ASSERT_TRUE(device) << error;
        const AudioVoiceId song = device->CreateVoice();
        const AudioVoiceId effect = device->CreateVoice();
        device->SetClip(song, ConstantClip(30.0, 0.25f));
        device->SetClip(effect, ConstantClip(30.0, 0.5f));
        device->SetBus(song, AudioBus::Music);
        device->SetBusVolume(AudioBus::Music, 0.0f);
        device->SetBusVolume(AudioBus::Effects, 0.6f);
        device->Play(song);
        device->Play(effect);
        ASSERT_TRUE(WaitForBuffersAfterNow(file));
    }
    const std::vector<float> samples = MixedSamples(file);
    ASSERT_GT(samples.size(), 4096u);
    EXPECT_NEAR(samples[samples.size() - 2], 0.5f * 0.6f, 1e-3f);
    EXPECT_NEAR(samples[samples.size() - 1], 0.5f * 0.6f, 1e-3f);
    std::remove(file.c_str());
}

TEST(SdlAudioDeviceFallbackTest, WithoutAnOutputTheGameRunsOnTheVirtualDevice) {
    LogCapture log;
    auto device = SdlAudioDevice::OpenOrFallback({"no-such-driver", 44100, 512});
    ASSERT_TRUE(device);
    EXPECT_NE(dynamic_cast<HeadlessAudioDevice*>(device.get()), nullptr);
    EXPECT_TRUE(log.ContainsPrefix("No sound: "));
    // It still plays, silently and on the frame clock.
    const AudioVoiceId voice = device->CreateVoice();
    device->SetClip(voice, ConstantClip(1.0, 0.1f));
    device->Play(voice);
    device->Advance(0.5);
    EXPECT_EQ(device->PlaybackFrame(voice), 22050);
}

}  // namespace
