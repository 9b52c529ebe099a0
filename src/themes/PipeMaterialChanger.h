#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "themes/ThemeTargets.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orbitune {

class Material;
class Renderer;

// Chooses the tunnel pipe's material and recolours it. The material alternates between
// entries 0 and 1 of allPipeMaterials at every change, counted across launches in the
// stored "temp". A colour change with animation sweeps "_SplitPoint" from 0 past 300 by
// colorAnimationSpeed per frame, showing "_ColorA" (the new colour) over more and more
// of the pipe, then sets "_ColorB" too.
class PipeMaterialChanger : public Component {
  public:
    static inline PipeMaterialChanger* Instance = nullptr;

    static constexpr float kSweepEnd = 300.0f;
    static constexpr const char* kColorA = "_ColorA";
    static constexpr const char* kColorB = "_ColorB";
    static constexpr const char* kSplitPoint = "_SplitPoint";

    // Scene-set.
    std::vector<std::shared_ptr<Material>> allPipeMaterials;
    PipeSurface* pipe = nullptr;
    Renderer* pipeMesh = nullptr;
    // Recorded only.
    int32_t currentPipeMaterialIndex = 0;
    // Split-point step per frame of a sweep; must be greater than 0.
    float colorAnimationSpeed = 10.0f;

    void Awake() override;
    void OnDestroy() override;

    void ChangePipeMaterial(int index);
    // Returns at once; with showAnimation the sweep runs on as a routine of this
    // component.
    void ChangePipeMaterialColor(int nextPlayerColor, bool showAnimation);

  private:
    Routine SweepColor(std::shared_ptr<Material> material, Color newColor, float step);
    std::shared_ptr<Material> PipeRendererMaterial() const;
};

}  // namespace orbitune
