// MP3 bytes as a download would bring them, under a cap on the decoded length.
#include "FuzzSupport.h"
#include "platform/media/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    DecodeLimits limits{30.0};
    DecodeResult result = AudioDecoder::DecodeMp3({data, size}, "fuzz.mp3", limits);
    if (result.ok() && !limits.Allows(result.clip->samples(), result.clip->frequency())) {
        __builtin_trap();
    }
    return 0;
}
