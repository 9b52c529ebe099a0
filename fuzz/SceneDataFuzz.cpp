// The scene's own data files: the tuning values and the ball skins.
#include "FuzzSupport.h"
#include "gameplay/BallSkins.h"
#include "scene/SceneTuning.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string text(fuzz::AsText(data, size));
    SceneTuning::Parse(text, "tuning.json");
    BallSkins::Parse(text, "skins.json");
    return 0;
}
