/*
 * Checks how an audio source keeps time, plays its clip and exposes spectrum and sample data,
 * against a device that moves only when the test tells it to. The fixture hooks that device to the
 * backend's frame loop, so RunFrames passes each frame's length to Advance, and the position
 * follows from the frame count and the clip's rate. Position checks can thus compare exact sample
 * numbers. Two tests go round the fixture: one drives the device alone at several rates, the other
 * runs an engine with no device at all.
 */
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/SourceSpectrum.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orbitune;
using namespace orbitune::test;

namespace {

std::shared_ptr<AudioClip> SineClip(double seconds, int rate = 44100, double frequency = 440.0,
                                    int channels = 2) {
    // Rounds instead of truncating, so a product that lands just below a whole number does not
    // lose a frame. SineClip(4.0) gives 4 * 44100 = 176400 frames.
    auto frames = static_cast<int64_t>(std::llround(seconds * rate));
    return std::make_shared<AudioClip>("sine", rate, channels,
                                       MakeSine(frequency, 0.5, frames, rate, channels));
}

struct AudioSourceTest : ::testing::Test {
    HeadlessAudioDevice device;  // outlives the scene of the engine
    Engine engine;
    HeadlessBackend backend{engine};
    AudioSource* source = nullptr;

    AudioSourceTest() {
        // The source takes its voice as soon as it is added, even with no clip, so the device must
        // be provided first.
        engine.Provide<AudioDevice>(&device);
        backend.AddTicker([this](double dt) { device.Advance(dt); });
        source = engine.scene().CreateObject("song")->AddComponent<AudioSource>();
        source->SetClip(SineClip(4.0));
    }
};

}  // namespace

TEST_F(AudioSourceTest, PositionAdvancesExactlyWithTheFrames) {
    source->Play();
    backend.RunFrames(90);
    EXPECT_TRUE(source->isPlaying());
    // One frame of 1/60 s plays 44100 / 60 = 735 samples, so 90 frames play 66150, which is
    // exactly 1.5 s.
    EXPECT_EQ(source->timeSamples(), 90 * 735);
    EXPECT_EQ(source->time(), 1.5);
}

// Runs the device without engine or source at rates that 60 frames a second do not all divide
// evenly. At 22050 Hz a frame is 367.5 samples: three make 1102.5, read as 1102, and four make
// exactly 1470. Dropping the half on each frame would give 1468 instead.
TEST(AudioSourceRates, FractionsOfAFrameCarryOver) {
    struct Case {
        int rate;
        int frames;
        int64_t expected;
    };
    const Case cases[] = {{48000, 60, 48000},
                          {22050, 3, 1102},
                          {22050, 4, 1470},
                          {32000, 600, 320000},
                          {11025, 7, 1286}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        HeadlessAudioDevice device;
        AudioVoiceId voice = device.CreateVoice();
        device.SetClip(voice, SineClip(20.0, c.rate));
        device.Play(voice);
        for (int i = 0; i < c.frames; ++i) {
            device.Advance(1.0 / 60.0);
        }
        EXPECT_EQ(device.PlaybackFrame(voice), c.expected);
        EXPECT_DOUBLE_EQ(device.PlaybackPosition(voice), static_cast<double>(c.expected) / c.rate);
    }
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndUnPauseGoesOn) {
    source->Play();
    backend.RunFrames(30);
    source->Pause();
    backend.RunFrames(45);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 30 * 735);

    source->UnPause();
    backend.RunFrames(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 1.0);
}

TEST_F(AudioSourceTest, StoppedReadsZero) {
    source->Play();
    backend.RunFrames(30);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    backend.RunFrames(10);
    EXPECT_EQ(source->time(), 0.0);

    // Neither pause nor unpause wakes a stopped source.
    source->UnPause();
    source->Pause();
    backend.RunFrames(10);
    EXPECT_EQ(source->time(), 0.0);
    EXPECT_FALSE(source->isPlaying());
}

// The song is saved, stopped, and later played on from the saved time.
TEST_F(AudioSourceTest, ASeekWhileStoppedIsWherePlayStarts) {
    source->Play();
    backend.RunFrames(60);
    double saved = source->time();
    source->Stop();
    backend.RunFrames(5);
    // Stop has put the time back to zero, so the saved 1.0 s has to be set again before Play.
    // Thirty more frames add 0.5 s; had Play ignored the seek, the result would be 0.5 and not
    // 1.5.
    source->SetTime(saved);
    source->Play();
    backend.RunFrames(30);
    EXPECT_EQ(source->time(), 1.5);
}

