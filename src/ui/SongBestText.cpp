/*
 * Copies score values from the game manager into scene objects on every frame, so nothing has to
 * tell this component of a change. Without a game manager the labels keep their last text, and
 * each label or mark is tested before use.
 */
#include "ui/SongBestText.h"

#include "gameplay/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace orbitune {

void SongBestText::Awake() {
    bestText = gameObject().GetComponent<Text>();
}

void SongBestText::Update() {
    const GameManager* game = GameManager::instance;
    if (!game) {
        return;
    }
    if (bestText) {
        bestText->text = fmt::format("BEST {}", game->SongBest());
    }
    if (runScoreText) {
        runScoreText->text = std::to_string(game->score);
    }
    // The mark is switched only on a frame where its state differs from the game's answer.
    if (newBestMark && newBestMark->activeSelf() != game->runBeatSongBest()) {
        newBestMark->SetActive(game->runBeatSongBest());
    }
}

void SongBestText::RemapReferences(const CloneMap& map) {
    bestText = map.Remap(bestText);
    runScoreText = map.Remap(runScoreText);
    newBestMark = map.Remap(newBestMark);
}

}  // namespace orbitune
