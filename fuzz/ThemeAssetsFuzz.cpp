// The theme files: the first byte picks which of the five the rest replaces.
#include "FuzzSupport.h"
#include "themes/ColorSetData.h"
#include "themes/ThemeAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    // The first byte is the selector, so an empty input has nothing to choose with.
    if (size == 0) {
        return 0;
    }
    static const char* const files[] = {"palette.json", "color_sets.json", "pipe_materials.json",
                                        "sky_materials.json", "ring_material.json"};
    // The shipped themes are copied to the scratch folder once per process, so the fuzzer never
    // writes into the source tree. Overwriting lets the copy succeed over files already there.
    static const std::filesystem::path dir = [] {
        auto themes = fuzz::ScratchDir() / "themes";
        std::filesystem::create_directories(themes);
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(ORBITUNE_SOURCE_DIR) + "/assets/themes")) {
            std::filesystem::copy_file(entry.path(), themes / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return themes;
    }();
    // For example, a first byte of 7 gives index 2, pipe_materials.json. The divisor must match
    // the length of the array.
    const char* file = files[data[0] % 5];
    const auto original = std::string(ORBITUNE_SOURCE_DIR) + "/assets/themes/" + file;
    // A one-byte input leaves no content, so the chosen file becomes empty.
    fuzz::WriteFile(dir / file, fuzz::AsText(data + 1, size - 1));
    ThemeAssets theme = ThemeAssets::Load(dir.string());
    if (theme.colorSets == nullptr || theme.colorSets->Count() == 0) {
        __builtin_trap();  // the game always has a colour set to show
    }
    // The shipped file is put back so that the next input again meets four intact files and one
    // replaced. Otherwise a result would depend on the inputs before it, and a failure could not
    // be repeated from its input alone.
    std::filesystem::copy_file(original, dir / file,
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
}
