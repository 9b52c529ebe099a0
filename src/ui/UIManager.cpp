#include "ui/UIManager.h"

#include "platform/SingleInstance.h"
#include "platform/Text.h"

#include <fmt/format.h>

namespace orbitune {

void UIManager::Awake() {
    Instance = this;
}

void UIManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void UIManager::SetHealthText(int currentHealth, int totalHealth) {
    calls.push_back(fmt::format("SetHealthText({}, {})", currentHealth, totalHealth));
    if (healthText) {
        healthText->text = fmt::format("{}/{}", currentHealth, totalHealth);
    }
}

void UIManager::ShowFinishParticles() {
    calls.emplace_back("ShowFinishParticles");
}

void UIManager::CheckAndShowRewardOffer() {
    calls.emplace_back("CheckAndShowRewardOffer");
}

void UIManager::OnGameOverButton() {
    calls.emplace_back("OnGameOverButton");
}

}  // namespace orbitune
