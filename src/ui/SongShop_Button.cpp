#include "ui/SongShop_Button.h"

#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/NetworkAdManager.h"
#include "ui/PlayerSongImporter.h"
#include "ui/SongCoverPlaceholder.h"
#include "ui/UIManager.h"

#include <cctype>
#include <optional>

namespace orbitune {
namespace {

constexpr int BuyChild = 2;
constexpr int FreeChild = 3;
constexpr int PreviewChild = 4;
constexpr int PlayChild = 5;
// Reward indices from 3 upward stand for songs 0 upward.
constexpr int FirstSongReward = 3;

}  // namespace

GameObject* SongShop_Button::Child(int position) const {
    Transform* child = transform().GetChild(position);
    return child ? &child->gameObject() : nullptr;
}

Button* SongShop_Button::ChildButton(int position) const {
    GameObject* child = Child(position);
    return child ? child->GetComponent<Button>() : nullptr;
}

const NewLevelData* SongShop_Button::Record() const {
    const SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    if (!catalogue || index < 0 || static_cast<size_t>(index) >= catalogue->allLevelData.size()) {
        return nullptr;
    }
    return &catalogue->allLevelData[static_cast<size_t>(index)];
}

void SongShop_Button::PlayClick() const {
    AudioManager::instance->Sound(AudioManager::ButtonClickSlot);
}

void SongShop_Button::SetData(const NewLevelData& currentData) {
    // Set again when the song's level is replaced: its picture may have changed.
    _imageStarted = _imageStarted && _imageLink == currentData.Image_Link;
    _imageLink = currentData.Image_Link;
    // A cover drawn from the title until the song's own picture arrives, and for good
    // when it has none or it cannot be had: never the template's blank square.
    if (albumImage && (_imageLink.empty() || !_imageStarted)) {
        albumImage->texture = SongCoverPlaceholder::Make(currentData.Name);
    }
    // A panel made while the list is being shown is active from the next step on.
    if (gameObject().activeInHierarchy()) {
        StartImageDownload();
    }
    if (songsNameText) {
        songsNameText->text = currentData.Name;
    }
    if (artistNameText) {
        // The designer's saved edit is what the game plays for this song.
        artistNameText->text =
            currentData.Artist_Name + (currentData.editedCopy.empty() ? "" : " - edited level");
    }
    ShowDifficulty(currentData);
}

void SongShop_Button::ShowDifficulty(const NewLevelData& record) {
    if (!difficultyButton) {
        return;
    }
    const PlayerSongImporter* importer = PlayerSongImporter::Instance;
    const std::optional<LevelDifficulty> difficulty =
        importer ? importer->DifficultyOf(record) : std::nullopt;
    difficultyButton->gameObject().SetActive(difficulty.has_value());
    if (difficulty && difficultyText) {
        std::string label = LevelDifficultyName(*difficulty);
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        difficultyText->text = label;
    }
}

void SongShop_Button::OnClick_Difficulty() {
    PlayClick();
    PlayerSongImporter* importer = PlayerSongImporter::Instance;
    const NewLevelData* record = Record();
    const std::optional<LevelDifficulty> difficulty =
        importer && record ? importer->DifficultyOf(*record) : std::nullopt;
    if (!difficulty || importer->busy()) {
        return;
    }
    const auto next = static_cast<LevelDifficulty>((static_cast<int>(*difficulty) + 1) % 3);
    if (importer->ChangeDifficulty(*record, next) && difficultyText) {
        difficultyText->text = "...";
    }
}

void SongShop_Button::StartImageDownload() {
    if (_imageStarted) {
        return;
    }
    _imageStarted = true;
    StartCoroutine(Loader::instance->GetImage(_imageLink, albumImage));
}

void SongShop_Button::Start() {
    StartImageDownload();
    index = transform().GetSiblingIndex();
    if (Button* buy = ChildButton(BuyChild)) {
        buy->onClick.AddListener([this] { OnClick_Buy(); });
    }
    if (Button* play = ChildButton(PlayChild)) {
        play->onClick.AddListener([this] { OnClick_Play(); });
    }
    if (Button* free = ChildButton(FreeChild)) {
        free->onClick.AddListener([this] { OnClick_FreeBuy(); });
    }
    if (clipPlayButton) {
        clipPlayButton->onClick.AddListener([this] { OnClick_ClipPlay(); });
    }
    if (difficultyButton) {
        difficultyButton->onClick.AddListener([this] { OnClick_Difficulty(); });
    }
}

// The buy button is pressable only while the balance covers the price; the handler
// itself does not test it. The key and the new balance are written in the same frame, so
// the store commits both or neither.
void SongShop_Button::OnClick_Buy() {
    PlayClick();
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    const NewLevelData* record = Record();
    const std::string key = SongsDataUpdater::OwnedKey(index);
    if (prefs && record && prefs->GetInt(key, 0) != 1) {
        prefs->SetInt(key, 1);
        GameManager::instance->IncreaseDiamond(-record->Cost);
    }
    Invoke("OnClick_Play", BuyToPlaySeconds, [this] { OnClick_Play(); });
}

void SongShop_Button::OnClick_Play() {
    PlayClick();
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        WritePref(*prefs, PrefKeys::Music, index);
    }
    Loader::instance->LoadMusic();
}

