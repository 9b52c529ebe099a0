#pragma once

#include <string>

namespace orbitune {

// Sets up the level of a loaded song by the song's name; the level generator implements
// it. The loader finds it with engine().Get<LevelSetup>().
class LevelSetup {
  public:
    virtual void LoadLevelDataByName(const std::string& levelName) = 0;

  protected:
    ~LevelSetup() = default;
};

}  // namespace orbitune
