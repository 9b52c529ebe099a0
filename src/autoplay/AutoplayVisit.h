#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orbitune {

class AutoplayClicker;
class AutoplayWaits;
class Engine;
class FrameDriver;
class GameScene;

// The bot's visit from the play screen to a screen that is looked at rather than played: a
// shop ("songs", "balls", "diamonds": the ball shop's diamond list), the settings
// ("settings") or the calibration ("calibration", started and tapped along with for
// "calibration-taps"), opened through the buttons a player presses and held there.
class AutoplayVisit {
  public:
    AutoplayVisit(Engine& engine, GameScene& scene, FrameDriver& backend,
                  const AutoplayClicker& clicker, const AutoplayWaits& waits, std::string what);

    // From the play screen. False when a button on the way could not be clicked.
    bool Open() const;
    // In the song shop, as a player does it: the shop's button opens the pop-up, and the
    // file arrives as one dropped on the window. True when a level was made of it.
    bool AddSong(const std::string& file) const;
    // Runs frames until frame `until` (none: not at all); the shop's pictures and preview
    // download on their own threads meanwhile.
    void HoldUntil(std::optional<std::int64_t> until) const;

  private:
    bool OpenSettings() const;
    // Taps Space 40 ms after each beat of a running calibration, give or take 12.
    void TapAlongCalibration() const;

    Engine& _engine;
    GameScene& _scene;
    FrameDriver& _backend;
    const AutoplayClicker& _clicker;
    const AutoplayWaits& _waits;
    std::string _what;
};

}  // namespace orbitune
