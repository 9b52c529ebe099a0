// spritegen: draws every sprite the interface layout names.
//
//   spritegen --layout assets/ui/layout.json --out assets/sprites
//   spritegen --app-icons <icon theme dir>   (the game's icon in every hicolor size)

#include "AppIcon.h"
#include "SpriteRenderer.h"
#include "SpriteSheet.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using namespace orbitune::sprites;

namespace {

// Returns 2 so a caller can tell a bad command line from a run that reported problems, which exits
// with 1.
int Usage() {
    std::cerr << "usage: spritegen --layout <layout.json> --out <sprites dir>\n"
                 "       spritegen --app-icons <icon theme dir>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string layoutPath;
    std::string outDir;
    // Needs exactly one value after the flag; with any other count the loop below rejects
    // "--app-icons" as unknown and prints the usage.
    if (argc == 3 && std::string(argv[1]) == "--app-icons") {
        std::vector<std::string> errors;
        const int written = WriteAppIcons(argv[2], "orbitune", errors);
        for (const std::string& error : errors) {
            std::cerr << "spritegen: " << error << "\n";
        }
        std::cout << written << " icons written to " << argv[2] << "\n";
        return errors.empty() ? 0 : 1;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag given last, with no value after it, fails the bounds check and ends in Usage().
        // If a flag is repeated, the last value wins.
        if (arg == "--layout" && i + 1 < argc) {
            layoutPath = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else {
            return Usage();
        }
    }
    if (layoutPath.empty() || outDir.empty()) {
        return Usage();
    }
    std::ifstream in(layoutPath);
    // With exceptions turned off, bad input gives a discarded value. A file that cannot be opened
    // reads as empty and ends up there too.
    const nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
    if (layout.is_discarded()) {
        std::cerr << "spritegen: " << layoutPath << " is not readable JSON\n";
        return 1;
    }
    std::vector<std::string> errors;
    // Problems found here do not stop the run: the jobs returned are still drawn, and the errors
    // are printed at the end.
    const std::vector<SpriteJob> jobs = ReadSpriteSheet(layout, errors);
    int written = 0;
    for (const SpriteJob& job : jobs) {
        std::string error;
        std::optional<Bitmap> bitmap = RenderSprite(job, error);
        if (!bitmap) {
            errors.push_back("sprite \"" + job.name + "\": " + error);
            continue;
        }
        // The name may hold folders, so "icon/play" needs <out>/icon created first. An existing
        // folder leaves ec clear.
        const std::filesystem::path path = std::filesystem::path(outDir) / (job.name + ".png");
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec || !bitmap->WritePng(path.string())) {
            errors.push_back("sprite \"" + job.name + "\": cannot write " + path.string());
            continue;
        }
        std::cout << job.name << " " << job.width << "x" << job.height << "\n";
        ++written;
    }
    for (const std::string& error : errors) {
        std::cerr << "spritegen: " << error << "\n";
    }
    std::cout << written << " sprites written to " << outDir << "\n";
    // One failed sprite is enough for 1, even when the others were written.
    return errors.empty() ? 0 : 1;
}
