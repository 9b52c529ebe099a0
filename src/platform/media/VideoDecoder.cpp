/*
 * Opens videos through the decoder module and wraps the codec it returns. Open first asks
 * VideoCodecModule for the entry table, then lets the table's open function examine the bytes, so
 * an error comes either from loading the module or from the video itself.
 */
#include "platform/media/VideoDecoder.h"

#include "platform/media/VideoCodecModule.h"

#include <utility>

namespace orbitune {

VideoDecoder::VideoDecoder(std::string name, std::unique_ptr<VideoCodec> codec)
    : _name(std::move(name)), _codec(std::move(codec)) {}

VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
    std::string& error) {
    return Open(std::move(bytes), name, error, VideoCodecModule::Shared());
}

std::unique_ptr<VideoDecoder> VideoDecoder::Open(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
    std::string& error, VideoCodecModule& module) {
    std::string why;
    const VideoCodecEntry* entry = module.Entry(why);
    if (!entry) {
        // The module's reason knows nothing of the video, so the name is added here; the codec's
        // own open already names it in its errors.
        error = "Video " + name + " cannot be played: " + why;
        return nullptr;
    }
    std::unique_ptr<VideoCodec> codec = entry->open(std::move(bytes), name, error);
    if (!codec) {
        return nullptr;
    }
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(name, std::move(codec)));
}

std::shared_ptr<AudioClip> VideoDecoder::DecodeAudio(std::string& error) {
    std::vector<std::int16_t> pcm;
    // Null with an empty error means there is no sound track; null with text means that it did not
    // decode.
    if (!_codec->DecodeAudio(pcm, error)) {
        return nullptr;
    }
    return std::make_shared<AudioClip>(_name, kAudioRate, 2, std::move(pcm));
}

}  // namespace orbitune
