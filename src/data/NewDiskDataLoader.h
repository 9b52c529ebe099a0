#pragma once

#include "platform/Component.h"

namespace orbitune {

// Kept in the authoring scene for its place; it has no fields and does nothing.
class NewDiskDataLoader : public Component {};

}  // namespace orbitune
