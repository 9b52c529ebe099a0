// The level record's JSON exchange form and its authoring text form.
#include "FuzzSupport.h"
#include "data/NewLevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view text = fuzz::AsText(data, size);
    LevelReadResult read = NewLevelData::FromJson(text, "fuzz.json");
    if (read) {
        // What was read writes back and reads again.
        LevelReadResult again = NewLevelData::FromJson(read.value->GetDataInJsonFormat(), "again");
        if (!again) {
            __builtin_trap();
        }
    }
    NewLevelData level;
    level.allTextFileData = std::string(text);
    level.GenerateDataFromTextFile("");
    level.SetData();
    return 0;
}
