#include "app/GameApp.h"

#include "data/SettingKeys.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace orbitune {

GameApp::GameApp(CommandLine commandLine) : _cl(std::move(commandLine)) {}

GameApp::~GameApp() = default;

std::string GameApp::ResolveAssetsDir() const {
    if (_cl.assetsDir) {
        return *_cl.assetsDir;
    }
    if (const char* env = std::getenv("ORBITUNE_ASSETS")) {
        return env;
    }
    return std::string(ORBITUNE_SOURCE_DIR) + "/assets";
}

bool GameApp::LoadSettings() {
    std::string assets = ResolveAssetsDir();
    _settings.SetAssetsDir(std::filesystem::absolute(assets).lexically_normal().string());
    _settings.LoadFile(assets + "/settings.json");
    if (_cl.settingsFile && !_settings.LoadFile(*_cl.settingsFile)) {
        return false;
    }
    for (const auto& assignment : _cl.settingOverrides) {
        _settings.ApplyOverride(assignment);
    }
    if (_cl.contentBase) {
        _settings.Set(SettingKeys::ContentBaseUrl, *_cl.contentBase);
    }
    if (_cl.reachability) {
        _settings.Set(SettingKeys::Reachability, *_cl.reachability);
    }
    return true;
}

int GameApp::Run() {
    if (!LoadSettings()) {
        std::fprintf(stderr, "orbitune: the settings file could not be read\n");
        return 2;
    }
    _engine = std::make_unique<Engine>();
    _engine->Provide<Settings>(&_settings);
    return RunHeadless();
}

int GameApp::RunHeadless() {
    HeadlessBackend backend(*_engine);
    int frames = _cl.frames.value_or(60);
    auto start = std::chrono::steady_clock::now();
    backend.RunFrames(frames);
    auto wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    std::printf("headless: ran %d frames of an empty scene in %lld ms\n", frames,
                static_cast<long long>(wallMs));
    _engine->Shutdown();
    return 0;
}

}  // namespace orbitune
