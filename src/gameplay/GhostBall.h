#pragma once

#include "data/Replay.h"
#include "platform/Component.h"

#include <vector>

namespace orbitune {

class GameObject;

// A translucent ball that turns as the song's best run turned, beside the player's own,
// when the player asks for one (player.ghost). It sits on the pivot it is added to, which
// turns about the pipe axis as the player's ball does.
class GhostBall : public Component {
  public:
    // Scene-set: the ball the pivot carries, shown only while a ghost runs.
    GameObject* body = nullptr;
    // Scene-set: the angle a run starts from (the player's ball's).
    float startAngle = 0.0f;

    // The degrees a run's ball has turned by the end of each of its recorded frames, from
    // its input as the ball's controller reads it (the drag between frames, held keys).
    static std::vector<float> TurnPath(const Replay& replay);

    bool running() const { return !_path.empty(); }

    void Start() override;
    void LateUpdate() override;

  private:
    void BeginRun();
    void Show(bool shown);

    bool _inRun = false;
    std::vector<float> _path;
    std::size_t _frame = 0;
};

}  // namespace orbitune
