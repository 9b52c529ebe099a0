#pragma once

#include <filesystem>

namespace orbitune {

class Engine;
class GameScene;
class LevelEditor;

// Puts the level editor into a built game scene: the key recorder, the beat detector and
// the editor on an object of their own, wired to the scene's level generator, song, lane
// and debug trace. Levels with a copy saved in the data folder are edited from that copy.
namespace EditorScene {

LevelEditor* Add(Engine& engine, GameScene& scene, const std::filesystem::path& dataDir);

}  // namespace EditorScene

}  // namespace orbitune
