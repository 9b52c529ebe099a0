/*
 * Takes a file dropped on the window to the song importer and shows what comes of it in the
 * pop-up. The importer's started and finished events come back here to set the message and the
 * song position, and that position decides whether the play button is visible. Opening the pop-up
 * while nothing is being imported resets both. Pressing play stores the position as the chosen
 * music and then calls the loader.
 */
#include "ui/AddSongPanel.h"

#include "content/Loader.h"
#include "data/PrefKeys.h"
#include "data/Screens.h"
#include "gameplay/AudioManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/PlayerSongImporter.h"
#include "ui/ViewController.h"

#include <sstream>

namespace orbitune {

std::string AddSongPanel::Wrapped(const std::string& text, size_t width) {
    std::istringstream words(text);
    std::string wrapped;
    std::string line;
    for (std::string word; words >> word;) {
        // The 1 is the space that joins the word to the line. With a width of 10, "tune" and
        // "level" fill one line exactly (4 + 1 + 5 = 10), while "tune" and "levels" make 11 and
        // break. The test for an empty line keeps an overlong word from putting a blank line
        // before itself.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return wrapped + line;
}

void AddSongPanel::Start() {
    _dropListener =
        engine().onFileDropped.AddListener([this](const std::string& path) { TakeFile(path); });
    // A scene of the interface alone has no importer.
    if (PlayerSongImporter* importer = PlayerSongImporter::Instance) {
        _startedListener = importer->onStarted.AddListener([this](const std::string& file) {
            // A negative position means there is no song to play. It is set before ShowMessage,
            // which reads it to hide the play button.
            _songPosition = -1;
            ShowMessage("Making a level from \"" + file + "\"...");
        });
        _finishedListener =
            importer->onFinished.AddListener([this](const PlayerSongImporter::Outcome& outcome) {
                _songPosition = outcome.position;
                ShowMessage(outcome.message);
            });
    }
    if (playButton) {
        playButton->onClick.AddListener([this] { OnPlay(); });
    }
    ShowMessage(Invitation);
}

void AddSongPanel::OnDestroy() {
    engine().onFileDropped.RemoveListener(_dropListener);
    if (PlayerSongImporter* importer = PlayerSongImporter::Instance) {
        importer->onStarted.RemoveListener(_startedListener);
        importer->onFinished.RemoveListener(_finishedListener);
    }
}

bool AddSongPanel::Shown() const {
    return animationPanel && animationPanel->activeInHierarchy();
}

// Opened from the shop while no song is being made: the invitation again.
void AddSongPanel::Update() {
    const bool shown = Shown();
    PlayerSongImporter* importer = PlayerSongImporter::Instance;
    // Only the change from hidden to shown resets the text, so a result that arrives while the
    // pop-up is open stays readable until it is opened again.
    if (shown && !_wasShown && !(importer && importer->busy())) {
        _songPosition = -1;
        ShowMessage(Invitation);
    }
    _wasShown = shown;
}

void AddSongPanel::TakeFile(const std::string& path) {
    ViewController* view = ViewController::Instance;
    if (view && view->IsShown(Screen::GamePlayScreen)) {
        Log::Info("A file dropped during a run is left alone: " + path);
        return;
    }
    PlayerSongImporter* importer = PlayerSongImporter::Instance;
    if (!importer) {
        Log::Error("Songs cannot be added: the game has no song importer");
        return;
    }
    // Without a view controller the pop-up is not opened, but the import still goes ahead.
    if (view && !Shown()) {
        view->TogglePopUp(PopUp::AddSongPopUp, true);
    }
    // Shown by the drop: what the importer says next is not replaced by the invitation.
    _wasShown = Shown();
    importer->Import(path);
}

void AddSongPanel::ShowMessage(const std::string& message) {
    if (messageText) {
        messageText->text = Wrapped(message, LineCharacters);
    }
    if (playButton) {
        playButton->gameObject().SetActive(_songPosition >= 0);
    }
}

void AddSongPanel::OnPlay() {
    if (_songPosition < 0) {
        return;
    }
    AudioManager::instance->Sound(1);
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        WritePref(*prefs, PrefKeys::Music, _songPosition);
    }
    Loader::instance->LoadMusic();
}

}  // namespace orbitune
