/*
 * Keeps the text on its own object showing the current song's name.
 */
#include "ui/SongName.h"

#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Text.h"

namespace orbitune {

void SongName::Awake() {
    songNameText = gameObject().GetComponent<Text>();
}

void SongName::Update() {
    const SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    // The name is asked for only once the catalogue holds levels; until then the text stays as it
    // was.
    if (!songNameText || !catalogue || catalogue->allLevelData.empty()) {
        return;
    }
    songNameText->text = Loader::CurrentSongName();
}

void SongName::RemapReferences(const CloneMap& map) {
    songNameText = map.Remap(songNameText);
}

}  // namespace orbitune
