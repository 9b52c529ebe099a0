/*
 * Switches the scene between a sky material and the plain pipe view by setting three things
 * together: the sky in RenderSettings, the main pipe's active state and the main camera's clear
 * flags. An unusable index is turned away before the three are touched. A missing camera, pipe or
 * settings service costs just its own part of the switch.
 */
#include "themes/SkyBoxManager.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RenderSettings.h"
#include "platform/SingleInstance.h"

#include <fmt/format.h>

namespace orbitune {

void SkyBoxManager::Awake() {
    // A manager that loses the claim does not look up a camera.
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    _mainCamera = Camera::main(gameObject().scene());
}

void SkyBoxManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void SkyBoxManager::ChangeSkybox(int index) {
    if (!_mainCamera) {
        // The camera may have come into the scene after this manager.
        _mainCamera = Camera::main(gameObject().scene());
        if (!_mainCamera) {
            Log::Error("SkyBoxManager: the scene has no main camera");
        }
    }
    // Handled ahead of the range check, which would reject -1 as an invalid index.
    if (index == kNoSky) {
        // The sky material stays assigned; the camera simply stops drawing it.
        if (mainPipe) {
            mainPipe->SetActive(true);
        }
        if (_mainCamera) {
            _mainCamera->clearFlags = CameraClearFlags::SolidColor;
        }
        return;
    }
    if (index < 0 || index >= AllSkyBoxCount() || !skyBoxes[static_cast<size_t>(index)]) {
        Log::Error(fmt::format("SkyBoxManager: there is no sky material {} ({} set); the sky stays",
                               index, AllSkyBoxCount()));
        return;
    }
    if (RenderSettings* settings = engine().Get<RenderSettings>()) {
        settings->skybox = skyBoxes[static_cast<size_t>(index)];
    } else {
        Log::Error("SkyBoxManager: no RenderSettings service; the sky material is not set");
    }
    if (mainPipe) {
        mainPipe->SetActive(false);
    }
    if (_mainCamera) {
        _mainCamera->clearFlags = CameraClearFlags::Skybox;
    }
}

}  // namespace orbitune
