#include "editor/EditorScene.h"

#include "content/SongsDataUpdater.h"
#include "data/BeatDetector.h"
#include "data/SongRecorder.h"
#include "editor/LevelEditor.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelGenerator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "scene/GameScene.h"

namespace orbitune {

namespace {

// The recorder's keys, until the designer sets them: the top row gives ring angles in
// steps of 45 degrees, the middle row the numbers 1 to 9.
void SetRecorderKeys(SongRecorder& recorder) {
    int32_t* angles[] = {&recorder.q, &recorder.w, &recorder.e, &recorder.r,
                         &recorder.t, &recorder.y, &recorder.u, &recorder.i};
    // q gets 0, w 45, and so on up to i with 315.
    for (int k = 0; k < 8; ++k) {
        *angles[k] = 45 * k;
    }
    int32_t* numbers[] = {&recorder.a, &recorder.s, &recorder.d, &recorder.f, &recorder.g,
                          &recorder.h, &recorder.j, &recorder.k, &recorder.l};
    // a gets 1 and l gets 9.
    for (int k = 0; k < 9; ++k) {
        *numbers[k] = k + 1;
    }
}

}  // namespace

LevelEditor* EditorScene::Add(Engine& engine, GameScene& scene,
                              const std::filesystem::path& dataDir) {
    // The scene has taken the saved copies in dataDir (the game plays them too).
    LevelEditorFiles files(scene.assetsDir(), dataDir);
    // The editor's runs are practice: nothing lost or paid, no ads, no reward offers.
    if (scene.game) {
        scene.game->practice = true;
    }
    GameObject* object = engine.scene().CreateObject("LevelEditor");
    auto* recorder = object->AddComponent<SongRecorder>();
    SetRecorderKeys(*recorder);
    auto* detector = object->AddComponent<BeatDetector>();
    detector->audioSource = scene.song;
    detector->recorder = scene.levelGenerator;
    auto* editor = object->AddComponent<LevelEditor>(std::move(files));
    editor->generator = scene.levelGenerator;
    editor->recorder = recorder;
    editor->beatDetector = detector;
    editor->debugTrace = scene.debugTrace;
    editor->song = scene.song;
    editor->lane = scene.lane;
    editor->ui = scene.ui;
    editor->view = scene.view;
    return editor;
}

}  // namespace orbitune