void SongShop_Button::OnClick_FreeBuy() {
    Log::Info("Sending BOUGHT_SONG_ADS with index of " + std::to_string(index));
    PlayClick();
    NetworkAdManager::Instance->ShowRewardedAd(index + FirstSongReward);
}

void SongShop_Button::OnClick_ClipPlay() {
    Loader* loader = Loader::instance;
    if (loader && loader->audioSource_clip) {
        loader->audioSource_clip->Stop();
    }
    if (isclipPlaying) {
        // The equaliser bars (child 3) go with the stop icon: left up, they said
        // "playing" beside a play icon.
        TurnOffButton();
        return;
    }
    const NewLevelData* record = Record();
    if (record && UIManager::Instance->songsScreenSongNameText) {
        UIManager::Instance->songsScreenSongNameText->text = record->Name;
    }
    SongManager* songs = SongManager::Instance;
    Transform* parent = transform().parent();
    Transform* last = parent ? parent->GetChild(songs->clipIndex) : nullptr;
    if (SongShop_Button* previous =
            last ? last->gameObject().GetComponent<SongShop_Button>() : nullptr) {
        previous->TurnOffButton();
    }
    songs->clipIndex = index;
    if (loader) {
        StartCoroutine(loader->LoadClip(index));
    }
    ShowPreviewActive(true);
    isclipPlaying = true;
    _previewHeard = false;
}

// A preview that has played to its end shows as stopped, as one stopped by a press.
void SongShop_Button::Update() {
    if (!isclipPlaying) {
        return;
    }
    const Loader* loader = Loader::instance;
    const bool playing =
        loader && loader->audioSource_clip && loader->audioSource_clip->isPlaying();
    if (playing) {
        _previewHeard = true;
    } else if (_previewHeard) {
        TurnOffButton();
    }
}

void SongShop_Button::TurnOffButton() {
    isclipPlaying = false;
    _previewHeard = false;
    ShowPreviewActive(false);
}

void SongShop_Button::ShowPreviewActive(bool active) {
    GameObject* preview = Child(PreviewChild);
    if (!preview) {
        return;
    }
    for (int child = 1; child <= 3; ++child) {
        if (Transform* part = preview->transform().GetChild(child)) {
            part->gameObject().SetActive(child == 1 ? !active : active);
        }
    }
}

void SongShop_Button::PlayClip() {
    Loader* loader = Loader::instance;
    if (loader && loader->audioSource_clip && loader->audioSource_clip->clip()) {
        loader->audioSource_clip->Play();
    }
}

void SongShop_Button::RemapReferences(const CloneMap& map) {
    clipPlayButton = map.Remap(clipPlayButton);
    albumImage = map.Remap(albumImage);
    difficultyButton = map.Remap(difficultyButton);
    difficultyText = map.Remap(difficultyText);
    songsNameText = map.Remap(songsNameText);
    artistNameText = map.Remap(artistNameText);
}

}  // namespace orbitune
