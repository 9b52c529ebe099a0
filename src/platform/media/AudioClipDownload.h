#pragma once

#include "platform/AudioClip.h"
#include "platform/io/HttpClient.h"
#include "platform/media/AudioDecoder.h"

#include <cstdint>
#include <string>

namespace orbitune {

// The body of `url` decoded as an MP3 audio clip on the client's conversion thread, named
// after the URL, kept as `storage` says and refused past `limits`. `maxBytes` lowers the
// client's body limit (0: the client's).
HttpRequest<HttpContent<AudioClip>> GetAudioClip(HttpClient& http, std::string url,
                                                 DecodeLimits limits = {},
                                                 std::int64_t maxBytes = 0,
                                                 ClipStorage storage = ClipStorage::Decoded);

}  // namespace orbitune
