#pragma once

#include "app/CommandLine.h"
#include "platform/Engine.h"
#include "platform/Settings.h"

#include <memory>
#include <string>

namespace orbitune {

class AutoplayBot;
class GameScene;
class HeadlessBackend;
class OffscreenRenderer;
class PlatformServices;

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
    void BuildGame(bool window);
    int RunHeadless();
    int RunWindow();
    // Draws off-screen when a screenshot of a headless frame is asked for.
    bool AttachScreenshot(HeadlessBackend& backend);
    int RunAutoplaySong(int song);
    bool LoadCurrentSong(HeadlessBackend& backend);
    void StartRun();
    std::string Summary(int song, const std::string& result, const AutoplayBot& bot,
                        long long frames, long long wallMs) const;

    CommandLine _cl;
    Settings _settings;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<PlatformServices> _services;
    std::unique_ptr<GameScene> _scene;
    std::unique_ptr<OffscreenRenderer> _offscreen;
    bool _screenshotWritten = false;
};

}  // namespace orbitune