// Play restarts from zero both on a playing and on a paused source; UnPause is the call that goes
// on from where it was.
TEST_F(AudioSourceTest, PlayWithoutASeekStartsFromTheBeginning) {
    source->Play();
    backend.RunFrames(60);
    source->Play();
    EXPECT_EQ(source->time(), 0.0);
    backend.RunFrames(6);
    EXPECT_EQ(source->timeSamples(), 6 * 735);

    source->Pause();
    source->Play();
    EXPECT_EQ(source->time(), 0.0);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, SeekingWhilePlayingMovesThePosition) {
    source->Play();
    backend.RunFrames(10);
    source->SetTime(2.5);
    EXPECT_EQ(source->time(), 2.5);
    backend.RunFrames(30);
    EXPECT_EQ(source->time(), 3.0);
    // A negative seek is clamped to the first sample.
    source->SetTimeSamples(-50);
    EXPECT_EQ(source->timeSamples(), 0);
}

TEST_F(AudioSourceTest, TheEndOfTheClipStopsItUnlessItLoops) {
    source->SetClip(SineClip(1.0));
    source->Play();
    backend.RunFrames(59);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 59 * 735);
    // The clip has 44100 samples, so frame 60 lands exactly on 60 * 735, and reaching the end
    // already counts as finished.
    backend.RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);

    source->SetLoop(true);
    source->Play();
    backend.RunFrames(75);
    EXPECT_TRUE(source->isPlaying());
    // 75 frames play 55125 samples; less one full pass of 44100 that leaves 11025, or 15 * 735.
    EXPECT_EQ(source->timeSamples(), 15 * 735);
}

TEST_F(AudioSourceTest, ANewClipStopsAndRewinds) {
    source->Play();
    backend.RunFrames(20);
    source->SetClip(SineClip(2.0, 48000));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    source->Play();
    backend.RunFrames(3);
    EXPECT_EQ(source->timeSamples(), 2400);

    // Play with no clip has no effect: the source neither plays nor moves its clock.
    source->SetClip(nullptr);
    source->Play();
    backend.RunFrames(3);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
}

TEST_F(AudioSourceTest, MuteAndVolumeReachTheDeviceAndTheClockRunsOn) {
    AudioVoiceId voice = 1;  // the only voice of this device
    ASSERT_EQ(device.VoiceCount(), 1);
    source->SetVolume(1.5f);
    EXPECT_EQ(source->volume(), 1.0f);
    source->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(device.VoiceGain(voice), 0.25f);
    device.SetListenerVolume(0.5f);
    // The gain is the source's volume times the listener's: 0.25 * 0.5 = 0.125. Mute brings it to
    // zero without losing the volume, so unmuting restores 0.125.
    EXPECT_FLOAT_EQ(device.VoiceGain(voice), 0.125f);

    source->SetMute(true);
    source->Play();
    backend.RunFrames(12);
    EXPECT_EQ(device.VoiceGain(voice), 0.0f);
    EXPECT_EQ(source->timeSamples(), 12 * 735);
    source->SetMute(false);
    EXPECT_FLOAT_EQ(device.VoiceGain(voice), 0.125f);
}

TEST_F(AudioSourceTest, DeactivationStopsAndPlayOnAwakePlaysOnActivation) {
    source->Play();
    backend.RunFrames(10);
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);

    // Set after the source has already been active once, so the flag must be looked at on a later
    // activation too and not just on the first.
    source->playOnAwake = true;
    source->gameObject().SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    backend.RunFrames(2);
    EXPECT_EQ(source->timeSamples(), 2 * 735);
}

TEST_F(AudioSourceTest, DestroyingTheSourceFreesItsVoice) {
    engine.scene().CreateObject("slot")->AddComponent<AudioSource>();
    EXPECT_EQ(device.VoiceCount(), 2);
    // The fixture's source pointer dangles from here on, so the test only asks the device.
    engine.scene().DestroyImmediate(&source->gameObject());
    EXPECT_EQ(device.VoiceCount(), 1);
}

TEST_F(AudioSourceTest, ACopyTakesTheSettingsButNotThePlayback) {
    source->SetLoop(true);
    source->SetVolume(0.5f);
    source->Play();
    backend.RunFrames(10);
    GameObject* copy = engine.scene().Instantiate(source->gameObject(), nullptr);
    auto* copied = copy->GetComponent<AudioSource>();
    ASSERT_NE(copied, source);
    EXPECT_EQ(copied->clip(), source->clip());
    EXPECT_TRUE(copied->loop());
    EXPECT_EQ(copied->volume(), 0.5f);
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_EQ(device.VoiceCount(), 2);
}

