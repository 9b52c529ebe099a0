#include "platform/media/AudioDecoder.h"

#include "platform/media/Mp3Stream.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace orbitune {

namespace {

// Four bytes that form a plausible MPEG audio frame header of the given rate.
bool LooksLikeFrameHeader(std::span<const std::uint8_t> bytes, long rate) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return false;
    }
    int version = (bytes[1] >> 3) & 0x3;  // 1 is reserved
    int layer = (bytes[1] >> 1) & 0x3;    // 0 is reserved
    int bitrate = (bytes[2] >> 4) & 0xF;  // 15 is invalid
    int rateIndex = (bytes[2] >> 2) & 0x3;
    if (version == 1 || layer == 0 || bitrate == 15 || rateIndex == 3) {
        return false;
    }
    static constexpr long BaseRates[3] = {44100, 48000, 32000};
    long headerRate = BaseRates[rateIndex];
    if (version == 2) {
        headerRate /= 2;  // MPEG 2
    } else if (version == 0) {
        headerRate /= 4;  // MPEG 2.5
    }
    return headerRate == rate;
}

std::string Named(const std::string& name, const std::string& reason) {
    return name.empty() ? reason : name + ": " + reason;
}

DecodeResult Failure(const std::string& name, const std::string& reason) {
    return DecodeResult{nullptr, Named(name, reason)};
}

// The length in frames the stream's LAME tag promises, or -1 when it has none (then
// mpg123's length is only an estimate from the byte count).
std::int64_t PromisedFrames(mpg123_handle* handle) {
    long encoderDelay = -1;
    if (mpg123_getstate(handle, MPG123_ENC_DELAY, &encoderDelay, nullptr) != MPG123_OK ||
        encoderDelay < 0) {
        return -1;
    }
    return static_cast<std::int64_t>(mpg123_length(handle));
}

// True when the bytes after the last whole frame begin a frame that is cut short: a
// frame header followed by less than the largest frame any MPEG audio layer makes.
// More than that are whole frames past the end the LAME tag announced, left undecoded.
bool EndsInsideFrame(mpg123_handle* handle, std::span<const std::uint8_t> bytes, long rate) {
    constexpr std::int64_t LargestFrameBytes = 1729;  // layer II, 384 kbps at 32 kHz, padded
    mpg123_frameinfo info{};
    off_t lastFrame = mpg123_framepos(handle);
    if (lastFrame < 0 || mpg123_info(handle, &info) != MPG123_OK || info.framesize <= 0) {
        return false;
    }
    auto end = static_cast<std::int64_t>(lastFrame) + info.framesize;
    auto rest = static_cast<std::int64_t>(bytes.size()) - end;
    return rest > 0 && rest < LargestFrameBytes &&
           LooksLikeFrameHeader(bytes.subspan(static_cast<size_t>(end)), rate);
}

std::string Seconds(std::int64_t frames, long rate) {
    return fmt::format("{:.2f} s", static_cast<double>(frames) / static_cast<double>(rate));
}

// The frames the stream is expected to hold: the promise of its tag, or the estimate from
// the byte count, capped by what the bytes can hold (no MPEG audio layer carries more than
// 16 frames of sound per byte) and by the decode's cap.
std::int64_t ExpectedFrames(mpg123_handle* handle, std::int64_t promised, size_t byteCount,
                            std::int64_t maxFrames) {
    std::int64_t frames =
        promised > 0 ? promised : static_cast<std::int64_t>(mpg123_length(handle));
    frames = std::min<std::int64_t>(frames, static_cast<std::int64_t>(byteCount) * 16);
    if (maxFrames >= 0) {
        frames = std::min<std::int64_t>(frames, maxFrames + 32 * 1024);  // one read past the cap
    }
    return frames;
}

// Decodes every frame, into `pcm` when it is given (otherwise the frames are only
// counted, into `frames`). Returns mpg123's last code; a change of rate or channels and a
// cancellation are reported in `damage`.
int ReadAll(Mp3Stream& stream, long rate, int channels, const std::atomic<bool>* cancel,
            const DecodeLimits& limits, std::vector<int16_t>* pcm, std::int64_t& frames,
            std::string& damage) {
    std::vector<int16_t> buffer(32 * 1024);
    frames = 0;
    while (true) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            damage = "MP3 decode cancelled";
            return MPG123_ERR;
        }
        if (!limits.Allows(frames, rate)) {
            damage = limits.Refusal();
            return MPG123_ERR;
        }
        size_t values = 0;
        int code = stream.Read(buffer, values);
        if (pcm != nullptr) {
            pcm->insert(pcm->end(), buffer.begin(),
                        buffer.begin() + static_cast<std::ptrdiff_t>(values));
            frames = static_cast<std::int64_t>(pcm->size()) / channels;
        } else {
            frames += static_cast<std::int64_t>(values) / channels;
        }
        if (code == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            int encoding = 0;
            mpg123_getformat(stream.handle(), &newRate, &newChannels, &encoding);
            if (newRate != rate || newChannels != channels) {
                damage = "MP3 stream changes its format midway";
                return MPG123_ERR;
            }
            continue;
        }
        if (code != MPG123_OK) {
            return code;
        }
    }
}

