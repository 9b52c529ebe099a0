#include "platform/media/AudioClipDownload.h"

#include <utility>

namespace orbitune {

HttpRequest<HttpContent<AudioClip>> GetAudioClip(HttpClient& http, std::string url,
                                                 DecodeLimits limits, std::int64_t maxBytes,
                                                 ClipStorage storage) {
    return http.GetConverted<AudioClip>(
        std::move(url),
        [limits, storage](HttpResponse& response, std::string& error,
                          const std::atomic<bool>& stop) {
            // The body is dropped after this: a compressed clip takes it rather than a copy.
            DecodeResult decoded = AudioDecoder::DecodeMp3(std::move(response.body), response.url,
                                                           limits, storage, &stop);
            error = std::move(decoded.error);
            return decoded.clip;
        },
        maxBytes);
}

}  // namespace orbitune
