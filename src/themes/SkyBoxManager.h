#pragma once

#include "platform/Component.h"

#include <memory>
#include <vector>

namespace orbitune {

class Camera;
class GameObject;
class Material;

// Shows one of the sky materials behind the scene, or no sky: then the main pipe is
// shown and the main camera clears with its solid background colour. The sky material
// goes into the engine's RenderSettings service.
class SkyBoxManager : public Component {
  public:
    static inline SkyBoxManager* Instance = nullptr;

    static constexpr int kNoSky = -1;

    // Scene-set.
    std::vector<std::shared_ptr<Material>> skyBoxes;
    GameObject* mainPipe = nullptr;

    void Awake() override;
    void OnDestroy() override;

    int AllSkyBoxCount() const { return static_cast<int>(skyBoxes.size()); }
    void ChangeSkybox(int index);

    Camera* mainCamera() const { return _mainCamera; }

  private:
    Camera* _mainCamera = nullptr;
};

}  // namespace orbitune