std::unique_ptr<AudioStream> OpenMp3Stream(std::span<const std::uint8_t> bytes,
                                           std::string& error) {
    auto stream = std::make_unique<Mp3Stream>();
    if (!stream->Open(bytes, error)) {
        return nullptr;
    }
    return stream;
}

// `owned`, when given, holds `bytes` and is taken instead of copied.
DecodeResult Compressed(const std::string& name, long rate, int channels, std::int64_t frames,
                        std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>* owned) {
    auto mp3 = owned
                   ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*owned))
                   : std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    auto clip = std::make_shared<AudioClip>(name, static_cast<int>(rate), channels, frames,
                                            std::move(mp3), OpenMp3Stream);
    return DecodeResult{std::move(clip), {}};
}

// The length of a stream that is plainly whole, from its frames' headers alone (a hundred
// times quicker than decoding them): every frame reads to the end in one format, the bytes
// do not end inside a frame, the frames hold at least what its LAME tag promises (then
// that is its exact length; untagged, every frame's samples are), and it is within the cap.
// 0 for anything else, which the decode then examines.
std::int64_t WholeStreamFrames(std::span<const std::uint8_t> bytes, long rate, int channels,
                               std::int64_t promised, const DecodeLimits& limits,
                               const std::atomic<bool>* cancel) {
    // The decoder's own delay before the encoder's, in samples (layer III).
    constexpr std::int64_t DecoderDelay = 529;
    Mp3Stream stream;
    std::string error;
    if (!stream.Open(bytes, error)) {
        return 0;
    }
    mpg123_handle* handle = stream.handle();
    long firstRate = 0;
    int firstChannels = 0;
    int encoding = 0;
    // Reading the format parses the first frame.
    if (mpg123_getformat(handle, &firstRate, &firstChannels, &encoding) != MPG123_OK ||
        firstRate != rate || firstChannels != channels) {
        return 0;
    }
    std::int64_t mpegFrames = 1;
    while (true) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            return 0;
        }
        const int code = mpg123_framebyframe_next(handle);
        if (code == MPG123_DONE) {
            break;
        }
        if (code != MPG123_OK && code != MPG123_NEW_FORMAT) {
            return 0;
        }
        long frameRate = 0;
        int frameChannels = 0;
        mpg123_getformat(handle, &frameRate, &frameChannels, &encoding);
        if (frameRate != rate || frameChannels != channels) {
            return 0;
        }
        ++mpegFrames;
    }
    if (EndsInsideFrame(handle, bytes, rate)) {
        return 0;
    }
    const std::int64_t samples = mpegFrames * mpg123_spf(handle);
    std::int64_t frames = samples;
    if (promised > 0) {
        long encoderDelay = 0;
        mpg123_getstate(handle, MPG123_ENC_DELAY, &encoderDelay, nullptr);
        if (samples - encoderDelay - DecoderDelay < promised) {
            return 0;
        }
        frames = promised;
    }
    const std::int64_t most = limits.MaxFrames(rate);
    return frames <= 0 || (most >= 0 && frames > most) ? 0 : frames;
}

DecodeResult DecodeStream(std::span<const std::uint8_t> bytes, const std::string& name,
                          const std::atomic<bool>* cancel, const DecodeLimits& limits,
                          ClipStorage storage, std::vector<std::uint8_t>* owned) {
    if (bytes.empty()) {
        return Failure(name, "MP3 stream is empty");
    }
    Mp3Stream stream;
    std::string error;
    if (!stream.Open(bytes, error)) {
        return Failure(name, error);
    }
    mpg123_handle* handle = stream.handle();

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK) {
        return Failure(name, "not an MP3 stream");
    }

    const std::int64_t promised = PromisedFrames(handle);
    const bool keepPcm = storage == ClipStorage::Decoded;
    if (!keepPcm) {
        if (const std::int64_t whole =
                WholeStreamFrames(bytes, rate, channels, promised, limits, cancel);
            whole > 0) {
            return Compressed(name, rate, channels, whole, bytes, owned);
        }
        // Not plainly whole: the decode says exactly what is wrong (or that it is fine).
    }
    std::vector<int16_t> pcm;
    if (keepPcm) {
        // Room for the whole clip, so the decode does not copy it while growing.
        const std::int64_t expected =
            ExpectedFrames(handle, promised, bytes.size(), limits.MaxFrames(rate));
        if (expected > 0) {
            pcm.reserve(static_cast<size_t>(expected * channels));
        }
    }
    std::string damage;
    std::int64_t decoded = 0;
    int code =
        ReadAll(stream, rate, channels, cancel, limits, keepPcm ? &pcm : nullptr, decoded, damage);
    if (!damage.empty()) {
        return Failure(name, damage);
    }
    if (code != MPG123_DONE) {
        if (decoded == 0) {
            return Failure(name, "not an MP3 stream");
        }
        return Failure(name, fmt::format("damaged MP3 stream after {} ({})", Seconds(decoded, rate),
                                         mpg123_strerror(handle)));
    }
    if (decoded == 0) {
        return Failure(name, "not an MP3 stream");
    }
    if (promised > 0 && decoded < promised) {
        return Failure(name, fmt::format("incomplete MP3 stream ({} of {})", Seconds(decoded, rate),
                                         Seconds(promised, rate)));
    }
    if (EndsInsideFrame(handle, bytes, rate)) {
        return Failure(name, fmt::format("truncated MP3 stream (ends inside a frame after {})",
                                         Seconds(decoded, rate)));
    }
    if (!keepPcm) {
        return Compressed(name, rate, channels, decoded, bytes, owned);
    }
    pcm.shrink_to_fit();
    auto clip = std::make_shared<AudioClip>(name, static_cast<int>(rate), channels, std::move(pcm));
    return DecodeResult{std::move(clip), {}};
}

}  // namespace

