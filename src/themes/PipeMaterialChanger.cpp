/*
 * Changes the look of the pipe in two separate ways. ChangePipeMaterial swaps the renderer's
 * material, choosing between the first two entries by a stored count. ChangePipeMaterialColor
 * recolours whatever material the renderer has at that moment, either at once or with a sweep run
 * as a coroutine.
 */
#include "themes/PipeMaterialChanger.h"

#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorSelector.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

namespace orbitune {

void PipeMaterialChanger::Awake() {
    ClaimSingleInstance(Instance, this);
}

void PipeMaterialChanger::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

// Null, with the reason logged, when the renderer or its material is missing.
std::shared_ptr<Material> PipeMaterialChanger::PipeRendererMaterial() const {
    if (!pipeMesh) {
        Log::Error("PipeMaterialChanger: no pipe renderer is set");
        return nullptr;
    }
    std::shared_ptr<Material> material = pipeMesh->material();
    if (!material) {
        Log::Error("PipeMaterialChanger: the pipe renderer has no material");
    }
    return material;
}

void PipeMaterialChanger::ChangePipeMaterial(int index) {
    // Kept as a record of the request only.
    currentPipeMaterialIndex = index;

    // The index asked for does not choose: the stored count alternates 0, 1, 0, ...
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    int32_t changes = prefs ? ReadPref(*prefs, PrefKeys::Temp) : 0;
    // The remainder of a negative count can be -1, so 2 is added before the second remainder: -3
    // gives -1, then 1, then entry 1. The entry is always 0 or 1.
    int entry = ((changes % 2) + 2) % 2;
    if (prefs) {
        // At the very top the count restarts on an even number, so the alternation holds.
        WritePref(*prefs, PrefKeys::Temp,
                  changes == std::numeric_limits<int32_t>::max() ? 0 : changes + 1);
    }

    // The count has already moved on, so a missing material still uses up its turn and the next
    // call tries the other entry.
    if (entry >= static_cast<int>(allPipeMaterials.size()) || !allPipeMaterials[entry]) {
        Log::Error(
            fmt::format("PipeMaterialChanger: pipe material {} is missing ({} set); the pipe keeps "
                        "its material",
                        entry, allPipeMaterials.size()));
        return;
    }
    if (!pipeMesh) {
        Log::Error("PipeMaterialChanger: no pipe renderer is set");
        return;
    }
    pipeMesh->SetMaterial(allPipeMaterials[static_cast<size_t>(entry)]);
    if (pipe) {
        pipe->SetMaterial();
        pipe->TogglePipeMovement(false);
    }
}

void PipeMaterialChanger::ChangePipeMaterialColor(int nextPlayerColor, bool showAnimation) {
    Color newColor = ColorSelector::Instance
                         ? ColorSelector::Instance->GetPlayerColorByIndex(nextPlayerColor)
                         : Color::Missing();
    if (!ColorSelector::Instance) {
        Log::Error("PipeMaterialChanger: the scene has no ColorSelector");
    }
    std::shared_ptr<Material> material = PipeRendererMaterial();
    if (!material) {
        return;
    }
    // Written as a negated comparison so that NaN is caught too.
    if (showAnimation && !(colorAnimationSpeed > 0.0f)) {
        // A step of 0 or less would sweep for ever and never finish the colour.
        Log::Error(fmt::format(
            "PipeMaterialChanger: colorAnimationSpeed is {} but must be above 0; the pipe "
            "colour changes without a sweep",
            colorAnimationSpeed));
        showAnimation = false;
    }
    // A coroutine that does not start gives a false handle, and the colour is then set directly
    // below.
    if (showAnimation && StartCoroutine(SweepColor(material, newColor, colorAnimationSpeed))) {
        return;
    }
    if (showAnimation) {
        Log::Warning("PipeMaterialChanger: inactive, so the pipe colour changes without a sweep");
    }
    // Both colours are set, so the pipe is uniform wherever the split point stands.
    material->SetColor(kColorA, newColor);
    material->SetColor(kColorB, newColor);
}

// One step per frame, not per second: the sweep lasts ceil(300 / step) frames.
Routine PipeMaterialChanger::SweepColor(std::shared_ptr<Material> material, Color newColor,
                                        float step) {
    // The material is held by value, so it stays alive for the whole sweep even if the renderer is
    // given another. The split returns to 0 because the last sweep left it at or past the end.
    material->SetFloat(kSplitPoint, 0.0f);
    material->SetColor(kColorA, newColor);
    float split = material->GetFloat(kSplitPoint);
    while (split < kSweepEnd) {
        material->SetFloat(kSplitPoint, split + step);
        // Progress is read back from the material. With a step of 40 it goes 40, 80, up to 320,
        // ending after 8 frames.
        split = material->GetFloat(kSplitPoint);
        co_await NextFrame();
    }
    // Colour B holds the old colour until the sweep ends; setting it now gives the next sweep the
    // right colour to start from.
    material->SetColor(kColorB, newColor);
}

}  // namespace orbitune
