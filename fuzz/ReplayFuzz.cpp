// The replay reader (a file given with --replay, a run kept in the store): whatever the
// bytes, a replay it accepts is within its limits and writes back to the same bytes'
// meaning; a refusal says why.
#include "FuzzSupport.h"
#include "data/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view bytes = fuzz::AsText(data, size);
    Replay replay;
    const std::string error = Replay::Decode(bytes, replay);
    if (!error.empty()) {
        return 0;
    }
    if (size > Replay::MaxBytes || replay.frames.size() > Replay::MaxFrames) {
        __builtin_trap();
    }
    // What it read encodes and reads back to the same replay, in both of its forms.
    Replay again;
    if (!Replay::Decode(replay.Encode(), again).empty() || !(again == replay)) {
        __builtin_trap();
    }
    Replay fromText;
    if (!Replay::DecodeText(replay.EncodeText(), fromText).empty() || !(fromText == replay)) {
        __builtin_trap();
    }
    return 0;
}
