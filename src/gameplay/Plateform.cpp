/*
 * Sets up the platform for each run and places copies of template objects ahead of the ball. Awake
 * publishes the instance and its SidePipesPaint role; Start then picks a colour set, tints the
 * side pipes and has the stored ball skin paint itself. ResetForRun repeats both steps on the live
 * object. The colour set lives in ColorSelector, so it must be picked before anything is painted
 * from it. Create works apart from this and shares only the `go` ring and the platform's z.
 */
#include "gameplay/Plateform.h"

#include "data/PrefKeys.h"
#include "gameplay/Lane.h"
#include "gameplay/PlayerCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/SingleInstance.h"
#include "platform/Transform.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"

#include <string>

namespace orbitune {
namespace {

void PaintPipe(GameObject* pipe, const Color& color) {
    if (!pipe) {
        return;
    }
    if (auto* renderer = pipe->GetComponent<Renderer>()) {
        if (auto material = renderer->material()) {
            material->SetMainColor(color);
        }
    }
}

}  // namespace

void Plateform::Awake() {
    AtCreation();
}

void Plateform::Start() {
    SetUp();
}

void Plateform::OnDestroy() {
    // The static pointer is cleared only while it still names this object, so destroying an older
    // platform leaves a newer one's registration alone.
    if (Instance == this) {
        Instance = nullptr;
    }
    WithdrawRole<SidePipesPaint>(engine(), this);
}

void Plateform::AtCreation() {
    Instance = this;
    ProvideRole<SidePipesPaint>(engine(), this);
    glm::vec3 p = transform().position();
    transform().SetPosition({p.x, p.y, PlatformZ});
}

void Plateform::SetUp() {
    // Has to come before PaintPipes and CreatePlayerColor, which read the current set; painted
    // first, they would show the previous run's colours.
    CreateNumbers();
    PaintPipes();
    i = 0;
    count = 1;
    // Without a ball the pipes are already tinted and the counters reset; only the skin's colour
    // is left out.
    if (!player) {
        return;
    }
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    int current = prefs ? ReadPref(*prefs, PrefKeys::CurrentBall) : 0;
    Transform* skin = player->GetChild(current);
    PlayerCollider* collider = skin ? skin->gameObject().GetComponent<PlayerCollider>() : nullptr;
    if (!collider) {
        Log::Error("Stored ball " + std::to_string(current) + " is not a skin of the ball (" +
                   std::to_string(player->childCount()) + " children)");
        return;
    }
    collider->CreatePlayerColor();
}

void Plateform::ResetForRun() {
    AtCreation();
    SetUp();
}

void Plateform::PaintPipes() {
    ColorSelector* selector = ColorSelector::Instance;
    ColorPalet* palette = ColorPalet::Instance;
    if (!selector || !palette) {
        return;
    }
    const ColorSet& set = *selector->currentColorSet;
    // Sets with another pipe material index leave the pipes' present colour untouched.
    if (set.pipeMaterialIndex != 0) {
        return;
    }
    Color color = palette->GetPipeColor(set.playerColor);
    PaintPipe(pipe1, color);
    PaintPipe(pipe2, color);
}

void Plateform::CreateNumbers() {
    ColorSelector::Instance->SetRandomSet();
}

void Plateform::SetPrimaryLaneTimeStamps() {
    if (!primaryLane) {
        Log::Error("The platform has no primary lane; the level cannot be prepared");
        return;
    }
    primaryLane->SetCurrentLevelTimeStamps();
}

GameObject* Plateform::Create(int index) {
    if (index < 0 || index >= static_cast<int>(templates.size()) || !templates[index]) {
        Log::Error("No platform template " + std::to_string(index) + " (" +
                   std::to_string(templates.size()) + " templates)");
        return nullptr;
    }
    const GameObject& original = *templates[static_cast<size_t>(index)];
    GameObject* copy = gameObject().scene().Instantiate(original, nullptr);
    Transform& t = copy->transform();
    t.SetPosition(transform().position());
    t.SetRotation(transform().rotation());
    if (parent) {
        t.SetParent(&parent->transform(), true);
    }
    // The ring overwrites its oldest entry and destroys nothing. With three slots and goindex 2,
    // the copy goes into slot 2 and goindex wraps to 0. An empty ring records nothing, and an
    // index outside the ring restarts at 0.
    if (!go.empty()) {
        if (goindex < 0 || goindex >= static_cast<int>(go.size())) {
            goindex = 0;
        }
        go[static_cast<size_t>(goindex)] = copy;
        goindex = goindex + 1 >= static_cast<int>(go.size()) ? 0 : goindex + 1;
    }
    // The final pose replaces the one set before parenting: x, y and rotation come from the
    // template, z from the platform. A template at (2, 3, 10) with the platform at z 1500 yields a
    // copy at (2, 3, 1500).
    glm::vec3 from = original.transform().position();
    t.SetRotation(original.transform().rotation());
    t.SetPosition({from.x, from.y, transform().position().z});
    return copy;
}

}  // namespace orbitune
