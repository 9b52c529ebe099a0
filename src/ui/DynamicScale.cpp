/*
 * Sets the object's local scale once, at Start, from a list indexed by ratio class.
 */
#include "ui/DynamicScale.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "ui/ScreenRatioController.h"

namespace orbitune {

void DynamicScale::Start() {
    const ScreenRatioController* ratio = ScreenRatioController::Instance;
    // Without a ScreenRatioController class 0 is used. An index past the list, such as 3 with
    // three entries, leaves the scale alone.
    const int index = ratio ? ratio->currentRatio : 0;
    if (index < 0 || static_cast<size_t>(index) >= allRatioScales.size()) {
        Log::Warning("DynamicScale on " + gameObject().name + " has no scale for ratio class " +
                     std::to_string(index) + "; it keeps its own");
        return;
    }
    transform().SetLocalScale(allRatioScales[static_cast<size_t>(index)]);
}

}  // namespace orbitune
