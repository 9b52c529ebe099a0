/*
 * Builds a rating overlay once, hidden, and from then on mirrors the review service into it on
 * each update. The widgets keep no rating of their own: a press on a star, Submit or Not now only
 * calls the service, and the next Update reads the service back to set visibility, star colours
 * and whether Submit can be pressed. Awake must have run before Update, which uses the pointers it
 * stores.
 */
#include "platform/review/ReviewSheet.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/review/ReviewService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/OverlayElements.h"
#include "platform/ui/UiLayer.h"

#include <string>

namespace orbitune::review {
namespace {

using namespace OverlayElements;

constexpr int StarCount = 5;
const Color Ink = Color::FromBytes(30, 32, 48);
const Color Gold = Color::FromBytes(255, 196, 40);
const Color Grey = Color::FromBytes(190, 192, 204);

}  // namespace

// Looked up at each use, not cached, and may be null; callers check it before use.
ReviewService* ReviewSheet::Service() const {
    return engine().Get<ReviewService>();
}

void ReviewSheet::Awake() {
    MakeOverlayCanvas(gameObject(), SortingOrder);
    _sheet = &Element("Sheet", gameObject(), {0.0f, 0.0f, 1.0f, 1.0f});
    Panel(*_sheet, Color(0.0f, 0.0f, 0.05f, 0.7f), "");

    GameObject& card = Element("Card", *_sheet, {0.08f, 0.32f, 0.84f, 0.36f});
    Panel(card, Color::FromBytes(250, 250, 252));
    Label(Element("Title", card, {0.05f, 0.76f, 0.9f, 0.16f}), "Enjoying Orbitune?", 64.0f, Ink,
          true);
    Label(Element("Prompt", card, {0.05f, 0.62f, 0.9f, 0.12f}), "Rate it on the store", 42.0f,
          Color::FromBytes(90, 94, 112));

    GameObject& row = Element("Stars", card, {0.08f, 0.32f, 0.84f, 0.26f});
    for (int i = 0; i < StarCount; ++i) {
        // Rectangles are fractions of the parent: with five stars, the one at i = 2 starts at 0.4
        // of the row and is 0.2 wide.
        GameObject& star =
            Element("Star" + std::to_string(i + 1), row,
                    {static_cast<float>(i) / StarCount, 0.0f, 1.0f / StarCount, 1.0f});
        Image& image = Panel(star, Grey, "ui/star_filled");
        image.preserveAspect = true;
        auto* button = star.AddComponent<Button>();
        // The index is captured by value because the loop variable is gone when the press comes; i
        // = 2 sends a rating of 3.
        button->onClick.AddListener([this, i] {
            if (ReviewService* service = Service()) {
                service->SetStars(i + 1);
            }
        });
        // Pushed in rating order, which Update relies on when it colours by index.
        _stars.push_back(&image);
    }

    Button& later = CaptionButton("NotNow_Button", card, {0.06f, 0.07f, 0.42f, 0.17f}, "Not now",
                                  Color::FromBytes(226, 228, 236), Ink);
    later.onClick.AddListener([this] {
        if (ReviewService* service = Service()) {
            service->NotNow();
        }
    });
    _submit = &CaptionButton("Submit_Button", card, {0.52f, 0.07f, 0.42f, 0.17f}, "Submit",
                             Color::FromBytes(61, 132, 255), Color::White());
    _submit->onClick.AddListener([this] {
        if (ReviewService* service = Service()) {
            service->Submit();
        }
    });
    // Keys and controllers: the stars, Not now and Submit take the focus; back is Not now.
    auto* layer = _sheet->AddComponent<UiLayer>();
    layer->defaultFocus = &later;
    layer->backButton = &later;
    SetShown(_sheet, false);
}

void ReviewSheet::Update() {
    ReviewService* service = Service();
    const bool shown = service && service->sheetShown();
    SetShown(_sheet, shown);
    // Past this point the service is known to be non-null, so the code below uses it unchecked.
    if (!shown) {
        return;
    }
    for (int i = 0; i < StarCount; ++i) {
        // With a rating of 3, indices 0 to 2 turn gold and 3 and 4 stay grey.
        _stars[static_cast<size_t>(i)]->color = i < service->stars() ? Gold : Grey;
    }
    // Zero stars means none chosen yet, so Submit waits for a first choice.
    _submit->interactable = service->stars() > 0;
}

}  // namespace orbitune::review
