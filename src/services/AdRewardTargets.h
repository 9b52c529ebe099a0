#pragma once

#include <string>

namespace orbitune {

// The free-diamonds button, which a paid-out reward turns off; the interface layer
// implements it.
class FreeDiamondsOffer {
  public:
    virtual void EndFreeDiamondsOffer() = 0;

  protected:
    ~FreeDiamondsOffer() = default;
};

// The pop-up that offers a ball for watching an ad: the key of the offered ball ("-1" when
// none) and closing it once the ball is granted. Found in the scene by type, shown or not.
class BallOffer {
  public:
    virtual const std::string& OfferedBallKey() const = 0;
    virtual void CloseBallOffer() = 0;

  protected:
    ~BallOffer() = default;
};

}  // namespace orbitune
