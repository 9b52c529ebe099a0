#pragma once

#include "platform/AsyncOp.h"
#include "platform/AudioClip.h"
#include "platform/MainThreadDispatcher.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace orbitune {

struct DecodeResult {
    // Set exactly when `error` is empty.
    std::shared_ptr<AudioClip> clip;
    // A plain sentence naming the stream and what is wrong with it.
    std::string error;

    bool ok() const { return clip != nullptr; }
};

// The cap on the length of decoded sound: an hour-long MP3 of a few megabytes would
// otherwise decode to hundreds of megabytes of PCM. Every decoding path asks Allows()
// as the sound grows, so the cap is applied in one place.
struct DecodeLimits {
    double maxSeconds = 0.0;  // 0: no cap

    bool Allows(std::int64_t frames, long rate) const;
    // Frames of `rate` the cap leaves room for; -1 when there is no cap.
    std::int64_t MaxFrames(long rate) const;
    // "MP3 stream is longer than the limit of 1200 s"
    std::string Refusal() const;
};

// MP3 decoding with libmpg123, gapless (the LAME tag's delay and padding are removed,
// so a clip's length is exact). Output keeps the stream's rate and channel count as
// 16-bit PCM. A clip asked for as ClipStorage::Compressed is decoded and checked whole
// like any other, then keeps the MP3's bytes instead of the PCM and is decoded again as
// it is read (a five-minute song is 53 MB of PCM and under 5 MB of MP3).
//
// A stream is rejected, with the reason in the error, when it is:
//   - empty;
//   - not MPEG audio at all (no frames found: HTML, pictures, random bytes);
//   - incomplete: it decodes to less than the length its LAME tag promises (a cut
//     download, or frames lost to damage);
//   - truncated: it ends inside a frame (the bytes after the last whole frame start a
//     frame header). A tagless stream cut exactly at a frame boundary cannot be told
//     from a whole one and is accepted;
//   - damaged so that the decoder gives up;
//   - longer than the DecodeLimits given (the decode stops at the cap).
// Frames whose header turns to another rate or channel count are skipped as damage.
// Junk after the last frame that is not a frame header (an ID3v1 or APE tag) is fine.
class AudioDecoder {
  public:
    AudioDecoder() = default;
    // Finishes no queued work: the running decode stops at its next chunk and every op
    // not yet done is completed (when its dispatcher drains) with a cancellation error.
    // Every dispatcher given to DecodeMp3Async must outlive the decoder.
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Any thread. `name` names the clip and the stream in errors (a file name or URL).
    static DecodeResult DecodeMp3(std::span<const std::uint8_t> bytes, const std::string& name,
                                  DecodeLimits limits = {},
                                  ClipStorage storage = ClipStorage::Decoded);
    // The same, taking the bytes: a clip kept compressed holds them without a copy (a
    // song would otherwise be in memory twice from then on); `bytes` may be left empty.
    // `cancel`, once set from another thread, stops the decode at its next chunk.
    static DecodeResult DecodeMp3(std::vector<std::uint8_t>&& bytes, const std::string& name,
                                  DecodeLimits limits = {},
                                  ClipStorage storage = ClipStorage::Decoded,
                                  const std::atomic<bool>* cancel = nullptr);
    // Reads and decodes an MP3 file (packed clips); the clip is named after the file.
    static DecodeResult LoadMp3File(const std::string& path, DecodeLimits limits = {},
                                    ClipStorage storage = ClipStorage::Decoded);

    // Main thread. Decodes on this decoder's worker thread, one job after another; the
    // op becomes done on the main thread when `dispatcher` next drains after the decode.
    AsyncOp<DecodeResult> DecodeMp3Async(std::vector<std::uint8_t> bytes,
                                         MainThreadDispatcher& dispatcher, std::string name = "",
                                         DecodeLimits limits = {},
                                         ClipStorage storage = ClipStorage::Decoded);

  private:
    struct Job {
        std::vector<std::uint8_t> bytes;
        std::string name;
        MainThreadDispatcher* dispatcher = nullptr;
        AsyncOp<DecodeResult> op;
        DecodeLimits limits;
        ClipStorage storage = ClipStorage::Decoded;
    };

    // `owned`, when given, holds `bytes` and may be taken by the clip.
    static DecodeResult Decode(std::span<const std::uint8_t> bytes, const std::string& name,
                               const std::atomic<bool>* cancel, DecodeLimits limits,
                               ClipStorage storage, std::vector<std::uint8_t>* owned);
    void RunWorker();
    static void Deliver(const Job& job, DecodeResult result);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::atomic<bool> _cancel{false};  // stops the running decode at its next chunk
    std::thread _worker;               // started by the first job
};

}  // namespace orbitune
