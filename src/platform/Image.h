#pragma once

// The interface image lives with the other interface controls.
#include "platform/ui/Image.h"
