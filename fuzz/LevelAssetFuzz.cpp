// A level asset file as shipped in assets/levels.
#include "FuzzSupport.h"
#include "data/LevelAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    LevelReadResult read = LevelAsset::Read(fuzz::AsText(data, size), "fuzz.json");
    if (read && !LevelAsset::Read(LevelAsset::Write(*read.value), "again")) {
        __builtin_trap();  // what was read must write back readably
    }
    return 0;
}