TEST(AudioSourceWithoutDevice, StaysSilentAndSaysSoOnce) {
    LogCapture log;
    Engine engine;
    auto* source = engine.scene().CreateObject("song")->AddComponent<AudioSource>();
    source->SetClip(SineClip(1.0));
    source->Play();
    engine.RunFrames(10);
    source->SetTime(0.5);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    EXPECT_EQ(log.Count("No audio device: the audio source on song stays silent"), 1);
}

namespace {

// Index of the largest value. With equal values the first wins, so a silent spectrum gives 0, as
// does an empty one.
int PeakBin(const std::vector<float>& spectrum) {
    return static_cast<int>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

}  // namespace

TEST_F(AudioSourceTest, SpectrumOfASinePeaksInItsBin) {
    struct Case {
        double frequency;
        int bins;
        int peak;
    };
    // Bin k covers k * 44100 / (2 * bins) Hz.
    const Case cases[] = {
        {40 * 44100.0 / 2048, 1024, 40}, {1000.0, 1024, 46}, {5000.0, 256, 58}, {440.0, 8192, 163}};
    // At 1024 bins one bin is 21.53 Hz wide, so 1000 Hz falls at 46.4 and peaks in bin 46; with
    // 8192 bins it is 2.69 Hz, and 440 Hz falls at 163.47 and peaks in 163. Such tones lie between
    // two bins and read below their amplitude, hence the wide tolerance on the peak.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        source->SetClip(SineClip(2.0, 44100, c.frequency));
        source->Play();
        backend.RunFrames(30);
        std::vector<float> spectrum(static_cast<size_t>(c.bins));
        SourceSpectrum().Read(*source, spectrum, 0, FFTWindow::BlackmanHarris);
        EXPECT_EQ(PeakBin(spectrum), c.peak);
        // Magnitude-normalised: a sine of amplitude 0.5 reads about 0.5 at its peak,
        // and little away from it.
        EXPECT_NEAR(spectrum[static_cast<size_t>(c.peak)], 0.5f, 0.2f);
        EXPECT_LT(spectrum[static_cast<size_t>(c.peak) / 2], 0.01f);
    }
    // A bin-centred sine reads its amplitude exactly (up to 16-bit rounding).
    source->SetClip(SineClip(2.0, 44100, 40 * 44100.0 / 2048));
    source->Play();
    backend.RunFrames(30);
    std::vector<float> spectrum(1024);
    SourceSpectrum().Read(*source, spectrum, 1, FFTWindow::BlackmanHarris);
    EXPECT_NEAR(spectrum[40], 0.5f, 0.001f);
}

TEST_F(AudioSourceTest, SpectrumOfADecodedMp3PeaksAtItsTone) {
    DecodeResult decoded = AudioDecoder::DecodeMp3(EncodeSineMp3(2.0), "tone.mp3");
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    source->SetClip(decoded.clip);
    source->Play();
    backend.RunFrames(40);
    std::vector<float> spectrum(1024);
    SourceSpectrum().Read(*source, spectrum, 0, FFTWindow::Hanning);
    EXPECT_EQ(PeakBin(spectrum), 20);  // 440 Hz / 21.5 Hz per bin
}

TEST_F(AudioSourceTest, SpectrumIsSilentWhenNotPlayingOrAskedWrongly) {
    LogCapture log;
    // Filled with ones so that zeros afterwards prove that Read cleared the buffer.
    std::vector<float> spectrum(512, 1.0f);
    SourceSpectrum().Read(*source, spectrum, 0, FFTWindow::BlackmanHarris);
    EXPECT_TRUE(std::all_of(spectrum.begin(), spectrum.end(), [](float v) { return v == 0.0f; }));

    source->Play();
    backend.RunFrames(10);
    std::vector<float> odd(100, 1.0f);
    SourceSpectrum().Read(*source, odd, 0, FFTWindow::BlackmanHarris);
    EXPECT_TRUE(std::all_of(odd.begin(), odd.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(
        log.Contains("GetSpectrumData needs a power of two from 64 to 8192 values, not 100"));

    SourceSpectrum().Read(*source, spectrum, 2, FFTWindow::BlackmanHarris);
    EXPECT_TRUE(log.Contains("GetSpectrumData: clip sine has no channel 2"));
}

TEST_F(AudioSourceTest, OutputDataIsTheMostRecentSamples) {
    source->Play();
    backend.RunFrames(1);
    std::vector<float> samples(1000);
    source->GetOutputData(samples, 0);
    // 735 samples played: the first 265 of the window lie before the start.
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[264], 0.0f);
    // Index i holds clip sample i - 265: 999 gives 734, the last one played, and 500 gives 235.
    EXPECT_EQ(samples[999], source->clip()->Sample(734, 0));
    EXPECT_EQ(samples[500], source->clip()->Sample(235, 0));
}
