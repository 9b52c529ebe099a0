#pragma once

#include "app/CommandLine.h"
#include "platform/Engine.h"
#include "platform/Settings.h"

#include <memory>
#include <string>

namespace orbitune {

// Builds the engine, its services and the game scene from the command line, and runs
// the frame loop on the backend the command line chose.
class GameApp {
public:
    explicit GameApp(CommandLine commandLine);
    ~GameApp();
    int Run();

private:
    bool LoadSettings();
    std::string ResolveAssetsDir() const;
    int RunHeadless();

    CommandLine _cl;
    Settings _settings;
    std::unique_ptr<Engine> _engine;
};

}  // namespace orbitune
