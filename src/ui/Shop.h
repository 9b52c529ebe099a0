#pragma once

#include "platform/Component.h"

#include <vector>

namespace orbitune {

class DemoBall;
class GameObject;

// The older ball shop: a list of entries (child i is skin i) sold for diamonds at
// per-skin prices. A click on an entry previews the skin; leaving puts the skin in use
// back on.
class Shop : public Component {
  public:
    ORBITUNE_CLONABLE(Shop)

    static inline Shop* instance = nullptr;

    // The ball (the object tagged "Player"), looked up at each activation.
    GameObject* Player = nullptr;
    // Scene-set: the price in diamonds of each skin index.
    std::vector<int32_t> Price;
    // Scene-set, may be null: the preview ball of the screen the list lies on, which
    // shows the previewed skin too (the ball itself is behind the screen).
    DemoBall* demoBall = nullptr;

    void OnClick(int index);
    void OnBuy(int index);
    void OnUse(int index);
    void OnBack();
    // The skin in use on the ball; its last child (the trail) keeps its state.
    void ChangeBall();
    // Every entry back to a diamond entry.
    void SetRandomFreeButton();

    int PriceOf(int index) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine ResetEntriesNextFrame();
    // Every child of `object` is shown exactly when it is child `index`.
    static void FindSpecific(GameObject* object, int index);
    GameObject* FindPlayer() const;
    void Preview(int index);
    void CheckEveryEntry();
};

}  // namespace orbitune
