// The interface layout, built into a scene of its own.
#include "FuzzSupport.h"
#include "platform/Engine.h"
#include "ui/UiLayoutBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    Engine engine;
    {
        UiLayoutBuilder builder(engine.scene());
        builder.Build(fuzz::AsText(data, size), "fuzz.json", {});
    }
    engine.Shutdown();
    return 0;
}
