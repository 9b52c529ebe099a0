#pragma once

#include <string>

namespace orbitune {

class AutoplayClicker;
class FrameDriver;
class GameScene;
class PlayerPrefs;

// The autoplay's shopping between runs, through the shops' own buttons: in the song shop
// the cheapest song it can afford and does not own; in the ball shop the cheapest skin
// likewise. Every purchase prints one line
// "purchase: item=song:N|ball:N price=P via=diamonds balance=B".
class AutoplayShopper {
  public:
    AutoplayShopper(GameScene& scene, PlayerPrefs& prefs, const AutoplayClicker& clicker,
                    FrameDriver& backend);

    // From the play screen. True when a song was bought: the game then loads it and
    // comes back to the play screen on its own.
    bool BuySong();
    // From the play screen, and back to it.
    void BuyBall();

    int diamondsPaid() const { return _paid; }

  private:
    int Balance() const;
    void Report(const std::string& item, int price) const;

    GameScene& _scene;
    PlayerPrefs& _prefs;
    const AutoplayClicker& _clicker;
    FrameDriver& _backend;
    int _paid = 0;
};

}  // namespace orbitune
