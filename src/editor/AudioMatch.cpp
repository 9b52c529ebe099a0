/*
 * Finds where a clip from an MP3 file lies within a loaded song, as a background job. Start checks
 * the input and hands Search to the task; Search decodes the file, brings both sounds to one
 * low-cost form, mono at SearchRate, and compares them. Poll later moves the outcome into the
 * members, so callers must keep calling it. Progress and cancellation pass between the two sides
 * through shared atomics.
 */
#include "editor/AudioMatch.h"

#include "data/AudioIdentifier.h"
#include "platform/AudioClip.h"
#include "platform/AudioClipReader.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/media/AudioDecoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace orbitune {

namespace {

// The clip as one channel at `rate` samples a second: each sample the mean of the frames
// (all channels) it stands for.
std::vector<float> MonoAt(const AudioClip& clip, int rate, const std::atomic<bool>& cancel) {
    AudioClipReader reader(clip);
    // Multiplies before dividing to keep precision, then rounds down: 132,300 frames at 44,100 Hz
    // give 24,000 samples at a rate of 8,000.
    const int64_t count = clip.samples() * rate / clip.frequency();
    std::vector<float> out;
    out.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count && !cancel.load(); ++k) {
        // Both bounds come from k rather than a running sum, so rounding does not build up and
        // neighbouring windows meet. From 44,100 to 8,000 Hz, k = 0 takes frames 0 to 4 and k = 1
        // frames 5 to 10. When the clip's rate is the lower one, first + 1 keeps a window at one
        // frame, so the mean never divides by zero.
        const int64_t first = k * clip.frequency() / rate;
        const int64_t end =
            std::max(first + 1, std::min(clip.samples(), (k + 1) * clip.frequency() / rate));
        double sum = 0.0;
        for (int64_t frame = first; frame < end; ++frame) {
            for (int channel = 0; channel < clip.channels(); ++channel) {
                sum += reader.Sample(frame, channel);
            }
        }
        out.push_back(
            static_cast<float>(sum / static_cast<double>((end - first) * clip.channels())));
    }
    return out;
}

}  // namespace

AudioMatch::~AudioMatch() {
    // Only asks the job to stop. The job shares ownership of the flag, so the flag outlives this
    // object if need be.
    _cancel->store(true);
}

bool AudioMatch::Start(std::shared_ptr<const AudioClip> source, MainThreadDispatcher& dispatcher) {
    // _waiting stays set until Poll has taken the result, so a finished but unread search also
    // blocks a new one. _state is left alone here, as it belongs to that search.
    if (_task.busy() || _waiting) {
        _error = "a search is running; cancel it first";
        return false;
    }
    if (!source) {
        _error = "the song is not loaded yet";
        _state = State::Failed;
        return false;
    }
    if (targetPath.empty()) {
        _error = "name the MP3 file of the clip to find";
        _state = State::Failed;
        return false;
    }
    // Fresh atomics for each search: a flag raised for an earlier one cannot stop this one.
    _progress = std::make_shared<std::atomic<float>>(0.0f);
    _cancel = std::make_shared<std::atomic<bool>>(false);
    _error.clear();
    _state = State::Searching;
    _waiting = true;
    // The job captures copies and shared pointers, not this object, so changing targetPath or
    // threshold meanwhile does not affect it.
    _op = _task.Run<Outcome>(
        [path = targetPath, source = std::move(source), threshold = threshold, progress = _progress,
         cancel = _cancel] { return Search(path, source, threshold, *progress, *cancel); },
        dispatcher);
    return true;
}

void AudioMatch::Cancel() {
    // The state stays Searching until Poll picks up the job's outcome.
    _cancel->store(true);
}

void AudioMatch::Poll() {
    // _waiting is tested first, so _op is not asked before a search has started.
    if (!_waiting || !_op.IsDone()) {
        return;
    }
    _waiting = false;
    const Outcome& outcome = _op.Result();
    _state = outcome.state;
    _offsetSeconds = outcome.offsetSeconds;
    _score = outcome.score;
    _error = outcome.error;
}

AudioMatch::Outcome AudioMatch::Search(const std::string& targetPath,
                                       std::shared_ptr<const AudioClip> source, float threshold,
                                       std::atomic<float>& progress,
                                       const std::atomic<bool>& cancel) {
    std::ifstream file(targetPath, std::ios::binary);
    if (!file) {
        return {State::Failed, 0.0, targetPath + " cannot be opened"};
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    DecodeResult target =
        AudioDecoder::DecodeMp3(std::move(bytes), targetPath, {}, ClipStorage::Decoded, &cancel);
    // Tested before the decode result, so that a decode broken off by the flag counts as
    // cancelled, not failed.
    if (cancel.load()) {
        return {State::Cancelled, 0.0, {}};
    }
    if (!target.ok()) {
        return {State::Failed, 0.0, target.error};
    }
    // Both sounds need the same rate, or equal stretches would differ in length and the offset
    // would not convert to seconds.
    const std::vector<float> targetSamples = MonoAt(*target.clip, SearchRate, cancel);
    const std::vector<float> sourceSamples = MonoAt(*source, SearchRate, cancel);
    const AudioSearchResult found =
        AudioIdentifier::BestMatch(targetSamples, sourceSamples, threshold, &progress, &cancel);
    switch (found.end) {
        case AudioSearchEnd::Found:
            return {State::Found, static_cast<double>(found.offset) / SearchRate, {}, found.score};
        case AudioSearchEnd::Cancelled:
            return {State::Cancelled, 0.0, {}};
        case AudioSearchEnd::NotFound:
            break;
    }
    // A miss still passes on the search's offset and score, which a cancelled or failed search
    // leaves out.
    return {State::NotFound, static_cast<double>(found.offset) / SearchRate, {}, found.score};
}

}  // namespace orbitune