bool DecodeLimits::Allows(std::int64_t frames, long rate) const {
    std::int64_t most = MaxFrames(rate);
    return most < 0 || frames <= most;
}

std::int64_t DecodeLimits::MaxFrames(long rate) const {
    if (!(maxSeconds > 0.0)) {
        return -1;
    }
    return static_cast<std::int64_t>(std::min(maxSeconds, 1e7) * static_cast<double>(rate));
}

std::string DecodeLimits::Refusal() const {
    return fmt::format("MP3 stream is longer than the limit of {} s", maxSeconds);
}

DecodeResult AudioDecoder::DecodeMp3(std::span<const std::uint8_t> bytes, const std::string& name,
                                     DecodeLimits limits, ClipStorage storage) {
    return Decode(bytes, name, nullptr, limits, storage, nullptr);
}

DecodeResult AudioDecoder::DecodeMp3(std::vector<std::uint8_t>&& bytes, const std::string& name,
                                     DecodeLimits limits, ClipStorage storage,
                                     const std::atomic<bool>* cancel) {
    return Decode(bytes, name, cancel, limits, storage, &bytes);
}

DecodeResult AudioDecoder::Decode(std::span<const std::uint8_t> bytes, const std::string& name,
                                  const std::atomic<bool>* cancel, DecodeLimits limits,
                                  ClipStorage storage, std::vector<std::uint8_t>* owned) {
    try {
        return DecodeStream(bytes, name, cancel, limits, storage, owned);
    } catch (const std::exception& e) {
        // Running out of memory for a huge stream, say: a failure like any other.
        return Failure(name, fmt::format("cannot decode the MP3 stream ({})", e.what()));
    }
}

DecodeResult AudioDecoder::LoadMp3File(const std::string& path, DecodeLimits limits,
                                       ClipStorage storage) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return Failure(name, fmt::format("cannot open {} ({})", path, std::strerror(errno)));
    }
    std::vector<std::uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        return Failure(name, fmt::format("cannot read {}", path));
    }
    return DecodeMp3(std::move(bytes), name, limits, storage);
}

AsyncOp<DecodeResult> AudioDecoder::DecodeMp3Async(std::vector<std::uint8_t> bytes,
                                                   MainThreadDispatcher& dispatcher,
                                                   std::string name, DecodeLimits limits,
                                                   ClipStorage storage) {
    AsyncOp<DecodeResult> op;
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(Job{std::move(bytes), std::move(name), &dispatcher, op, limits, storage});
        if (!_worker.joinable()) {
            _worker = std::thread([this] { RunWorker(); });
        }
    }
    _wake.notify_one();
    return op;
}

AudioDecoder::~AudioDecoder() {
    std::deque<Job> abandoned;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        abandoned.swap(_jobs);
        _cancel.store(true);
    }
    _wake.notify_all();
    if (_worker.joinable()) {
        _worker.join();
    }
    for (const Job& job : abandoned) {
        Deliver(job, Failure(job.name, "MP3 decode cancelled"));
    }
}

void AudioDecoder::RunWorker() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) {
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        Deliver(job, Decode(job.bytes, job.name, &_cancel, job.limits, job.storage, &job.bytes));
    }
}

void AudioDecoder::Deliver(const Job& job, DecodeResult result) {
    job.dispatcher->Enqueue([op = job.op, result = std::move(result)]() mutable {
        if (!op.IsDone()) {
            op.Complete(std::move(result));
        }
    });
}

}  // namespace orbitune
