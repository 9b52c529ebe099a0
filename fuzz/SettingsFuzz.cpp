// A settings file, "--set" assignments and the whole command line.
#include "FuzzSupport.h"
#include "app/CommandLine.h"
#include "data/SettingKeys.h"
#include "platform/Settings.h"

// Feeds one input along two routes into the same Settings, first as a file and then as override
// words, so the range check near the end sees what either of them let in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view text = fuzz::AsText(data, size);
    Settings settings;
    SettingKeys::DeclareAll(settings);
    const auto file = fuzz::ScratchDir() / "settings.json";
    fuzz::WriteFile(file, text);
    std::string error;
    settings.LoadFile(file.string(), error);

    // The same bytes as command-line words, one per line.
    std::vector<std::string> args{"orbitune"};
    // The condition is <= so that text after the last newline still becomes a word, even an empty
    // one: "a\n" gives "a" and "", and empty input gives one empty word. After the last word,
    // start is size + 1 and the loop ends.
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    CommandLine::Parse(args);
    // Starts at 1 to skip the program name.
    for (size_t i = 1; i < args.size(); ++i) {
        settings.ApplyOverride(args[i], error);
    }
    // Whatever got in is inside its declared range.
    for (const char* key : {SettingKeys::AdLoadDelay, SettingKeys::AdFillRate,
                            SettingKeys::HttpLowSpeedTime, SettingKeys::AudioMaxDecodedSeconds}) {
        if (settings.Has(key) && !settings.Check(key, settings.GetDouble(key)).empty()) {
            __builtin_trap();
        }
    }
    settings.GetInt(SettingKeys::HttpLowSpeedLimit);
    settings.GetInt64(SettingKeys::HttpMaxSongBytes);
    settings.GetStringList(SettingKeys::TestDeviceIds);
    return 0;
}
