#pragma once

namespace orbitune {

class Collider;

// Implemented by components that react when another collider starts to overlap a trigger
// volume on their object (or when their object's collider enters a trigger).
class TriggerListener {
  public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(Collider& other) = 0;
};

}  // namespace orbitune
