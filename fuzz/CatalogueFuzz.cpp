// The catalogue file; its song entries point at one good level asset.
#include "FuzzSupport.h"
#include "content/CatalogueFile.h"
#include "data/LevelAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    // The static initialiser runs on the first input only. Later inputs reuse the folder and its
    // song.json, and just catalogue.json is rewritten each time.
    static const std::filesystem::path dir = [] {
        auto assets = fuzz::ScratchDir() / "catalogue";
        std::filesystem::create_directories(assets / "levels");
        NewLevelData level;
        level.Name = "Song";
        level.isDataLoaded = true;
        fuzz::WriteFile(assets / "levels" / "song.json", LevelAsset::Write(level));
        return assets;
    }();
    // The raw bytes go in unchanged, so the loader also meets empty and malformed files.
    fuzz::WriteFile(dir / "catalogue.json", fuzz::AsText(data, size));
    CatalogueFile::Load(dir);
    return 0;
}
