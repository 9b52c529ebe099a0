/*
 * Builds the shop's rows from the catalogue and sets their buttons and colours from the saved
 * preferences. The first OnEnable creates the rows, and each OnEnable starts EnablePanel, which
 * refreshes ownership and prices, picks the starting focus and, a frame later, toggles a preview.
 * Update repeats the price pass alone. A row's record and ownership key are found by its position
 * under Content, so the order of the children has to agree with the catalogue's.
 */
#include "ui/SongsShop.h"

#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayer.h"
#include "ui/SongShop_Button.h"

namespace orbitune {
namespace {

// A price reads on its pill whether it can be paid or not (the light grey at 39 % once
// asked for was grey on grey, and white on the cyan pill hardly better); an unaffordable
// one is told by its slate pill instead.
const Color AffordableInk = Color::FromBytes(11, 16, 38);
const Color AffordableFill = Color::FromBytes(63, 224, 255);
const Color UnaffordableInk = Color::FromBytes(201, 206, 221);
const Color UnaffordableFill = Color::FromBytes(57, 64, 95);

// Gives null where GetChild does, so a part the template lacks is passed over by SetShown and by
// the callers' own tests.
GameObject* ChildAt(GameObject& object, int index) {
    Transform* child = object.transform().GetChild(index);
    return child ? &child->gameObject() : nullptr;
}

void SetShown(GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

// The pointer leads into the catalogue's own container, so callers look it up again on each pass
// instead of keeping it.
const NewLevelData* RecordAt(int position) {
    const SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    if (!catalogue || position < 0 ||
        static_cast<size_t>(position) >= catalogue->allLevelData.size()) {
        return nullptr;
    }
    return &catalogue->allLevelData[static_cast<size_t>(position)];
}

}  // namespace

int SongsShop::panelCount() const {
    // Zero without Content, which is why the loops over the rows can use Content in their bodies
    // with no test of their own.
    return Content ? Content->transform().childCount() : 0;
}

SongShop_Button* SongsShop::PanelAt(int position) const {
    if (!Content || position < 0 || position >= panelCount()) {
        return nullptr;
    }
    // Still null when the child at this position has no SongShop_Button.
    return Content->transform().GetChild(position)->gameObject().GetComponent<SongShop_Button>();
}

void SongsShop::OnEnable() {
    if (!_isPanelCreated) {
        // Set before the rows are built and whatever GeneratePanels finds, so the build is tried
        // once and later openings go straight to EnablePanel.
        _isPanelCreated = true;
        if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
            // The first song is always the player's.
            prefs->SetInt(SongsDataUpdater::OwnedKey(0), 1);
        }
        GeneratePanels();
        GeneratePrice();
    }
    StartCoroutine(EnablePanel());
}

void SongsShop::Update() {
    // The balance can change while the list is open, and the buy button's interactable flag, set
    // in this pass, is what keeps OnClick_Buy from being pressed without enough diamonds.
    // Ownership is not refreshed here, only by CheckForBuy.
    GeneratePrice();
}

void SongsShop::GeneratePanels() {
    const SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    if (!catalogue || !Content || !Template_Panel) {
        Log::Error("SongsShop: the list, its template or the catalogue is missing; no panels");
        return;
    }
    for (const NewLevelData& record : catalogue->allLevelData) {
        if (!record.isDataLoaded) {
            continue;
        }
        GameObject* panel =
            gameObject().scene().Instantiate(*Template_Panel, &Content->transform());
        panel->SetActive(true);
        if (SongShop_Button* button = panel->GetComponent<SongShop_Button>()) {
            button->SetData(record);
        }
    }
}

void SongsShop::AddPanel(const NewLevelData& record) {
    if (!_isPanelCreated || !Content || !Template_Panel) {
        return;
    }
    GameObject* panel = gameObject().scene().Instantiate(*Template_Panel, &Content->transform());
    panel->SetActive(true);
    if (SongShop_Button* button = panel->GetComponent<SongShop_Button>()) {
        button->SetData(record);
    }
    // Both passes find the new row by its position, so its record has to be in the catalogue at
    // that place before AddPanel is called. With no record there, GeneratePrice skips the row and
    // it keeps the template's price.
    CheckForBuy();
    GeneratePrice();
}

void SongsShop::GeneratePrice() {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    for (int i = 0; i < panelCount(); ++i) {
        const NewLevelData* record = RecordAt(i);
        GameObject* buy = ChildAt(Content->transform().GetChild(i)->gameObject(), 2);
        if (!record || !buy) {
            continue;
        }
        const int diamonds = prefs ? ReadPref(*prefs, PrefKeys::Diamond) : 0;
        // A balance equal to the price is enough: 50 diamonds pay for a cost of 50. Without
        // preferences the balance counts as 0.
        const bool affordable = diamonds >= record->Cost;
        const Color tint = affordable ? AffordableInk : UnaffordableInk;
        GameObject* icon = ChildAt(*buy, 0);
        GameObject* price = ChildAt(*buy, 1);
        if (Text* label = price ? price->GetComponent<Text>() : nullptr) {
            label->text = std::to_string(record->Cost);
            label->color = tint;
        }
        if (Button* button = buy->GetComponent<Button>()) {
            button->interactable = affordable;
            // The pill's two colours already tell the states apart, so the button's own fade is
            // turned off.
            button->fadesWhenDisabled = false;
        }
        if (Image* pill = buy->GetComponent<Image>()) {
            pill->color = affordable ? AffordableFill : UnaffordableFill;
        }
        if (Image* image = icon ? icon->GetComponent<Image>() : nullptr) {
            image->color = tint;
        }
    }
}

void SongsShop::CheckForBuy() {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    for (int i = 0; i < panelCount(); ++i) {
        GameObject& panel = Content->transform().GetChild(i)->gameObject();
        // Only a stored 1 counts as owned; a missing key reads as 0, and without preferences no
        // song is owned. Play is shown in exactly the opposite case to buy, free and the marker.
        const bool owned = prefs && prefs->GetInt(SongsDataUpdater::OwnedKey(i), 0) == 1;
        SetShown(ChildAt(panel, 5), owned);
        SetShown(ChildAt(panel, 2), !owned);
        SetShown(ChildAt(panel, 3), !owned);
        SetShown(ChildAt(panel, 8), !owned);
    }
}

// Each opening toggles the preview of the song after the current one, wrapping to the
// first.
Routine SongsShop::EnablePanel() {
    CheckForBuy();
    GeneratePrice();
    // Has to follow CheckForBuy, because it chooses between the play and buy buttons by which of
    // them is active.
    FocusCurrentSong();
    // Rows built in this same opening get a frame for their Start, which sets the index that
    // OnClick_ClipPlay uses to find and load its song.
    co_await NextFrame{};
    const int count = panelCount();
    if (count == 0) {
        co_return;
    }
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    const int music = prefs ? ReadPref(*prefs, PrefKeys::Music) : 0;
    // With 5 rows, a current song of 2 gives 3 and a current song of 4 gives 0. A stored position
    // beyond the list, such as 7, gives 8, for which PanelAt returns null and no preview is
    // toggled.
    const int next = music == count - 1 ? 0 : music + 1;
    if (SongShop_Button* panel = PanelAt(next)) {
        panel->OnClick_ClipPlay();
        // The row that starts playing is shown, not left under the footer.
        const auto* row = panel->gameObject().GetComponent<RectTransform>();
        if (ScrollRect* list = gameObject().GetComponentInParent<ScrollRect>(); list && row) {
            list->ScrollIntoView(*row);
        }
    }
}

// Keys and controllers start on the current song's row: its play button, or its buy one.
void SongsShop::FocusCurrentSong() {
    UiLayer* layer = gameObject().GetComponentInParent<UiLayer>();
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    // Without preferences the first row counts as the current one, as in EnablePanel.
    const int music = prefs ? ReadPref(*prefs, PrefKeys::Music) : 0;
    if (!layer || music < 0 || music >= panelCount()) {
        return;
    }
    GameObject& panel = Content->transform().GetChild(music)->gameObject();
    // Play is tried before buy. When neither is active, the layer keeps the default focus it had.
    for (const int child : {5, 2}) {
        GameObject* action = ChildAt(panel, child);
        if (action && action->activeSelf()) {
            layer->defaultFocus = action->GetComponent<Button>();
            return;
        }
    }
}

void SongsShop::RemapReferences(const CloneMap& map) {
    Content = map.Remap(Content);
    Template_Panel = map.Remap(Template_Panel);
}

}  // namespace orbitune
