#pragma once

#include "data/NewLevelData.h"
#include "platform/Component.h"

namespace orbitune {

class GameObject;
class SongShop_Button;

// The song shop's list: one panel per offered song of the catalogue, built from the
// panel template at the shop's first opening and kept for the whole app run. Each opening
// shows, per panel, play for an owned song or buy, free and the not-owned marker, and
// starts the preview of the song after the current one, and makes the current song's play
// (or buy) button where keys and controllers start; while the list is shown its prices
// and buy buttons follow the diamond balance every frame.
class SongsShop : public Component {
  public:
    ORBITUNE_CLONABLE(SongsShop)

    // Scene-set.
    GameObject* Content = nullptr;
    GameObject* Template_Panel = nullptr;

    // Price text, buy button and icon tint of every panel, by the balance.
    void GeneratePrice();
    // Play, or buy, free and marker, of every panel, by the ownership keys.
    void CheckForBuy();
    void GeneratePanels();
    // A song put after the others while the game runs (one of the player's own): its panel
    // goes after the others. Before the first opening it is left to GeneratePanels.
    void AddPanel(const NewLevelData& record);

    int panelCount() const;
    SongShop_Button* PanelAt(int position) const;
    bool isPanelCreated() const { return _isPanelCreated; }

    void OnEnable() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine EnablePanel();
    void FocusCurrentSong();

    bool _isPanelCreated = false;
};

}  // namespace orbitune
