/*
 * Builds the consent form once in Awake, hidden, and from then on only switches its visibility.
 * The buttons and the back key do not hide anything themselves: they call the service, and the
 * next Update reads formShown and follows it. The service therefore holds the only state that
 * decides whether the form is visible.
 */
#include "platform/consent/ConsentFormView.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/consent/ConsentInformation.h"
#include "platform/ui/Button.h"
#include "platform/ui/OverlayElements.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayer.h"

#include <array>

namespace orbitune::consent {
namespace {

using namespace OverlayElements;

const Color Ink = Color::FromBytes(30, 32, 48);
const Color Muted = Color::FromBytes(84, 88, 108);

// Each entry is drawn as one line, so sentences are broken by hand to fit the card.
constexpr std::array<const char*, 5> Explanation{
    "Orbitune is free because it shows ads.",    "With your consent, our ad partners may use",
    "data about this device and how you play",   "to choose ads that suit you. Without it,",
    "you still get ads, just not personalised.",
};

}  // namespace

// Looked up on each use and not cached, so callers must handle null.
ConsentInformation* ConsentFormView::Service() const {
    return engine().Get<ConsentInformation>();
}

void ConsentFormView::Awake() {
    MakeOverlayCanvas(gameObject(), SortingOrder);
    _form = &Element("Form", gameObject(), {0.0f, 0.0f, 1.0f, 1.0f});
    Panel(*_form, Color(0.0f, 0.0f, 0.05f, 0.75f), "");

    GameObject& card = Element("Card", *_form, {0.06f, 0.24f, 0.88f, 0.52f});
    Panel(card, Color::FromBytes(250, 250, 252));
    Label(Element("Title", card, {0.05f, 0.84f, 0.9f, 0.11f}), "Your privacy", 68.0f, Ink, true);
    for (size_t i = 0; i < Explanation.size(); ++i) {
        // Lines go down from 0.72 in steps of 0.075: 0.72, 0.645, 0.57, 0.495, 0.42. The Consent
        // button reaches up to 0.32, so a sixth line at 0.345 would fit and a seventh at 0.27
        // would overlap it.
        const float y = 0.72f - 0.075f * static_cast<float>(i);
        Label(Element("Line" + std::to_string(i + 1), card, {0.05f, y, 0.9f, 0.07f}),
              Explanation[i], 40.0f, Muted);
    }
    Button& consent = CaptionButton("Consent_Button", card, {0.08f, 0.2f, 0.84f, 0.12f}, "Consent",
                                    Color::FromBytes(61, 132, 255), Color::White());
    consent.onClick.AddListener([this] {
        if (ConsentInformation* service = Service()) {
            service->Consent();
        }
    });
    Button& refuse = CaptionButton("Refuse_Button", card, {0.08f, 0.05f, 0.84f, 0.12f},
                                   "Do not consent", Color::FromBytes(226, 228, 236), Ink);
    refuse.onClick.AddListener([this] {
        if (ConsentInformation* service = Service()) {
            service->Refuse();
        }
    });
    // The back key dismisses the form without an answer (it comes again next time).
    auto* layer = _form->AddComponent<UiLayer>();
    layer->defaultFocus = &consent;
    layer->onBack = [this] {
        if (ConsentInformation* service = Service()) {
            service->DismissForm();
        }
    };
    // Everything was built under _form, so this one switch covers backdrop, card and buttons.
    SetShown(_form, false);
}

void ConsentFormView::Update() {
    ConsentInformation* service = Service();
    SetShown(_form, service && service->formShown());
}

}  // namespace orbitune::consent
