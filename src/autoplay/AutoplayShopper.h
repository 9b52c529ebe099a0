#pragma once

#include <string>

namespace orbitune {

class AutoplayClicker;
class FrameDriver;
class GameScene;
class PlayerPrefs;

// The autoplay's shopping between runs, through the shops' own buttons: in the song shop
// the cheapest song it can afford and does not own; in the ball shop the cheapest skin
// likewise; and once, while it can pay for nothing, a song and a skin unlocked by a
// rewarded video through their FREE and UNLOCK buttons, the priciest it does not own. Every
// purchase prints one line "purchase: item=song:N|ball:N price=P via=diamonds|video balance=B"; a
// video costs nothing (price=0) and leaves the balance as it was.
class AutoplayShopper {
  public:
    AutoplayShopper(GameScene& scene, PlayerPrefs& prefs, const AutoplayClicker& clicker,
                    FrameDriver& backend);

    // From the play screen. True when a song was bought: the game then loads it and
    // comes back to the play screen on its own.
    bool BuySong();
    // From the play screen, and back to it.
    void BuyBall();
    // From the play screen, through the song shop's FREE button and a watched video. True
    // when the song was unlocked: the game then loads it and comes back to the play screen.
    bool UnlockSongByVideo();
    // From the play screen, through the ball shop's grid and its UNLOCK button, and back.
    void UnlockBallByVideo();

    int diamondsPaid() const { return _paid; }

  private:
    int Balance() const;
    void Report(const std::string& item, int price, const char* via = "diamonds") const;
    // Frames until a rewarded video is ready to show, for at most a few seconds of real
    // time (the ad network loads on its own clock).
    bool WaitForRewardedVideo() const;
    // Frames until the key holds 1 (a reward is granted once its ad has closed).
    bool WaitUntilOwned(const std::string& key) const;

    GameScene& _scene;
    PlayerPrefs& _prefs;
    const AutoplayClicker& _clicker;
    FrameDriver& _backend;
    int _paid = 0;
};

}  // namespace orbitune
